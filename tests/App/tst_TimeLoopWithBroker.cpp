// The time loop against the stand-in broker run as its own process: the loop introduces itself,
// follows the broker's TIME lines and ticks.

#include "App/BrokerProtocol.h"
#include "App/TimeLoop.h"
#include "BrokerProcess.h"
#include "MessageLog.h"
#include "SignalRecorder.h"

#include <QtTest>

#include <QTemporaryDir>

using Orbiscan::App::BrokerProtocol;
using Orbiscan::App::TimeLoop;

class TestTimeLoopWithBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheBroker();
    void playsAScript();
};

void TestTimeLoopWithBroker::followsTheBroker()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
    BrokerProcess broker;
    QVERIFY(broker.start({"--date", "20000.25", "--ratio", "60", "--period", "50"}));

    BrokerProtocol protocol(Orbiscan::Carto::SurfaceMode);
    TimeLoop loop;
    loop.setApplicationId(5);
    loop.setServerPort(broker.port());
    loop.setBrokerProtocol(&protocol);
    loop.setSimulationTime(MyTime::fromJD1950(100.0));
    QList<MyTime> ticks;
    connect(&loop, &TimeLoop::sigTick, this, [&ticks](const MyTime& time) { ticks << time; });
    QSignalSpy forward(&loop, &TimeLoop::sigReverseTime);

    loop.connectToBroker();
    QCOMPARE(broker.waitForLine("client 1:"), QStringLiteral("client 1: INIT Kartovian CONSTRAINT 1.0 5"));

    // The broker's first TIME line turns the clock forward; the clock thread then ticks at the
    // broker's time, which is far from the start time the loop was given.
    QVERIFY(forward.count() > 0 || forward.wait(BrokerProcess::generousMs));
    QCOMPARE(forward.first().first().toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, BrokerProcess::generousMs);
    const MyTime brokerStart = MyTime::fromJD1950(20000.25);
    for (const MyTime& tick : qAsConst(ticks)) {
        QVERIFY2(tick >= brokerStart, qPrintable(tick.toString()));
        QVERIFY2(tick < brokerStart + MyDuration(1.0, MyDuration::DAY), qPrintable(tick.toString()));
    }
    // At ratio 60 the ticks never go back.
    for (int i = 1; i < ticks.size(); ++i)
        QVERIFY(ticks.at(i - 1) <= ticks.at(i));

    // The broker's leaving is logged as a connection error; keep it out of the test's output.
    MessageLog log;
    broker.process().write("quit\n");
    QVERIFY(BrokerProcess::waitForEnd(broker.process()));
    QCOMPARE(broker.process().exitCode(), 0);
}

void TestTimeLoopWithBroker::playsAScript()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("commands.txt"));
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The save request comes last of the immediate lines: once its reply reaches the broker, the
    // loop has handled every line before it. The late line keeps the broker up until "quit".
    script.write("0 CMD STRUCT TrackVisible \"Earth/Sat 1\" true\n"
                 "0 CMD PROP ViewInfos 2 2 10 20\n"
                 "0 CMD STRUCT RoiContourWidth Zone 2.5\n"
                 "0 CMD SERVICE CreateROI R1 Earth \"10 20  30 40\"\n"
                 "0 CMD STRUCT Unknown X true\n"
                 "0 CMD SERVICE SaveState\n"
                 "600000 CMD SERVICE FlashText late\n");
    script.close();

    BrokerProcess broker;
    QVERIFY(broker.start({"--date", "20000.25", "--ratio", "1", "--period", "0", "--clients", "1", "--script", path}));

    BrokerProtocol protocol(Orbiscan::Carto::SurfaceMode);
    TimeLoop loop;
    loop.setApplicationId(2);
    loop.setServerPort(broker.port());
    loop.setBrokerProtocol(&protocol);
    SignalRecorder recorder(&loop);
    connect(&loop, &TimeLoop::sigSendSaveStateCommandsRequired, this,
            [&loop] { loop.sendMessage(QStringLiteral("CMD SERVICE StoreCommand CMD PROP ViewInfos Default")); });
    MessageLog log;
    loop.connectToBroker();
    QCOMPARE(broker.waitForLine("client 1: CMD SERVICE SaveStateFinished"),
             QStringLiteral("client 1: CMD SERVICE SaveStateFinished"));
    QCOMPARE(broker.waitForLine("client 1: CMD SERVICE StoreCommand"),
             QStringLiteral("client 1: CMD SERVICE StoreCommand CMD PROP ViewInfos Default"));

    // The recorder's spies are written by whichever thread emits, the clock thread's ticks
    // included: the clock is stopped before they are read.
    loop.stop();
    QStringList commands;
    for (const QString& seen : recorder.take())
        if (!seen.startsWith(QLatin1String("sigTick")) && !seen.startsWith(QLatin1String("sigReverseTime")) &&
            !seen.startsWith(QLatin1String("sigStatusBar")))
            commands << seen;
    // Listed in the order the signals are declared.
    QCOMPARE(commands, (QStringList{"sigEnableTrack('Earth/Sat 1', true)", "sigSetViewInfos(2, 2, 10, 20)",
                                    "sigSendSaveStateCommandsRequired()",
                                    "sigCreateROI('R1', 'Earth', ['10', '20', '', '30', '40'])"}));
    QCOMPARE(log.warnings(), QStringList{MessageLog::plain(
                                 "Bad CMD STRUCT RoiContourWidth message (CMD STRUCT RoiContourWidth Zone 2.5) : "
                                 "argument 4 (2.5) is not an integer.")});

    broker.process().write("quit\n");
    QVERIFY(BrokerProcess::waitForEnd(broker.process()));
}

QTEST_MAIN(TestTimeLoopWithBroker)
#include "tst_TimeLoopWithBroker.moc"
