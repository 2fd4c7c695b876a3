// The time loop as a broker client, through a real loopback socket: the introduction, the
// status texts, errors and closing, the outgoing lines, and the parser's framing, checks and
// warnings. The wall clock is frozen, so the clock thread never moves the simulated time.

#include "App/BrokerProtocol.h"
#include "App/TimeLoop.h"
#include "ClosedPort.h"
#include "Deadline.h"
#include "MessageLog.h"

#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>

using Orbiscan::App::BrokerProtocol;
using Orbiscan::App::TimeLoop;

namespace {

constexpr int generousMs = Deadline::generousMs;
// Differs from day 0, so a line that was dropped (date stays 100) is told from one whose date was
// read as 0.
const double startDate = 100.0;

// The whitelist without one key.
class RefusingProtocol : public BrokerProtocol
{
public:
    explicit RefusingProtocol(const QString& refused)
        : BrokerProtocol(Orbiscan::Carto::SurfaceMode)
        , refused_(refused)
    {
    }
    // Can only narrow the whitelist: the base class still has its say on the other keys. The match
    // is exact, so refusing "CMD TIME" leaves "CMD" accepted.
    bool accepts(const QString& key) const override { return key != refused_ && BrokerProtocol::accepts(key); }

private:
    QString refused_;
};

// Three decimals, so 18262.5 appears in the expected events as "18262.500".
QString jd(const MyTime& time)
{
    return QString::number(time.toJD1950(), 'f', 3);
}

// A loopback "broker" end and a time loop connected to it, with the loop's signals written down.
class Link
{
public:
    // Sets up the loop and writes its signals down, but does not connect. A test may still change
    // settings before open().
    explicit Link(const QString& refusedKey = QString())
        : protocol_(refusedKey)
    {
        // Ends the INIT line, which is why the tests below expect a 7 there unless they set
        // another id.
        loop_.setApplicationId(7);
        loop_.setBrokerProtocol(&protocol_);
        loop_.setSimulationTime(MyTime::fromJD1950(startDate));
        // With no wall time going by, the simulated time stays exactly at the last TIME line's
        // date, whatever its ratio. The tests can therefore compare dates for equality.
        loop_.setWallClock([] { return MyTime::fromJD1950(27000.0); });
        QObject::connect(&loop_, &TimeLoop::sigReverseTime, [this](bool forward) {
            events_ << (forward ? QStringLiteral("reverse forward") : QStringLiteral("reverse backward"));
        });
        QObject::connect(&loop_, &TimeLoop::sigSimulationTimeModeChanged, [this](bool regulated) {
            events_ << QStringLiteral("mode %1").arg(regulated ? "true" : "false");
        });
        QObject::connect(&loop_, &TimeLoop::sigNewData,
                         [this](const MyTime& current, const MyTime& date, const QString& id, const QString& text) {
                             // Marker lines are counted apart, so they do not turn up among the
                             // events a test compares.
                             if (id == QLatin1String("sentinel"))
                                 sentinels_ += 1;
                             else
                                 events_ << QStringLiteral("data %1 %2 %3 %4").arg(jd(current), jd(date), id, text);
                         });
        // The clock thread's ticks come queued to this thread, as they reach the controller.
        QObject::connect(&loop_, &TimeLoop::sigTick, &loop_, [this](const MyTime&) { ticks_ += 1; });
        QObject::connect(&loop_, &TimeLoop::sigStatusBar, [this](const QString& text, int timeout) {
            status_ << QStringLiteral("%1 / %2").arg(text).arg(timeout);
        });
    }

    TimeLoop& loop() { return loop_; }
    QTcpSocket* peer() { return peer_; }
    QStringList& events() { return events_; }
    QStringList& status() { return status_; }
    // A reference, so that a test can set the count back to 0 and wait for new ticks.
    int& ticks() { return ticks_; }
    int sentinels() const { return sentinels_; }

