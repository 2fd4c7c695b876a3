// The stand-in broker, run as the program it is: its options, what it sends, what it prints,
// its script and its stopping.

#include "BrokerProcess.h"
#include <StringTools.h>

#include <QtTest>

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryFile>

namespace {

constexpr int generousMs = BrokerProcess::generousMs;

// A client of the broker that reads its lines.
class Client
{
public:
    bool connectTo(quint16 port)
    {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        return socket_.waitForConnected(generousMs);
    }
    // Blocks until a whole line has arrived. On a timeout or a closed connection it returns
    // "nothing read", which equals no expected line and has too few tokens for timeFields.
    QString readLine()
    {
        QElapsedTimer limit;
        limit.start();
        // Lines already buffered are returned without waiting, which matters because
        // waitForReadyRead reports new data alone. The loop goes on when a read brought just part
        // of a line, and the timer bounds a line that arrives in small pieces.
        while (!socket_.canReadLine()) {
            if (limit.elapsed() > generousMs || !socket_.waitForReadyRead(generousMs))
                return QStringLiteral("nothing read");
        }
        return QString::fromLatin1(socket_.readLine()).trimmed();
    }
    void send(const QByteArray& line)
    {
        // write() only queues the bytes and the tests run no event loop of their own, so flush()
        // hands them to the system at once. Tests that next wait on the broker's output, not on
        // this socket, depend on it.
        socket_.write(line + '\n');
        socket_.flush();
    }
    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
};

// Date and ratio of a "TIME <date> <ratio>" line; an empty list when the line is not one.
QList<double> timeFields(const QString& line)
{
    const QStringList tokens = smartSplit(line);
    if (tokens.size() != 3 || tokens.at(0) != QLatin1String("TIME"))
        return {};
    bool dateOk = false, ratioOk = false;
    const double date = tokens.at(1).toDouble(&dateOk);
    const double ratio = tokens.at(2).toDouble(&ratioOk);
    if (!dateOk || !ratioOk)
        return {};
    return {date, ratio};
}

} // namespace

// Each test runs its own broker process, so no clock, client number or script carries over. Where
// exact sequences of lines are compared, --period 0 keeps periodic TIME lines from slipping in
// between; the lines are then read in the order in which the broker sends them, starting with the
// TIME line sent on connection.
class TestBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeOnConnect_data();
    void timeOnConnect();
    void printsLinesWithClientNumber();
    void regularTimeLines();
    void clientTimeRequest();
    void clientPauseAndPlay_data();
    void clientPauseAndPlay();
    void clientTimeRequestNotANumber_data();
    void clientTimeRequestNotANumber();
    void scriptPlaysAndStops();
    void keepServesAfterTheScript();
    void badOptions_data();
    void badOptions();
    void quitOnRequest();
    void stopsWithAClientThatDoesNotRead();
};

void TestBroker::timeOnConnect_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<double>("date");
    QTest::addColumn<double>("ratio");
    // Periodic lines are off: the first line can only be the one sent on connection.
    QTest::newRow("forward") << QStringList{"--date", "20000", "--ratio", "2", "--period", "0"} << 20000.0 << 2.0;
    QTest::newRow("backward") << QStringList{"--date", "18262.5", "--ratio", "-60", "--period", "0"} << 18262.5
                              << -60.0;
    QTest::newRow("stopped") << QStringList{"--date", "100", "--ratio", "0", "--period", "0"} << 100.0 << 0.0;
}

void TestBroker::timeOnConnect()
{
    QFETCH(QStringList, arguments);
    QFETCH(double, date);
    QFETCH(double, ratio);
    BrokerProcess broker;
    QVERIFY(broker.start(arguments));
    Client client;
    QVERIFY(client.connectTo(broker.port()));
    const QList<double> fields = timeFields(client.readLine());
    QCOMPARE(fields.size(), 2);
    // The broker's clock runs from its start; a tenth of a day covers any start-up delay.
    QVERIFY2(std::fabs(fields.at(0) - date) < 0.1, qPrintable(QString::number(fields.at(0), 'f', 9)));
    QCOMPARE(fields.at(1), ratio);
}

