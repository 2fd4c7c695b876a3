/*
 * Turns the broker's byte stream into clock changes and signals, while a second thread
 * extrapolates the simulated time between broker dates. Received bytes go through takeLine,
 * handleLine and one handler per keyword, which asks the whitelist and checks its tokens before it
 * acts. TIME lines end in setTime, which corrects the time that clockPass keeps advancing; the
 * other command groups run an emitter found in their table. Outgoing lines go straight to the
 * socket, or wait in a queue behind a place kept by reserveLine. Values the threads share are
 * copied under timeMutex_ and emitted after its release.
 */
#include "App/TimeLoop.h"

#include "App/BrokerArguments.h"
#include "App/BrokerCommandTable.h"
#include "App/BrokerProtocol.h"
#include "App/DisplayCommands.h"
#include "App/EventCommands.h"
#include "App/PropertyCommands.h"
#include "App/ServiceCommands.h"
#include <CommonApplicationSettings.h>
#include <MyException.h>
#include <StringTools.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace App {

// Atomic because the clock thread reads it on each pass without taking a lock.
std::atomic<double> targetFrameRate{10.0};

namespace {
// A ratio this close to zero counts as a stopped clock for the pause rules.
constexpr double pauseThreshold = 1e-12;
// Bytes read at a time while the rest of an over-long line is skipped.
constexpr qint64 skipChunk = 64 * 1024;

// A broker number: "nan" and "inf" parse as doubles but are no usable date or ratio, so they
// count as not a number (0, and ok false) like any other text.
double toFiniteNumber(const QString& token, bool* ok = nullptr)
{
    return BrokerArguments::toFiniteReal(token, ok);
}

// A ratio the clock can run at: one day of wall time at it stays within what an instant holds,
// so that no pass turns the simulated time invalid.
bool isUsableRatio(double ratio)
{
    // For a ratio of 1000, the origin plus 1000 days and the origin minus 1000 days must both be
    // valid, so the sign of the ratio does not matter.
    return (MyTime::_origin__ + MyDuration(1.0, MyDuration::DAY) * ratio).isValid() &&
           (MyTime::_origin__ - MyDuration(1.0, MyDuration::DAY) * ratio).isValid();
}
} // namespace

TimeLoop::TimeLoop()
    : QThread(nullptr)
    , serverPort_(CommonApplicationSettings::_defaultServerPort__)
    , simulationTime_(MyTime::_origin__)
    , wallClock_(&MyTime::now)
{
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    connect(&socket_, &QTcpSocket::connected, this, &TimeLoop::slotConnected);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TimeLoop::slotError);
    connect(&socket_, &QTcpSocket::readyRead, this, &TimeLoop::slotReadyRead);
}

TimeLoop::~TimeLoop()
{
    // The clock thread uses the mutexes and time members, so it must end before they are
    // destroyed; Qt also aborts the program when a running QThread is destroyed.
    stop();
    // The socket closes with the object; nothing of it may reach the half-destroyed loop.
    socket_.disconnect(this);
    // Drops bytes not yet written; lines that must still go out need flushLines before the
    // destruction.
    socket_.abort();
}

void TimeLoop::setApplicationId(int applicationId)
{
    applicationId_ = applicationId;
}

int TimeLoop::getApplicationId() const
{
    return applicationId_;
}

void TimeLoop::setServerPort(int serverPort)
{
    serverPort_ = serverPort;
}

int TimeLoop::getServerPort() const
{
    return serverPort_;
}

void TimeLoop::setCloseOnDisconnected(bool closeOnDisconnected)
{
    closeOnDisconnected_ = closeOnDisconnected;
}

void TimeLoop::setBrokerProtocol(BrokerProtocol* brokerProtocol)
{
    brokerProtocol_ = brokerProtocol;
}

void TimeLoop::setSimulationTime(const MyTime& time)
{
    QMutexLocker lock(&timeMutex_);
    simulationTime_ = time;
}

MyTime TimeLoop::getSimulationTime() const
{
    QMutexLocker lock(&timeMutex_);
    return simulationTime_;
}

bool TimeLoop::isCurrentTick(const MyTime& tickTime) const
{
    QMutexLocker lock(&timeMutex_);
    return !paused_ || tickTime == simulationTime_;
}