    // Listens, lets the loop connect, and returns the first line the loop sent.
    QByteArray open()
    {
        // Failures are returned as texts in place of the first line. They differ from any INIT
        // line, so the caller's comparison fails and names the step that went wrong.
        if (!server_.listen(QHostAddress::LocalHost, 0))
            return QByteArray("listen failed");
        loop_.setServerPort(server_.serverPort());
        // Set up before connecting, so that the signal cannot slip by; a connection that is
        // already pending skips the wait, which would otherwise look for another one.
        QSignalSpy accepted(&server_, &QTcpServer::newConnection);
        loop_.connectToBroker();
        if (!server_.hasPendingConnections() && !accepted.wait(generousMs))
            return QByteArray("no connection");
        // Owned by server_, its parent, so it is not deleted here.
        peer_ = server_.nextPendingConnection();
        return readLine();
    }

    // Keeps the line feed, so comparisons also cover how the loop ends its lines. The wait runs
    // this thread's event loop and is repeated until a whole line is there, as a line may arrive
    // in pieces.
    QByteArray readLine()
    {
        while (!peer_->canReadLine()) {
            QSignalSpy arrived(peer_, &QTcpSocket::readyRead);
            if (!arrived.wait(generousMs))
                return QByteArray("nothing read");
        }
        return peer_->readLine();
    }

    // Sends "END" through the loop and returns what the peer read before it; "nothing read" is
    // added when nothing more comes.
    QByteArray receivedUntilEnd()
    {
        // The mark takes the same way out as other messages. Should a kept place still hold lines
        // back, it would wait there too, and the result would end in "nothing read".
        if (!loop_.sendMessage(QStringLiteral("END")))
            return QByteArray("END not sent");
        QByteArray received;
        for (QByteArray line = readLine(); line != "END\n"; line = readLine()) {
            received += line;
            // Without this exit a mark that does not arrive would keep the loop reading, one
            // timeout after another.
            if (line == "nothing read")
                break;
        }
        return received;
    }

    // Sends the bytes followed, in the same write, by a DATA line whose handling marks the end.
    bool sendThenWait(const QByteArray& bytes)
    {
        // Counted before the write. The marker can be handled only when waitForSentinel() runs the
        // event loop, so it cannot be missed.
        const int before = sentinels_;
        // Lines are handled in order, so once the marker is counted those before it are done and
        // their signals and warnings are in. The bytes have to end with a line feed, or the marker
        // would become part of their last line.
        peer_->write(bytes + "DATA 1 sentinel x\n");
        return waitForSentinel(before);
    }
    // Waits in short steps because qWait() runs the event loop that delivers the data. The result
    // comes from the count and not from the time, so a marker that arrives in the last step still
    // counts.
    bool waitForSentinel(int before)
    {
        QElapsedTimer limit;
        limit.start();
        while (sentinels_ == before && limit.elapsed() < generousMs)
            QTest::qWait(5);
        return sentinels_ > before;
    }

private:
    QTcpServer server_;
    // The loop holds a pointer to this object, so it is declared before the loop and destroyed
    // after it.
    RefusingProtocol protocol_;
    TimeLoop loop_;
    QTcpSocket* peer_ = nullptr;
    QStringList events_;
    QStringList status_;
    int ticks_ = 0;
    int sentinels_ = 0;
};

} // namespace

class TestTimeLoopLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void introduction_data();
    void introduction();
    void secondConnectDoesNothing();
    void parser_data();
    void parser();
    void overlongLine_data();
    void overlongLine();
    void sendMessage_data();
    void sendMessage();
    void reservedLines_data();
    void reservedLines();
    void connectionRefused_data();
    void connectionRefused();
    void brokerClosesWithoutCloseOnDisconnected();
    void brokerClosesWithCloseOnDisconnected();
};

// The application's name is the second word of the INIT line. It is set once, before the first
// test, since each of them reads that line.
void TestTimeLoopLink::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
}

void TestTimeLoopLink::introduction_data()
{
    QTest::addColumn<int>("applicationId");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::newRow("client 3") << 3 << QByteArray("INIT Kartovian CONSTRAINT 1.0 3\n");
    QTest::newRow("client 0") << 0 << QByteArray("INIT Kartovian CONSTRAINT 1.0 0\n");
    QTest::newRow("client 123456") << 123456 << QByteArray("INIT Kartovian CONSTRAINT 1.0 123456\n");
}

