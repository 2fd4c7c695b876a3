// The time loop against the stand-in broker run as its own process: the loop introduces itself,
// follows the broker's TIME lines and ticks.

#include "App/BrokerProtocol.h"
#include "App/TimeLoop.h"
#include "BrokerProcess.h"
#include "MessageLog.h"

#include <QtTest>

using Orbiscan::App::BrokerProtocol;
using Orbiscan::App::TimeLoop;

class TestTimeLoopWithBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheBroker();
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
    QVERIFY(broker.process().waitForFinished(BrokerProcess::generousMs));
    QCOMPARE(broker.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestTimeLoopWithBroker)
#include "tst_TimeLoopWithBroker.moc"
