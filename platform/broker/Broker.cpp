/*
 * Runs a small line server on the loopback host around one simulated clock. Lines from the script,
 * from outside callers and from clients' time requests go through send, which first applies them
 * to the clock and then broadcasts what the clients need to know. Two timers drive the regular
 * TIME lines and the script. Stopping is asynchronous: the connections are closed, and sigFinished
 * is emitted once the last is gone or a grace time is over.
 */
#include "Broker.h"

#include <StringTools.h>

#include <QHostAddress>
#include <QTcpSocket>

namespace {
// How long closing connections may take to write their last lines before the broker quits.
constexpr int closingGraceMs = 3000;
} // namespace

Broker::Broker(const BrokerClock& clock, int periodMs, QTextStream& out, QObject* parent)
    : QObject(parent)
    , clock_(clock)
    , out_(out)
{
    connect(&server_, &QTcpServer::newConnection, this, &Broker::slotNewConnection);
    connect(&periodTimer_, &QTimer::timeout, this, &Broker::slotPeriod);
    scriptTimer_.setSingleShot(true);
    connect(&scriptTimer_, &QTimer::timeout, this, &Broker::slotNextEntry);
    // An interval of 0 would make the timer fire on each turn of the event loop, so for 0 it is
    // never started.
    if (periodMs > 0) {
        periodTimer_.setInterval(periodMs);
        periodTimer_.start();
    }
}

Broker::~Broker()
{
    // The sockets go with the server, after the members their handlers use.
    for (QTcpSocket* client : qAsConst(clients_))
        client->disconnect(this);
}

bool Broker::listen(quint16 port)
{
    return server_.listen(QHostAddress::LocalHost, port);
}

quint16 Broker::port() const
{
    return server_.serverPort();
}

QString Broker::errorString() const
{
    return server_.errorString();
}

void Broker::play(const BrokerScript& script, int clients, bool keepServing)
{
    script_ = script;
    keepServing_ = keepServing;
    nextEntry_ = 0;
    clientsBeforeScript_ = clients;
    scriptWaiting_ = true;
    // Client numbers start at 1, so nextClient_ - 1 is the number of clients accepted so far,
    // including those that have left. With 2 wanted and 1 accepted the script waits, and
    // slotNewConnection starts it on client 2.
    if (nextClient_ - 1 >= clientsBeforeScript_)
        startScript();
}

void Broker::startScript()
{
    scriptWaiting_ = false;
    if (script_.entries().isEmpty()) {
        if (!keepServing_)
            stop();
        return;
    }
    scriptTimer_.start(script_.entries().first().delayMs);
}

void Broker::slotNextEntry()
{
    if (stopping_ || nextEntry_ >= script_.entries().size())
        return;
    // Goes through send, so a TIME entry moves the clock as well. The next delay runs from here:
    // delays of 100 and 50 send at about 100 and 150 ms.
    send(script_.entries().at(nextEntry_).line);
    ++nextEntry_;
    if (nextEntry_ < script_.entries().size())
        scriptTimer_.start(script_.entries().at(nextEntry_).delayMs);
    else if (!keepServing_)
        stop();
}

void Broker::send(const QString& line, bool passOn)
{
    switch (applyToClock(line)) {
    case ClockChange::Time:
        // Sent as the clock's own TIME line, so a missing ratio is filled in.
        broadcastTime();
        break;
    case ClockChange::PauseOrPlay:
        // The command goes first, then a TIME line with the new state: ratio 0 after PAUSE, the
        // stored ratio after PLAY.
        broadcast(line);
        broadcastTime();
        break;
    case ClockChange::None:
        if (passOn)
            broadcast(line);
        break;
    }
}