void TimeLoop::setWallClock(WallClock wallClock)
{
    QMutexLocker lock(&timeMutex_);
    // An empty function falls back to MyTime::now, so wallClock_ can be called without a test. It
    // is called with timeMutex_ held, which is not recursive: a replacement that calls
    // getSimulationTime would deadlock.
    wallClock_ = wallClock ? std::move(wallClock) : WallClock(&MyTime::now);
}

// Works in three locked steps with the signals between them: settle the pause state, compare the
// new date with the old time, then store the new values. The old ratio and time must be read
// before the last step overwrites them.
void TimeLoop::setTime(double date, double ratio)
{
    const bool negligibleRatio = std::fabs(ratio) <= pauseThreshold;
    double oldRatio = 0.0;
    {
        QMutexLocker lock(&timeMutex_);
        oldRatio = timeRatio_;
        // In standalone mode a ratio of 0 pauses, and a later non-zero ratio does not resume: that
        // takes PLAY. In regulated mode a non-zero ratio resumes, and a ratio of 0 does not pause.
        if (!regulated_) {
            if (negligibleRatio && !paused_)
                paused_ = true;
        } else if (paused_ && !negligibleRatio) {
            paused_ = false;
        }
    }

    // Going from 0 to -2 reports backward and from 0 to 1 forward; from 1 to 2, or from 1 to 0,
    // reports nothing.
    if (ratio < 0.0 && oldRatio >= 0.0)
        emit sigReverseTime(false);
    else if (ratio > 0.0 && oldRatio <= 0.0)
        emit sigReverseTime(true);

    // MyTime(double) and fromJD1950 read the same scale, so the jump's direction and the new
    // time agree.
    const MyTime brokerTime = MyTime::fromJD1950(date);
    bool jumped = false;
    bool jumpedForward = false;
    {
        QMutexLocker lock(&timeMutex_);
        const MyTime dateInstant(date);
        // The first date after a PAUSE command is not taken as a jump, whatever its value; the
        // flag is cleared below, so the next date is compared.
        if (!justPaused_ && paused_ && dateInstant != simulationTime_) {
            jumped = true;
            jumpedForward = dateInstant > simulationTime_;
        }
    }
    if (jumped)
        emit sigReverseTime(jumpedForward);

    bool tickNow = false;
    MyTime tickTime;
    {
        // Time, wall anchor and ratio change under one lock; otherwise a clock pass could come in
        // between and advance the new time at the old ratio.
        QMutexLocker lock(&timeMutex_);
        simulationTime_ = brokerTime;
        if (paused_) {
            tickNow = true;
            tickTime = simulationTime_;
        } else {
            // Re-anchor: the simulated time equals the broker's now, and the clock thread's next
            // pass extrapolates from this instant at the new ratio.
            lastWallTime_ = wallClock_();
        }
        justPaused_ = false;
        timeRatio_ = ratio;
    }
    if (tickNow)
        emit sigTick(tickTime);
}

void TimeLoop::connectToBroker()
{
    if (isRunning())
        return;
    emit sigStatusBar(tr("Connecting..."), 0);
    socket_.connectToHost(QStringLiteral("localhost"), static_cast<quint16>(serverPort_), QIODevice::ReadWrite,
                          QAbstractSocket::AnyIPProtocol);
    start(QThread::NormalPriority);
}

bool TimeLoop::sendMessage(const QString& message)
{
    if (!isSendable(message))
        return false;
    // A queue that is not empty has an unfilled place at its front, since sendReservedLine removes
    // filled lines there. Writing directly now would overtake that place.
    if (!waitingLines_.empty()) {
        waitingLines_.emplace_back(message);
        return true;
    }
    return writeLine(message);
}

void TimeLoop::reserveLine()
{
    waitingLines_.emplace_back();
}

void TimeLoop::sendReservedLine(const QString& message)
{
    const auto place = std::find_if(waitingLines_.begin(), waitingLines_.end(),
                                    [](const std::optional<QString>& line) { return !line; });
    if (place == waitingLines_.end())
        return;
    // A line that may not go out leaves its place empty.
    *place = isSendable(message) ? message : QString();
    // With a kept place, "B", a second kept place and "C" in the queue, filling the first with "A"
    // sends "A" and "B"; "C" waits for the second place. An empty string counts as filled, so a
    // refused line is removed unsent and does not block the queue.
    while (!waitingLines_.empty() && waitingLines_.front()) {
        const QString line = *waitingLines_.front();
        waitingLines_.pop_front();
        if (!line.isEmpty())
            writeLine(line);
    }
}