// The first line also proves that nothing is sent ahead of the introduction.
void TestTimeLoopLink::introduction()
{
    QFETCH(int, applicationId);
    QFETCH(QByteArray, firstLine);
    Link link;
    // Replaces the 7 given by Link. It has to come before open(), because the INIT line goes out
    // with the connection.
    link.loop().setApplicationId(applicationId);
    QCOMPARE(link.open(), firstLine);
    // The status entries are the text and the timeout given with it. The inner parentheses keep
    // the macro from splitting its arguments at the comma between the braces.
    QCOMPARE(link.status(), (QStringList{"Connecting... / 0", "Connected ! / 3"}));
}

void TestTimeLoopLink::secondConnectDoesNothing()
{
    Link link;
    QCOMPARE(link.open(), QByteArray("INIT Kartovian CONSTRAINT 1.0 7\n"));
    // A repeated attempt would add a "Connecting..." entry; the count of 2 from the first
    // connection shows that none was made.
    link.loop().connectToBroker();
    QCOMPARE(link.status().size(), 2);
}

// An empty refusedKey means that nothing is refused. The date is the simulated time expected
// afterwards; startDate there says that no TIME line was taken.
void TestTimeLoopLink::parser_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusedKey");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<double>("date");

    const QString none;
    const QStringList nothing;

    QTest::newRow("TIME sets time and ratio")
        << QByteArray("TIME 18262.5 1\n") << none << QStringList{"reverse forward"} << nothing << 18262.5;
    // The counts are minimums: tokens beyond the needed ones are ignored without a warning.
    QTest::newRow("TIME with a surplus token")
        << QByteArray("TIME 18262.5 1 extra\n") << none << QStringList{"reverse forward"} << nothing << 18262.5;
    QTest::newRow("TIME too short") << QByteArray("TIME 18262.5\n") << none << nothing
                                    << QStringList{"Bad TIME message (TIME 18262.5) : 3 args expected, got 2."}
                                    << startDate;
    // The line is still taken as a whole: the ratio 1 is applied, as the direction signal shows,
    // and the time moves from day 100 to day 0.
    QTest::newRow("TIME with a word for the date is day 0")
        << QByteArray("TIME now 1\n") << none << QStringList{"reverse forward"} << nothing << 0.0;
    QTest::newRow("TIME with nan for the date is day 0, never an invalid time")
        << QByteArray("TIME nan 1\n") << none << QStringList{"reverse forward"} << nothing << 0.0;
    QTest::newRow("TIME with an infinite date is day 0")
        << QByteArray("TIME inf 1\n") << none << QStringList{"reverse forward"} << nothing << 0.0;
    // Refusal drops the whole line. The ratio is valid, yet no direction signal follows and the
    // date stays at its start value.
    QTest::newRow("TIME with a date past what an instant holds is refused")
        << QByteArray("TIME 1e13 1\n") << none << nothing
        << QStringList{"Bad TIME message (TIME 1e13 1) : argument 1 (1e13) is not a number."} << startDate;
    // A bad ratio holds back the valid date as well, so time and ratio change together or not at
    // all.
    QTest::newRow("TIME with a ratio that would overflow a pass is refused")
        << QByteArray("TIME 18262.5 -1e300\n") << none << nothing
        << QStringList{"Bad TIME message (TIME 18262.5 -1e300) : argument 2 (-1e300) is not a number."} << startDate;
    // The date is still the broker's afterwards, since the frozen clock gives even this ratio
    // nothing to multiply.
    QTest::newRow("TIME with a large ratio the clock can run at")
        << QByteArray("TIME 18262.5 1e9\n") << none << QStringList{"reverse forward"} << nothing << 18262.5;
    QTest::newRow("blanks before, CR before LF")
        << QByteArray("  TIME 18262.5 1\r\n") << none << QStringList{"reverse forward"} << nothing << 18262.5;
    // The length is given because a plain literal would be cut at its zero byte: 12 characters,
    // the zero, a blank, the 1 and the line feed make 16. The parser stops at the zero and sees
    // two tokens.
    QTest::newRow("a zero byte ends the text")
        << QByteArray("TIME 18262.5\0 1\n", 16) << none << nothing
        << QStringList{"Bad TIME message (TIME 18262.5) : 3 args expected, got 2."} << startDate;
    // Names are matched with their case, and a name that does not match is dropped silently.
    QTest::newRow("lower-case name is ignored")
        << QByteArray("time 18262.5 1\n") << none << nothing << nothing << startDate;
    QTest::newRow("unknown name is ignored") << QByteArray("HELLO\n") << none << nothing << nothing << startDate;
    QTest::newRow("empty and blank lines are ignored")
        << QByteArray("\n \t \r\n") << none << nothing << nothing << startDate;

    // Each level asks for one token more than it has itself: CMD needs a group, so 2, and a group
    // needs a word, so 3. The rows with a group alone below follow the same rule.
    QTest::newRow("CMD alone") << QByteArray("CMD\n") << none << nothing
                               << QStringList{"Bad CMD message (CMD) : 2 args expected, got 1."} << startDate;
    QTest::newRow("unknown group is ignored") << QByteArray("CMD HELLO\n") << none << nothing << nothing << startDate;
    QTest::newRow("CMD TIME alone") << QByteArray("CMD TIME\n") << none << nothing
                                    << QStringList{"Bad CMD TIME message (CMD TIME) : 3 args expected, got 2."}
                                    << startDate;
    QTest::newRow("CMD STRUCT alone") << QByteArray("CMD STRUCT\n") << none << nothing
                                      << QStringList{"Bad CMD STRUCT message (CMD STRUCT) : 3 args expected, got 2."}
                                      << startDate;
    QTest::newRow("CMD PROP alone") << QByteArray("CMD PROP\n") << none << nothing
                                    << QStringList{"Bad CMD PROP message (CMD PROP) : 3 args expected, got 2."}
                                    << startDate;
    QTest::newRow("CMD EVENT alone") << QByteArray("CMD EVENT\n") << none << nothing
                                     << QStringList{"Bad CMD EVENT message (CMD EVENT) : 3 args expected, got 2."}
                                     << startDate;
    QTest::newRow("CMD SERVICE alone") << QByteArray("CMD SERVICE\n") << none << nothing
                                       << QStringList{"Bad CMD SERVICE message (CMD SERVICE) : 3 args expected, got 2."}
                                       << startDate;
    QTest::newRow("unknown time command is ignored")
        << QByteArray("CMD TIME STOP\n") << none << nothing << nothing << startDate;
    QTest::newRow("time mode without value")
        << QByteArray("CMD TIME TimeModeChangedTo\n") << none << nothing
        << QStringList{"Bad CMD TIME TimeModeChangedTo message (CMD TIME TimeModeChangedTo) : 4 args expected, "
                       "got 3."}
        << startDate;
    QTest::newRow("time mode SYSTIME is regulated") << QByteArray("CMD TIME TimeModeChangedTo SYSTIME\n") << none
                                                    << QStringList{"mode true"} << nothing << startDate;
    // The lower-case word is not a known mode, so the flag keeps the value REGULATED gave it, and
    // the signal repeats that value.
    QTest::newRow("unknown time mode keeps the flag, still signalled")
        << QByteArray("CMD TIME TimeModeChangedTo REGULATED\nCMD TIME TimeModeChangedTo standalone\n") << none
        << QStringList{"mode true", "mode true"} << nothing << startDate;
    QTest::newRow("time mode STANDALONE")
        << QByteArray("CMD TIME TimeModeChangedTo RECORDING\nCMD TIME TimeModeChangedTo STANDALONE\n") << none
        << QStringList{"mode true", "mode false"} << nothing << startDate;

    // The event shows the simulated time at arrival (still 100), then the line's own date, id and
    // text. The quotes only hold the text together and are not passed on.
    QTest::newRow("DATA with a quoted text")
        << QByteArray("DATA 18262.5 orbit1 \"1 2 3\"\n") << none << QStringList{"data 100.000 18262.500 orbit1 1 2 3"}
        << nothing << startDate;
    QTest::newRow("DATA text is Latin-1")
        << QByteArray("DATA 2 id caf\xe9\n") << none << QStringList{QString::fromUtf8("data 100.000 2.000 id café")}
        << nothing << startDate;
    // DATA is stricter than TIME: a word, or nan, is no day 0 here but drops the line with a
    // warning.
    QTest::newRow("DATA with a word for the date")
        << QByteArray("DATA soon orbit1 x\n") << none << nothing
        << QStringList{"Warning: bad DATA message (DATA soon orbit1 x) : expected a real number for the date."}
        << startDate;
    QTest::newRow("DATA with nan for the date")
        << QByteArray("DATA nan orbit1 x\n") << none << nothing
        << QStringList{"Warning: bad DATA message (DATA nan orbit1 x) : expected a real number for the date."}
        << startDate;
    QTest::newRow("DATA with a date past what an instant holds")
        << QByteArray("DATA -1e13 orbit1 x\n") << none << nothing
        << QStringList{"Warning: bad DATA message (DATA -1e13 orbit1 x) : expected a real number for the date."}
        << startDate;
    QTest::newRow("DATA too short") << QByteArray("DATA 1 orbit1\n") << none << nothing
                                    << QStringList{"Bad DATA message (DATA 1 orbit1) : 4 args expected, got 3."}
                                    << startDate;
    // The first value of the event is the date the TIME line just before it set, so a DATA line
    // sees the effect of earlier lines in the same arrival. Having just been paused, the loop
    // raises only the ratio's direction signal.
    QTest::newRow("DATA carries the simulated time")
        << QByteArray("CMD TIME PAUSE\nTIME 18262.5 1\nDATA 3 id x\n") << none
        << QStringList{"reverse forward", "data 18262.500 3.000 id x"} << nothing << 18262.5;

    // The backward signal between the two mode signals shows that the lines are not grouped by
    // kind.
    QTest::newRow("lines in one arrival are handled in order")
        << QByteArray("CMD TIME TimeModeChangedTo SYSTIME\nTIME 18262.5 -1\nCMD TIME TimeModeChangedTo STANDALONE\n")
        << none << QStringList{"mode true", "reverse backward", "mode false"} << nothing << 18262.5;
    // The open quote does not reach past its line feed, so one broken line cannot swallow the
    // valid one behind it.
    QTest::newRow("a line that cannot be split: warning, and the lines behind it at once")
        << QByteArray("CMD \"open\nCMD TIME TimeModeChangedTo SYSTIME\n") << none << QStringList{"mode true"}
        << QStringList{"Warning: invalid message, Unclosed quote in: CMD \"open: CMD \"open"} << startDate;

    QTest::newRow("whitelist refuses TIME")
        << QByteArray("TIME 18262.5 1\n") << "TIME" << nothing
        << QStringList{"Bad message (TIME) : refused by current protocol."} << startDate;
    // The line also lacks its mode value, but the one warning is the refusal of the outermost key.
    QTest::newRow("whitelist refuses CMD: inner levels not looked at")
        << QByteArray("CMD TIME TimeModeChangedTo\n") << "CMD" << nothing
        << QStringList{"Bad message (CMD) : refused by current protocol."} << startDate;
    // Had the pause been taken, the paused jump that follows would raise no direction signal.
    QTest::newRow("whitelist refuses CMD TIME: pause dropped")
        << QByteArray("CMD TIME PAUSE\nTIME 18262.5 0\n") << "CMD TIME" << QStringList{"reverse forward"}
        << QStringList{"Bad message (CMD TIME) : refused by current protocol."} << 18262.5;
    QTest::newRow("whitelist refuses the time mode")
        << QByteArray("CMD TIME TimeModeChangedTo SYSTIME\n") << "CMD TIME TimeModeChangedTo" << nothing
        << QStringList{"Bad message (CMD TIME TimeModeChangedTo) : refused by current protocol."} << startDate;
    // The line is too short as well. A single warning shows that the whitelist is asked before the
    // tokens are counted.
    QTest::newRow("refusal comes before the count")
        << QByteArray("CMD STRUCT\n") << "CMD STRUCT" << nothing
        << QStringList{"Bad message (CMD STRUCT) : refused by current protocol."} << startDate;
}