Broker::ClockChange Broker::applyToClock(const QString& line)
{
    QStringList tokens;
    try {
        tokens = smartSplit(line);
    } catch (...) {
        // A line that cannot be split does not touch the clock, but send may still pass it on as
        // it is.
        return ClockChange::None;
    }
    if (tokens.size() >= 2 && tokens.at(0) == QLatin1String("TIME")) {
        bool ok = false;
        const double date = BrokerClock::readNumber(tokens.at(1), &ok);
        // Checked before the clock is touched, so a bad date changes nothing, even when a good
        // ratio follows.
        if (!ok)
            return ClockChange::None;
        bool ratioOk = false;
        const double ratio = tokens.size() >= 3 ? BrokerClock::readNumber(tokens.at(2), &ratioOk) : 0.0;
        // A missing or unreadable ratio keeps the old one: with a ratio of 5, "TIME 27000" sets
        // the date and goes out with ratio 5. While the clock is paused a new ratio is stored, but
        // 0 is still sent.
        clock_.setDate(date);
        if (ratioOk)
            clock_.setRatio(ratio);
        return ClockChange::Time;
    }
    if (tokens.size() >= 3 && tokens.at(0) == QLatin1String("CMD") && tokens.at(1) == QLatin1String("TIME")) {
        if (tokens.at(2) == QLatin1String("PAUSE")) {
            clock_.pause();
            return ClockChange::PauseOrPlay;
        }
        if (tokens.at(2) == QLatin1String("PLAY")) {
            clock_.play();
            return ClockChange::PauseOrPlay;
        }
    }
    return ClockChange::None;
}

void Broker::broadcast(const QString& line)
{
    // One byte per character, with the line feed that ends a line in this protocol. Sockets
    // already closing are passed over.
    const QByteArray bytes = line.toLatin1() + '\n';
    for (QTcpSocket* client : qAsConst(clients_))
        if (client->state() == QAbstractSocket::ConnectedState)
            client->write(bytes);
}

void Broker::broadcastTime()
{
    broadcast(timeLine());
}

QString Broker::timeLine() const
{
    return QStringLiteral("TIME %1 %2")
        .arg(MyTime::fromJD1950(clock_.date()).toJD1950String(), QString::number(clock_.wireRatio(), 'g', 12));
}

void Broker::slotPeriod()
{
    if (!stopping_)
        broadcastTime();
}

void Broker::slotNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        if (stopping_) {
            client->abort();
            client->deleteLater();
            continue;
        }
        const int number = nextClient_++;
        clients_.insert(number, client);
        out_ << "client " << number << " connected" << Qt::endl;
        connect(client, &QTcpSocket::readyRead, this, [this, client, number] {
            // Only complete lines are taken; the start of an unfinished one stays in the socket's
            // buffer until the rest arrives.
            while (client->canReadLine()) {
                const QString line = QString::fromLatin1(client->readLine()).trimmed();
                out_ << "client " << number << ": " << line << Qt::endl;
                // A viewer's time request moves the broker's clock, which every viewer follows;
                // other lines from viewers are only printed.
                if (line.startsWith(QLatin1String("TIME ")) || line.startsWith(QLatin1String("CMD TIME ")))
                    send(line, false);
            }
        });
        connect(client, &QTcpSocket::disconnected, this, [this, client, number] {
            out_ << "client " << number << " disconnected" << Qt::endl;
            clients_.remove(number);
            // Deleted later, because the socket is still emitting the signal that led here.
            client->deleteLater();
            if (stopping_)
                finishWhenClosed();
        });
        // The time is written before the script can start, so it is the first line a client gets.
        client->write(timeLine().toLatin1() + '\n');
        if (scriptWaiting_ && number >= clientsBeforeScript_)
            startScript();
    }
}

void Broker::stop()
{
    if (stopping_)
        return;
    // Set before the sockets are closed: a socket may disconnect within disconnectFromHost, and
    // its handler looks at this flag to decide whether to finish.
    stopping_ = true;
    periodTimer_.stop();
    scriptTimer_.stop();
    server_.close();
    // disconnectFromHost writes what is pending before it closes.
    const auto clients = clients_.values();
    // Runs over a copy, since the disconnected handler removes entries from clients_.
    for (QTcpSocket* client : clients)
        client->disconnectFromHost();
    QTimer::singleShot(closingGraceMs, this, [this] {
        // A client that does not read keeps its lines pending: drop them, so that every client
        // is gone, and printed, while the broker is still whole.
        const auto remaining = clients_.values();
        for (QTcpSocket* client : remaining)
            client->abort();
        // Aborting the last client normally finishes the broker through its handler; the flag
        // keeps sigFinished from being emitted twice.
        if (!finished_) {
            finished_ = true;
            emit sigFinished();
        }
    });
    // Covers the case of no clients, where no disconnected signal would come.
    finishWhenClosed();
}

void Broker::finishWhenClosed()
{
    if (finished_ || !clients_.isEmpty())
        return;
    finished_ = true;
    emit sigFinished();
}