void TestBroker::printsLinesWithClientNumber()
{
    BrokerProcess broker;
    QVERIFY(broker.start({"--period", "0"}));
    Client first, second;
    QVERIFY(first.connectTo(broker.port()));
    // Waiting for the first connection to be printed fixes the numbers; two connections made at
    // once could be accepted in either order.
    QVERIFY(!broker.waitForLine("client 1 connected").isEmpty());
    QVERIFY(second.connectTo(broker.port()));
    QVERIFY(!broker.waitForLine("client 2 connected").isEmpty());
    // The second client speaks first, so the numbers are seen to follow the connections and not
    // the messages.
    second.send("INIT Kartovian CONSTRAINT 1.0 2");
    first.send("CMD SERVICE Synchronized");
    QCOMPARE(broker.waitForLine("client 2:"), QStringLiteral("client 2: INIT Kartovian CONSTRAINT 1.0 2"));
    QCOMPARE(broker.waitForLine("client 1:"), QStringLiteral("client 1: CMD SERVICE Synchronized"));
}

void TestBroker::regularTimeLines()
{
    BrokerProcess broker;
    QVERIFY(broker.start({"--date", "20000", "--ratio", "1", "--period", "20"}));
    Client client;
    QVERIFY(client.connectTo(broker.port()));
    double previous = -1.0;
    // The first line may be the one sent on connection; the client sends nothing, so the three
    // after it must be periodic ones.
    for (int i = 0; i < 4; ++i) {
        const QList<double> fields = timeFields(client.readLine());
        QCOMPARE(fields.size(), 2);
        QVERIFY(fields.at(0) >= previous);
        previous = fields.at(0);
    }
}

void TestBroker::clientTimeRequest()
{
    BrokerProcess broker;
    QVERIFY(broker.start({"--date", "20000", "--ratio", "3", "--period", "0"}));
    Client viewer, other;
    QVERIFY(viewer.connectTo(broker.port()));
    QVERIFY(other.connectTo(broker.port()));
    // Reading the greeting of both clients first proves that the broker has registered them; a
    // request sent earlier could be handled before the other client is known to it.
    QCOMPARE(timeFields(viewer.readLine()).size(), 2);
    QCOMPARE(timeFields(other.readLine()).size(), 2);
    // A viewer's time request: every client follows the broker's new time, then its pause.
    viewer.send("TIME 30000.000000000000");
    viewer.send("CMD TIME PAUSE");
    // The sender is served like the other client. Each gets three lines in this order: TIME near
    // 30000 with ratio 3, the pause command itself, and a TIME line whose ratio 0 tells that the
    // clock stands.
    for (Client* client : {&viewer, &other}) {
        const QList<double> moved = timeFields(client->readLine());
        QCOMPARE(moved.size(), 2);
        QVERIFY(std::fabs(moved.at(0) - 30000.0) < 0.1);
        QCOMPARE(moved.at(1), 3.0);
        QCOMPARE(client->readLine(), QStringLiteral("CMD TIME PAUSE"));
        const QList<double> paused = timeFields(client->readLine());
        QCOMPARE(paused.size(), 2);
        QCOMPARE(paused.at(1), 0.0);
    }
}

void TestBroker::clientPauseAndPlay_data()
{
    QTest::addColumn<QByteArray>("pause");
    QTest::addColumn<QByteArray>("play");
    QTest::newRow("plain") << QByteArray("CMD TIME PAUSE") << QByteArray("CMD TIME PLAY");
    // Surplus tokens change nothing, as for every broker message.
    QTest::newRow("with surplus tokens") << QByteArray("CMD TIME PAUSE now") << QByteArray("CMD TIME PLAY again");
}

void TestBroker::clientPauseAndPlay()
{
    QFETCH(QByteArray, pause);
    QFETCH(QByteArray, play);
    BrokerProcess broker;
    QVERIFY(broker.start({"--date", "20000", "--ratio", "4", "--period", "0"}));
    Client viewer;
    QVERIFY(viewer.connectTo(broker.port()));
    // value(1) gives 0.0 for an empty list, so a line that is no TIME line fails this check
    // instead of being read out of range.
    QCOMPARE(timeFields(viewer.readLine()).value(1), 4.0);
    viewer.send(pause);
    // The command comes back word for word, surplus tokens included, ahead of the TIME line that
    // carries its effect.
    QCOMPARE(viewer.readLine(), QString::fromLatin1(pause));
    QCOMPARE(timeFields(viewer.readLine()).value(1), 0.0);
    viewer.send(play);
    QCOMPARE(viewer.readLine(), QString::fromLatin1(play));
    // Play brings back the 4 from before the pause: the broker has to remember the ratio while it
    // reports 0.
    QCOMPARE(timeFields(viewer.readLine()).value(1), 4.0);
}