void TestTimeLoopLink::parser()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusedKey);
    QFETCH(QStringList, events);
    QFETCH(QStringList, warnings);
    QFETCH(double, date);

    // A row without a refused key passes "-", which none of the rows uses as a key.
    Link link(refusedKey.isEmpty() ? QStringLiteral("-") : refusedKey);
    QCOMPARE(link.open(), QByteArray("INIT Kartovian CONSTRAINT 1.0 7\n"));
    // Starts after the connection is up, so messages from connecting are not counted.
    MessageLog log;
    // Has to come before the checks: only after the marker are the signals, warnings and the new
    // date known to be in place.
    QVERIFY(link.sendThenWait(bytes));
    QCOMPARE(link.events(), events);
    QCOMPARE(log.warnings(), MessageLog::plain(warnings));
    QCOMPARE(link.loop().getSimulationTime(), MyTime::fromJD1950(date));
}

// Each row is a list of separate writes. Those before the last hold an unfinished line and must
// have raised the one warning; the last must end with a line feed, because the marker is added to
// it.
void TestTimeLoopLink::overlongLine_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("warningCount");

    // The limit counts the bytes before the line feed, so a line of exactly this length is still
    // read and one byte more is dropped.
    const int limit = TimeLoop::maximumLineLength;
    // A valid DATA line of the given length, line feed excluded, padded with blanks.
    auto dataLine = [](const QByteArray& start, int length) { return start + QByteArray(length - start.size(), ' '); };

    // The blanks that fill the line up are separators and no part of the text, so the event ends
    // in a plain "x".
    QTest::newRow("a line of the limit is read")
        << QList<QByteArray>{dataLine("DATA 5 long x", limit) + "\n"} << QStringList{"data 100.000 5.000 long x"} << 0;
    QTest::newRow("a complete line one byte over the limit is dropped")
        << QList<QByteArray>{dataLine("DATA 5 long x", limit + 1) + "\n"} << QStringList{} << 1;
    // The first write passes the limit without a line feed and is dropped with a warning. The 5000
    // letters and "DATA 6 tail x" still belong to that line and vanish silently; reading starts
    // again at DATA 7. Treating the rest as a fresh line would give a second warning or a false
    // event.
    QTest::newRow("an unfinished line over the limit is dropped up to its line feed")
        << QList<QByteArray>{dataLine("DATA 5 long x", limit + 10), QByteArray(5000, 'a'),
                             "DATA 6 tail x\nDATA 7 next x\n"}
        << QStringList{"data 100.000 7.000 next x"} << 1;
}