void TimeLoop::flushLines()
{
    socket_.flush();
}

bool TimeLoop::isSendable(const QString& message) const
{
    if (message.isEmpty())
        return false;
    if (message.contains(QLatin1Char('\n')) || message.contains(QLatin1Char('\r'))) {
        qWarning().noquote() << tr("Warning: message not sent, it holds a line break: %1").arg(message);
        return false;
    }
    return true;
}

bool TimeLoop::writeLine(const QString& message)
{
    if (!socket_.isOpen())
        return false;
    const QByteArray bytes = message.toLatin1() + '\n';
    // True means that the socket took the bytes, not that the broker has received them.
    return socket_.write(bytes) == bytes.size();
}

// The flag is set under the mutex that the sleeping thread uses to test it and to wait, so the
// wake-up cannot fall between the two. The lock is released before wait(), because run() needs it
// to see the flag. The flag is not reset, so a clock thread started later would end at its first
// test.
void TimeLoop::stop()
{
    {
        QMutexLocker lock(&stopMutex_);
        stopRequested_ = true;
        stopCondition_.wakeAll();
    }
    wait();
}

void TimeLoop::slotConnected()
{
    // Both values go in through one arg call, so a "%2" inside the application name would stay
    // plain text. With the name Viewer and identifier 7 the line is "INIT Viewer CONSTRAINT 1.0
    // 7".
    sendMessage(QStringLiteral("INIT %1 CONSTRAINT 1.0 %2")
                    .arg(QCoreApplication::applicationName(), QString::number(applicationId_)));
    {
        QMutexLocker lock(&timeMutex_);
        connected_ = true;
    }
    emit sigStatusBar(tr("Connected !"), 3);
}

void TimeLoop::slotError(QAbstractSocket::SocketError error)
{
    qWarning().noquote() << tr("Connection error to Broker: %1").arg(socket_.errorString());
    // Only a close by the broker ends the program; a refused connection is logged and the clock
    // thread runs on without ticks.
    if (closeOnDisconnected_ && error == QAbstractSocket::RemoteHostClosedError) {
        qCritical().noquote() << tr("Closing application on Broker connection lost");
        QCoreApplication::exit(1);
    }
}

void TimeLoop::run()
{
    // Without this first anchor, the first pass would measure elapsed time from a wall time that
    // was not yet set.
    anchorWallClock();
    for (;;) {
        {
            QMutexLocker lock(&stopMutex_);
            if (stopRequested_)
                return;
        }
        sleepUnlessStopped(clockPass());
    }
}

void TimeLoop::anchorWallClock()
{
    QMutexLocker lock(&timeMutex_);
    lastWallTime_ = wallClock_();
}

// Runs on the clock thread while the object lives in the GUI thread, so automatic connections
// queue sigTick to receivers there. At ratio 10, 0.1 s of wall time adds 1 s of simulated time.
qint64 TimeLoop::clockPass()
{
    bool tick = false;
    MyTime tickTime;
    {
        QMutexLocker lock(&timeMutex_);
        const MyTime now = wallClock_();
        const MyDuration elapsed = now - lastWallTime_;
        // Moves on while paused too, so that PLAY resumes without adding the length of the pause.
        lastWallTime_ = now;
        if (!paused_)
            simulationTime_ += elapsed * timeRatio_;
        // If the last tick was at 100 s and the broker sets the time back to 90 s at a positive
        // ratio, the next pass emits nothing but records the earlier time, so the pass after it
        // ticks again. An unchanged time still ticks.
        if (connected_) {
            if (paused_)
                tick = true;
            else if (timeRatio_ > 0.0)
                tick = !(simulationTime_ < lastTickTime_);
            else if (timeRatio_ < 0.0)
                tick = !(simulationTime_ > lastTickTime_);
            lastTickTime_ = simulationTime_;
            tickTime = simulationTime_;
        }
    }
    if (tick)
        emit sigTick(tickTime);
    {
        // The time spent emitting is not simulated time.
        QMutexLocker lock(&timeMutex_);
        lastWallTime_ = wallClock_();
    }
    // A rate of 10 gives 100 ms. The sleep is added to the duration of the pass itself, so the
    // real rate stays somewhat below the target.
    const qint64 period = MyDuration(1.0 / targetFrameRate.load(), MyDuration::SECOND).toMSecs();
    // Above 1000 passes a second the period would round to nothing and the thread would spin.
    return std::max<qint64>(period, 1);
}