void TestBroker::clientTimeRequestNotANumber_data()
{
    // The broker starts at 20000, ratio 0; date: the broker's date after the request.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<double>("date");
    QTest::newRow("nan date: ignored") << QByteArray("TIME nan") << 20000.0;
    QTest::newRow("infinite date: ignored") << QByteArray("TIME -inf 1") << 20000.0;
    // Like a word for the ratio: the date is taken, the ratio kept.
    QTest::newRow("infinite ratio: ratio kept") << QByteArray("TIME 30000 inf") << 30000.0;
    QTest::newRow("nan ratio: ratio kept") << QByteArray("TIME 30000 nan") << 30000.0;
}

void TestBroker::clientTimeRequestNotANumber()
{
    QFETCH(QByteArray, request);
    QFETCH(double, date);
    BrokerProcess broker;
    // Ratio 0 holds the clock still, so the dates below can be compared without a margin for
    // elapsed time.
    QVERIFY(broker.start({"--date", "20000", "--ratio", "0", "--period", "0"}));
    Client viewer;
    QVERIFY(viewer.connectTo(broker.port()));
    QCOMPARE(timeFields(viewer.readLine()), (QList<double>{20000.0, 0.0}));
    viewer.send(request);
    // The pause serves as a marker. An ignored request gives no line to wait for, but when the
    // pause command is the next line read, nothing was sent before it.
    viewer.send("CMD TIME PAUSE");
    // A date of 30000 means the request was taken and announced in a TIME line of its own; at
    // 20000 that line must be missing.
    if (date != 20000.0)
        QCOMPARE(timeFields(viewer.readLine()), (QList<double>{date, 0.0}));
    QCOMPARE(viewer.readLine(), QStringLiteral("CMD TIME PAUSE"));
    QCOMPARE(timeFields(viewer.readLine()), (QList<double>{date, 0.0}));
}

void TestBroker::scriptPlaysAndStops()
{
    // Declared before the broker and so destroyed after it: QTemporaryFile removes the file with
    // the object, and the broker must still find it when it reads the script.
    QTemporaryFile script;
    QVERIFY(script.open());
    // Comment and blank lines are skipped. The number is the delay in milliseconds, and the blanks
    // after it are dropped, as in "20   CMD", while the space inside the quotes must reach the
    // client.
    script.write("# a display command, a time change, then a screenshot request\n"
                 "0 CMD STRUCT TrackVisible \"Sat 1\" true\n"
                 "\n"
                 "20 TIME 21000 -2\n"
                 "20   CMD SERVICE TakeScreenshot \"/tmp/shot 1.png\"\n");
    script.close();

    BrokerProcess broker;
    // --clients 1 makes the script wait for a client; with a delay of 0 its first command could
    // otherwise be gone before the test connects.
    QVERIFY(broker.start({"--date", "20000", "--period", "0", "--clients", "1", "--script", script.fileName()}));
    Client client;
    QVERIFY(client.connectTo(broker.port()));
    QCOMPARE(timeFields(client.readLine()).size(), 2);
    QCOMPARE(client.readLine(), QStringLiteral("CMD STRUCT TrackVisible \"Sat 1\" true"));
    const QList<double> changed = timeFields(client.readLine());
    QCOMPARE(changed.size(), 2);
    QVERIFY(std::fabs(changed.at(0) - 21000.0) < 0.1);
    QCOMPARE(changed.at(1), -2.0);
    QCOMPARE(client.readLine(), QStringLiteral("CMD SERVICE TakeScreenshot \"/tmp/shot 1.png\""));
    // At the script's end the broker closes the connection and ends.
    QVERIFY(client.socket().state() == QAbstractSocket::UnconnectedState ||
            client.socket().waitForDisconnected(generousMs));
    QVERIFY(BrokerProcess::waitForEnd(broker.process()));
    // The exit code has a meaning only after a normal exit, so the status is checked first.
    QCOMPARE(broker.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(broker.process().exitCode(), 0);
}

void TestBroker::keepServesAfterTheScript()
{
    QTemporaryFile script;
    QVERIFY(script.open());
    script.write("0 CMD SERVICE FlashText \"hello\"\n");
    script.close();

    BrokerProcess broker;
    QVERIFY(broker.start({"--period", "0", "--clients", "1", "--keep", "--script", script.fileName()}));
    Client client;
    QVERIFY(client.connectTo(broker.port()));
    QCOMPARE(timeFields(client.readLine()).size(), 2);
    QCOMPARE(client.readLine(), QStringLiteral("CMD SERVICE FlashText \"hello\""));
    // The script is over, yet the broker still passes typed lines on and ends only on "quit".
    broker.process().write("CMD STRUCT TrackVisible \"Sat 1\" false\n");
    QVERIFY(broker.process().waitForBytesWritten(generousMs));
    QCOMPARE(client.readLine(), QStringLiteral("CMD STRUCT TrackVisible \"Sat 1\" false"));
    // Checked before "quit" is sent, so the end that follows is due to the request.
    QCOMPARE(broker.process().state(), QProcess::Running);
    broker.process().write("quit\n");
    QVERIFY(BrokerProcess::waitForEnd(broker.process()));
    QCOMPARE(broker.process().exitCode(), 0);
}

void TestBroker::badOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    // Script lines are counted from 1. The first one is valid, the second lacks its delay, hence
    // ":2:". The temporary file's name is not known here and is left out of the expected text.
    QTest::newRow("script line without delay") << QStringList{} << "0 TIME 1 1\nCMD TIME PAUSE\n"
                                               << ":2: expected a delay in milliseconds";
    QTest::newRow("script line with only a delay") << QStringList{} << "100\n"
                                                   << ":1: expected a delay";
    QTest::newRow("missing script") << QStringList{"--script", "/nonexistent/broker script"} << ""
                                    << "Cannot read the script /nonexistent/broker script";
    QTest::newRow("port out of range") << QStringList{"--port", "70000"} << ""
                                       << "invalid port: 70000";
    QTest::newRow("date not a number") << QStringList{"--date", "soon"} << ""
                                       << "invalid date: soon";
    QTest::newRow("date nan") << QStringList{"--date", "nan"} << ""
                              << "invalid date: nan";
    QTest::newRow("ratio infinite") << QStringList{"--ratio", "inf"} << ""
                                    << "invalid ratio: inf";
    QTest::newRow("negative period") << QStringList{"--period", "-1"} << ""
                                     << "invalid period: -1";
}