void TestTimeLoopLink::overlongLine()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, events);
    QFETCH(int, warningCount);

    Link link;
    QCOMPARE(link.open(), QByteArray("INIT Kartovian CONSTRAINT 1.0 7\n"));
    MessageLog log;
    // Goes over the writes except the last. A row with a single write skips the loop and is sent
    // whole with the marker.
    for (int i = 0; i + 1 < writes.size(); ++i) {
        link.peer()->write(writes.at(i));
        // Let the unfinished line reach the parser before the rest is written.
        QTRY_COMPARE_WITH_TIMEOUT(log.warnings().size(), 1, generousMs);
    }
    // The last write carries the marker behind it, so the events and warnings are final once this
    // returns.
    QVERIFY(link.sendThenWait(writes.last()));
    QCOMPARE(link.events(), events);
    QCOMPARE(log.warnings().size(), warningCount);
    for (const QString& warning : log.warnings())
        QCOMPARE(warning, MessageLog::plain("Warning: broker line longer than 1048576 bytes dropped."));
}

// The wire column holds the exact bytes the peer reads before the end mark; it is empty when the
// message is refused.
void TestTimeLoopLink::sendMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("warningCount");

    QTest::newRow("a line") << "CMD SERVICE Synchronized" << true << QByteArray("CMD SERVICE Synchronized\n") << 0;
    QTest::newRow("quotes are part of the text")
        << "CMD SERVICE StoreCommand CMD PROP SelectObject \"\"" << true
        << QByteArray("CMD SERVICE StoreCommand CMD PROP SelectObject \"\"\n") << 0;
    // One byte, e9, goes out for the accented letter, where UTF-8 would send two.
    QTest::newRow("Latin-1 on the wire") << QString::fromUtf8("CMD SERVICE FlashText café") << true
                                         << QByteArray("CMD SERVICE FlashText caf\xe9\n") << 0;
    // Refused without a warning, unlike the texts with line breaks below.
    QTest::newRow("empty text sends nothing") << "" << false << QByteArray() << 0;
    // The broker protocol ends a message at its line feed, quotes or not. The text is refused as a
    // whole, not cut at the break, so nothing at all goes out.
    QTest::newRow("a line feed would inject a line")
        << "CMD PROP SelectObject \"x\nCMD TIME PAUSE\"" << false << QByteArray() << 1;
    QTest::newRow("a carriage return is refused too") << "CMD PROP SelectObject \"x\ry\"" << false << QByteArray() << 1;
}