void TimeLoop::sleepUnlessStopped(qint64 milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    QMutexLocker lock(&stopMutex_);
    // The wait can end early without a stop; the fixed deadline makes the next round wait only for
    // the remainder.
    while (!stopRequested_ && !deadline.hasExpired())
        stopCondition_.wait(&stopMutex_, deadline);
}

void TimeLoop::slotReadyRead()
{
    // One readyRead can cover several lines or part of one: after "TIME 1 1", a line feed and
    // "DA", the first line is handled and "DA" stays in the socket until more arrives.
    QByteArray line;
    while (takeLine(line))
        handleLine(line);
}

// Returns true with one complete line, or false when more bytes are needed. skippingLine_ outlives
// the call, because the end of a dropped line may arrive many reads later.
bool TimeLoop::takeLine(QByteArray& line)
{
    for (;;) {
        if (skippingLine_) {
            if (!socket_.canReadLine()) {
                socket_.skip(socket_.bytesAvailable());
                return false;
            }
            QByteArray chunk;
            // Reads in chunks so that a long remainder is not held in memory at once; the empty
            // test ends the loop if a read yields nothing.
            do
                chunk = socket_.readLine(skipChunk);
            while (!chunk.isEmpty() && !chunk.endsWith('\n'));
            skippingLine_ = false;
            continue;
        }
        if (!socket_.canReadLine()) {
            if (socket_.bytesAvailable() > maximumLineLength) {
                // A peer must not grow the buffer without bound: drop the line, resume at its end.
                qWarning().noquote() << tr("Warning: broker line longer than %1 bytes dropped.").arg(maximumLineLength);
                socket_.skip(socket_.bytesAvailable());
                skippingLine_ = true;
            }
            return false;
        }
        // readLine keeps room for a terminating zero: this reads at most the limit plus the LF.
        line = socket_.readLine(qint64(maximumLineLength) + 2);
        // No line feed at the end means the line was cut at the limit. Its line feed is already
        // buffered, so the next round drops the rest and goes on to the following line in this
        // same call.
        if (line.endsWith('\n'))
            return true;
        qWarning().noquote() << tr("Warning: broker line longer than %1 bytes dropped.").arg(maximumLineLength);
        skippingLine_ = true;
    }
}

void TimeLoop::handleLine(const QByteArray& line)
{
    // Text after a zero byte is ignored; trimming then removes the line feed and a carriage return
    // before it.
    const int zero = line.indexOf('\0');
    const QString text = QString::fromLatin1(zero < 0 ? line : line.left(zero)).trimmed();
    QStringList tokens;
    try {
        // A line that cannot be split costs only itself: it is logged and reading goes on with the
        // next.
        tokens = smartSplit(text);
    } catch (const MyException& e) {
        qWarning().noquote() << tr("Warning: invalid message, %1: %2").arg(e.getText(), text);
        return;
    }
    if (tokens.isEmpty())
        return;

    const QString& name = tokens.at(0);
    if (name == QLatin1String("TIME"))
        handleTime(tokens);
    else if (name == QLatin1String("CMD"))
        handleCommand(tokens);
    else if (name == QLatin1String("DATA"))
        handleData(tokens);
}

// The minimum counts all tokens, keywords included: "TIME", a date and a ratio make 3. Callers
// rely on it before they index the list.
bool TimeLoop::passesChecks(const QString& key, const QStringList& tokens, int minimum) const
{
    // Without a whitelist nothing is accepted.
    if (!brokerProtocol_ || !brokerProtocol_->accepts(key)) {
        qWarning().noquote() << tr("Bad message (%1) : refused by current protocol.").arg(key);
        return false;
    }
    return BrokerArguments(key, tokens).hasAtLeast(minimum);
}

void TimeLoop::handleTime(const QStringList& tokens)
{
    const QString key = QStringLiteral("TIME");
    if (!passesChecks(key, tokens, 3))
        return;
    // A token that is no number counts as 0; a number the time types cannot hold is refused,
    // since it would leave the clock at an invalid instant.
    bool dateOk = false;
    bool ratioOk = false;
    const double date = toFiniteNumber(tokens.at(1), &dateOk);
    const double ratio = toFiniteNumber(tokens.at(2), &ratioOk);
    const BrokerArguments arguments(key, tokens);
    // Both checks come before setTime, so a refused line changes neither the date nor the ratio.
    // "TIME abc 1" is not refused: it sets date 0 at ratio 1.
    if (dateOk && !MyTime::fromJD1950(date).isValid()) {
        arguments.warnNotA(1, BrokerArguments::Real);
        return;
    }
    if (ratioOk && !isUsableRatio(ratio)) {
        arguments.warnNotA(2, BrokerArguments::Real);
        return;
    }
    setTime(date, ratio);
}