void TestBroker::badOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, script);
    QFETCH(QString, message);
    QTemporaryFile file;
    // A temporary file gets its name when it is opened, so --script is added here and not in the
    // data rows.
    if (!script.isEmpty()) {
        QVERIFY(file.open());
        file.write(script.toLatin1());
        file.close();
        arguments << "--script" << file.fileName();
    }
    // A plain QProcess is enough because the broker refuses these options and ends by itself with
    // code 2.
    QProcess process;
    process.start(QStringLiteral(WUXBROKER_PATH), arguments);
    QVERIFY(BrokerProcess::waitForEnd(process));
    QCOMPARE(process.exitCode(), 2);
    const QString error = QString::fromLatin1(process.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestBroker::quitOnRequest()
{
    BrokerProcess broker;
    QVERIFY(broker.start({"--period", "10"}));
    Client client;
    QVERIFY(client.connectTo(broker.port()));
    QCOMPARE(timeFields(client.readLine()).size(), 2);
    broker.process().write("quit\n");
    QVERIFY(BrokerProcess::waitForEnd(broker.process()));
    QCOMPARE(broker.process().exitCode(), 0);
}

void TestBroker::stopsWithAClientThatDoesNotRead()
{
    // More than the loopback buffers hold, so that the lines stay pending when the script ends.
    QTemporaryFile script;
    QVERIFY(script.open());
    // One line is a little over 1 MiB, so the 24 entries come to more than 24 MiB.
    const QByteArray entry = "0 CMD SERVICE FlashText " + QByteArray(1024 * 1024, 'x') + '\n';
    for (int i = 0; i < 24; ++i)
        script.write(entry);
    script.close();

    BrokerProcess broker;
    QVERIFY(broker.start({"--period", "0", "--clients", "1", "--script", script.fileName()}));
    Client client;
    // QTcpSocket normally reads without limit into its own memory. The cap of 4096 bytes, set
    // before connecting, leaves the rest in the system's buffers, which fill up and stall the
    // broker's writes.
    client.socket().setReadBufferSize(4096);
    QVERIFY(client.connectTo(broker.port()));
    // The broker gives up on the pending lines, lets the client go and ends normally.
    QVERIFY(!broker.waitForLine("client 1 disconnected").isEmpty());
    QVERIFY(BrokerProcess::waitForEnd(broker.process()));
    QCOMPARE(broker.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(broker.process().exitCode(), 0);
}

// Sockets and QProcess rely on an application object, so a QCoreApplication is created, which
// needs no display.
QTEST_GUILESS_MAIN(TestBroker)
#include "tst_Broker.moc"