void TestTimeLoopLink::sendMessage()
{
    QFETCH(QString, message);
    QFETCH(bool, sent);
    QFETCH(QByteArray, wire);
    QFETCH(int, warningCount);

    Link link;
    QCOMPARE(link.open(), QByteArray("INIT Kartovian CONSTRAINT 1.0 7\n"));
    MessageLog log;
    QCOMPARE(link.loop().sendMessage(message), sent);
    // The end mark still arrives after a refused message, so a refusal does not disturb the lines
    // that follow.
    QCOMPARE(link.receivedUntilEnd(), wire);
    QCOMPARE(log.warnings().size(), warningCount);
}

void TestTimeLoopLink::reservedLines_data()
{
    // Steps: "keep" a place, "send:" a line, "fill:" the oldest place kept.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("warningCount");

    // A goes out at once. B comes after the kept place and waits; filling it sends X and then B.
    QTest::newRow("a line waits behind a kept place")
        << QStringList{"send:A", "keep", "send:B", "fill:X"} << QByteArray("A\nX\nB\n") << 0;
    // X fills the first place and frees B, but C stays behind the second place. D, sent later,
    // queues behind C; Y then frees both, which gives X, B, Y, C, D.
    QTest::newRow("places are filled oldest first")
        << QStringList{"keep", "send:B", "keep", "send:C", "fill:X", "send:D", "fill:Y"}
        << QByteArray("X\nB\nY\nC\nD\n") << 0;
    QTest::newRow("no place kept: a fill sends nothing") << QStringList{"fill:X", "send:B"} << QByteArray("B\n") << 0;
    QTest::newRow("a refused line waits for nothing")
        << QStringList{"keep", "send:", "fill:X"} << QByteArray("X\n") << 0;
    // The text is refused with a warning, but its place is given up all the same. Otherwise B
    // would wait for good.
    QTest::newRow("a fill with a line break leaves its place empty")
        << QStringList{"keep", "send:B", "fill:X\nCMD TIME PAUSE"} << QByteArray("B\n") << 1;
}