// The whitelist is asked from the general to the particular: "CMD" first, then the group, then the
// command's own key if it has one. An unknown group is dropped without a warning.
void TimeLoop::handleCommand(const QStringList& tokens)
{
    if (!passesChecks(QStringLiteral("CMD"), tokens, 2))
        return;
    const QString& group = tokens.at(1);
    if (group == QLatin1String("TIME")) {
        if (passesChecks(QStringLiteral("CMD TIME"), tokens, 3))
            handleTimeCommand(tokens);
        return;
    }
    // Built once, at the first command outside the TIME group, and shared by later calls.
    static const DisplayCommands displayCommands;
    static const PropertyCommands propertyCommands;
    static const EventCommands eventCommands;
    static const ServiceCommands serviceCommands;
    const BrokerCommandTable* table = nullptr;
    if (group == QLatin1String("STRUCT"))
        table = &displayCommands;
    else if (group == QLatin1String("PROP"))
        table = &propertyCommands;
    else if (group == QLatin1String("EVENT"))
        table = &eventCommands;
    else if (group == QLatin1String("SERVICE"))
        table = &serviceCommands;
    if (table && passesChecks(table->group(), tokens, 3))
        runCommand(*table, tokens);
}

void TimeLoop::runCommand(const BrokerCommandTable& table, const QStringList& tokens)
{
    // Unknown words stay silent: the broker sends every viewer's lines to all of them.
    const BrokerCommandTable::Command* command = table.find(tokens.at(2));
    if (!command)
        return;
    // A command without a key skips both the whitelist and the token count here; its group has
    // already passed with at least 3 tokens.
    if (!command->key.isEmpty() && !passesChecks(command->key, tokens, command->minimum))
        return;
    const BrokerArguments arguments(command->key, tokens);
    if (arguments.check(command->values))
        command->emitter(*this, arguments);
}

void TimeLoop::handleTimeCommand(const QStringList& tokens)
{
    const QString& word = tokens.at(2);
    if (word == QLatin1String("PAUSE")) {
        QMutexLocker lock(&timeMutex_);
        paused_ = true;
        // Tells setTime not to report the next broker date as a jump.
        justPaused_ = true;
    } else if (word == QLatin1String("PLAY")) {
        QMutexLocker lock(&timeMutex_);
        paused_ = false;
    } else if (word == QLatin1String("TimeModeChangedTo")) {
        if (!passesChecks(QStringLiteral("CMD TIME TimeModeChangedTo"), tokens, 4))
            return;
        const QString& mode = tokens.at(3);
        bool regulated = false;
        {
            QMutexLocker lock(&timeMutex_);
            // An unknown mode leaves the flag as it was, yet the signal below still goes out with
            // that unchanged value.
            if (mode == QLatin1String("STANDALONE"))
                regulated_ = false;
            else if (mode == QLatin1String("REGULATED") || mode == QLatin1String("SYSTIME") ||
                     mode == QLatin1String("RECORDING"))
                regulated_ = true;
            regulated = regulated_;
        }
        emit sigSimulationTimeModeChanged(regulated);
    }
}

void TimeLoop::handleData(const QStringList& tokens)
{
    if (!passesChecks(QStringLiteral("DATA"), tokens, 4))
        return;
    bool ok = false;
    const double date = toFiniteNumber(tokens.at(1), &ok);
    const MyTime dataTime = MyTime::fromJD1950(date);
    // A date the time types cannot hold is as unusable as a word.
    if (!ok || !dataTime.isValid()) {
        qWarning().noquote() << tr("Warning: bad DATA message (%2) : expected a real number for the date.")
                                    .arg(tokens.join(QLatin1Char(' ')));
        return;
    }
    MyTime currentTime;
    {
        QMutexLocker lock(&timeMutex_);
        currentTime = simulationTime_;
    }
    // Receivers get the clock's time beside the date of the data, so they can compare the two.
    // Tokens after the fourth are ignored.
    emit sigNewData(currentTime, dataTime, tokens.at(2), tokens.at(3));
}

} // namespace App
} // namespace Orbiscan