// A place kept in the outgoing order (the answer to a synchronisation waiting for screenshots)
// holds back the lines sent after it until it is filled.
void TestTimeLoopLink::reservedLines()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, wire);
    QFETCH(int, warningCount);

    Link link;
    QCOMPARE(link.open(), QByteArray("INIT Kartovian CONSTRAINT 1.0 7\n"));
    MessageLog log;
    for (const QString& step : steps) {
        // The text after the first colon. For "keep", which has none, indexOf() gives -1 and the
        // whole step is taken, but that branch does not use it.
        const QString line = step.mid(step.indexOf(QLatin1Char(':')) + 1);
        if (step == QLatin1String("keep"))
            link.loop().reserveLine();
        else if (step.startsWith(QLatin1String("send:")))
            // Taken, also while it waits; an empty text is not.
            QCOMPARE(link.loop().sendMessage(line), !line.isEmpty());
        else
            link.loop().sendReservedLine(line);
    }
    // The end mark queues behind kept places too, so reading it shows that none is left open.
    QCOMPARE(link.receivedUntilEnd(), wire);
    QCOMPARE(log.warnings().size(), warningCount);
}

void TestTimeLoopLink::connectionRefused_data()
{
    QTest::addColumn<bool>("closeOnDisconnected");
    QTest::newRow("without close on disconnect") << false;
    QTest::newRow("with close on disconnect") << true;
}

// Both rows expect the same outcome: closing on disconnect concerns a connection that was lost,
// not one that was never made.
void TestTimeLoopLink::connectionRefused()
{
    QFETCH(bool, closeOnDisconnected);
    const int port = closedLocalPort();
    QVERIFY(port > 0);

    Link link;
    link.loop().setCloseOnDisconnected(closeOnDisconnected);
    link.loop().setServerPort(port);
    MessageLog log;
    link.loop().connectToBroker();
    // The refusal comes through the event loop some time after connectToBroker() returns, so it is
    // waited for before the other checks.
    QTRY_VERIFY_WITH_TIMEOUT(!log.warnings().isEmpty(), generousMs);
    QCOMPARE(log.warnings(), QStringList{MessageLog::plain("Connection error to Broker: Connection refused")});
    QCOMPARE(log.criticals(), QStringList{});
    QCOMPARE(link.status(), QStringList{"Connecting... / 0"});
    // The clock thread runs, as the next check shows, but gives no ticks without a connection.
    QCOMPARE(link.ticks(), 0);
    QVERIFY(link.loop().isRunning());
}

void TestTimeLoopLink::brokerClosesWithoutCloseOnDisconnected()
{
    Link link;
    QCOMPARE(link.open(), QByteArray("INIT Kartovian CONSTRAINT 1.0 7\n"));
    // At the start ratio of 0 a running loop does not tick, while a paused one ticks at each pass.
    // The pause thus turns the ticks into a sign that the clock thread is alive.
    link.peer()->write("CMD TIME PAUSE\n");
    QTRY_VERIFY_WITH_TIMEOUT(link.ticks() > 0, generousMs);
    MessageLog log;
    link.peer()->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!log.warnings().isEmpty(), generousMs);
    QCOMPARE(log.warnings(),
             QStringList{MessageLog::plain("Connection error to Broker: The remote host closed the connection")});
    QCOMPARE(log.criticals(), QStringList{});
    // The clock goes on at its last state.
    link.ticks() = 0;
    QTRY_VERIFY_WITH_TIMEOUT(link.ticks() > 0, generousMs);
}

void TestTimeLoopLink::brokerClosesWithCloseOnDisconnected()
{
    Link link;
    // With this set, losing the broker ends the application's event loop with the code 1, besides
    // the warning that comes in either case.
    link.loop().setCloseOnDisconnected(true);
    QCOMPARE(link.open(), QByteArray("INIT Kartovian CONSTRAINT 1.0 7\n"));
    MessageLog log;
    // The close is noticed through the event loop, which here is the exec() below and no waiting
    // macro: the return code of exec() is what the test is about.
    link.peer()->disconnectFromHost();
    // Only the loss of the broker may end this event loop with 1; the guard ends it otherwise.
    QTimer::singleShot(generousMs, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 1);
    QCOMPARE(log.warnings(),
             QStringList{MessageLog::plain("Connection error to Broker: The remote host closed the connection")});
    // The critical message is the difference from the test before, where the same loss gives the
    // warning alone.
    QCOMPARE(log.criticals(), QStringList{MessageLog::plain("Closing application on Broker connection lost")});
}

QTEST_GUILESS_MAIN(TestTimeLoopLink)
#include "tst_TimeLoopLink.moc"
