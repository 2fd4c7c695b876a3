// The clock rules of the time loop, driven by hand: the wall clock is a value the test moves
// and every clock pass is called by the test, so no thread and no real time are involved.

#include "App/BrokerProtocol.h"
#include "App/TimeLoop.h"
#include "MessageLog.h"

#include <QtTest>

#include <QSemaphore>
#include <atomic>
#include <memory>

using Orbiscan::App::BrokerProtocol;
using Orbiscan::App::TimeLoop;

namespace {

// Times in the tables are seconds after this instant (JD1950 20000).
const double baseDate = 20000.0;

MyTime baseTime()
{
    return MyTime::fromJD1950(baseDate);
}

// A time loop whose wall clock and clock passes the test drives.
class SteppedTimeLoop : public TimeLoop
{
public:
    // The clock function reads wall_ anew at each call, so a step of advanceWall() shows at the
    // next reading. It captures this object, which is why the loop must not be copied or outlived
    // by the function.
    SteppedTimeLoop()
    {
        setWallClock([this] { return wall_; });
    }
    // Moves the value only. Nothing happens in the loop until a pass or a broker line reads the
    // clock.
    void advanceWall(double seconds) { wall_ = wall_ + MyDuration(seconds, MyDuration::SECOND); }

    using TimeLoop::anchorWallClock;
    using TimeLoop::clockPass;
    using TimeLoop::handleLine;
    using TimeLoop::slotConnected;

private:
    // About 7000 days away from baseDate, so a wall date taken for a simulated one would stand out
    // in the ticks.
    MyTime wall_ = MyTime::fromJD1950(27000.25);
};

} // namespace

class TestTimeLoopClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void scenario_data();
    void scenario();
    void period_data();
    void period();
    void stopEndsSleepingThread();
    void destructionEndsSleepingThread();
};

// Runs before each data row. The rate is a global that TargetFramerate lines and the two thread
// tests change, so without this reset a row would depend on the rows before it.
void TestTimeLoopClock::init()
{
    Orbiscan::App::targetFrameRate = 10.0;
}

void TestTimeLoopClock::scenario_data()
{
    // steps: "connect" (the socket reports the connection), "pass" (one clock pass),
    // "wait <s>" (the wall clock moves), any other text is a broker line.
    // events: the signals in order: "tick <s after base>", "reverse forward|backward", "mode <bool>".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("events");

    // Without "connect" even the paused state, which otherwise ticks at each pass, stays silent.
    QTest::newRow("not connected: no tick, even paused")
        << QStringList{"CMD TIME PAUSE", "pass", "wait 1", "pass"} << QStringList{};
    QTest::newRow("paused: every pass ticks the start time")
        << QStringList{"connect", "CMD TIME PAUSE", "pass", "wait 0.1", "pass", "wait 5", "pass"}
        << QStringList{"tick 0.000", "tick 0.000", "tick 0.000"};
    QTest::newRow("running at ratio 0: no tick") << QStringList{"connect", "pass", "wait 1", "pass"} << QStringList{};
    // At ratio 2, half a second of wall time is one simulated second: 0.5 * 2 = 1.000, then 2.000.
    QTest::newRow("positive ratio: ticks as the time advances")
        << QStringList{"connect", "TIME 20000 2", "wait 0.5", "pass", "wait 0.5", "pass"}
        << QStringList{"reverse forward", "tick 1.000", "tick 2.000"};
    // The first pass stands at -1.000 and gives no tick; the second, at -2.000, is earlier than
    // the first and ticks.
    QTest::newRow("negative ratio: ticks as the time goes back, not on the first pass")
        << QStringList{"connect", "TIME 20000 -2", "wait 0.5", "pass", "wait 0.5", "pass"}
        << QStringList{"reverse backward", "tick -2.000"};
    // After the tick at 10.000 the broker sets the time back to 0. The next pass stands at 1.000,
    // behind the pass before it, and is skipped; the one after compares 2.000 with 1.000 and
    // ticks.
    QTest::newRow("positive ratio, jump back: the pass right after skips")
        << QStringList{"connect", "TIME 20000 1", "wait 10", "pass", "TIME 20000 1", "wait 1", "pass", "wait 1", "pass"}
        << QStringList{"reverse forward", "tick 10.000", "tick 2.000"};
    // The mirror case: passes at -10 and -11, then a jump to 0. The pass at -1 is later than -11
    // and skips, the one at -2 ticks again.
    QTest::newRow("negative ratio, jump ahead: the pass right after skips")
        << QStringList{"connect",       "TIME 20000 -1", "wait 10", "pass",   "wait 1", "pass",
                       "TIME 20000 -1", "wait 1",        "pass",    "wait 1", "pass"}
        << QStringList{"reverse backward", "tick -11.000", "tick -2.000"};
    // Half a day is 43200 s. The 0.05 s before the TIME line belong to the old ratio and are
    // replaced by the broker's date; only the 0.05 s after it count at ratio 100, giving 5 s and
    // 43205.000. Applying the new ratio to the whole 0.1 s would give 43210.
    QTest::newRow("ratio change mid-period: the clock equals the broker's time from that instant")
        << QStringList{"connect", "TIME 20000 1", "pass", "wait 0.05", "TIME 20000.5 100", "wait 0.05", "pass"}
        << QStringList{"reverse forward", "tick 0.000", "tick 43205.000"};
    // The second pass finds no wall time gone by and still ticks 3.000: with a positive ratio an
    // unchanged time is enough for a tick.
    QTest::newRow("time spent between passes is the only simulated time")
        << QStringList{"connect", "TIME 20000 1", "wait 3", "pass", "pass"}
        << QStringList{"reverse forward", "tick 3.000", "tick 3.000"};

    // In these rows the first tick comes from the TIME line that pauses, the second from the pass.
    // The second of wall time in between adds nothing.
    QTest::newRow("standalone, ratio 1e-13 pauses") << QStringList{"connect", "TIME 20000 1e-13", "wait 1", "pass"}
                                                    << QStringList{"reverse forward", "tick 0.000", "tick 0.000"};
    QTest::newRow("standalone, ratio 1e-12 pauses") << QStringList{"connect", "TIME 20000 1e-12", "wait 1", "pass"}
                                                    << QStringList{"reverse forward", "tick 0.000", "tick 0.000"};
    QTest::newRow("standalone, ratio -1e-12 pauses") << QStringList{"connect", "TIME 20000 -1e-12", "wait 1", "pass"}
                                                     << QStringList{"reverse backward", "tick 0.000", "tick 0.000"};
    // Just above the threshold. No pass is made here: the missing tick shows that the TIME line
    // did not pause the loop.
    QTest::newRow("standalone, ratio 2e-12 runs")
        << QStringList{"connect", "TIME 20000 2e-12"} << QStringList{"reverse forward"};
    QTest::newRow("standalone is the start mode: ratio 0 pauses")
        << QStringList{"connect", "TIME 20000 0", "wait 1", "pass"} << QStringList{"tick 0.000", "tick 0.000"};
    // The second that goes by while paused is not made up for. After PLAY only the following
    // second counts, so the last tick is 1.000 and not 2.000.
    QTest::newRow("standalone, paused: a ratio does not resume, PLAY does")
        << QStringList{"connect", "CMD TIME PAUSE", "TIME 20000 1", "wait 1", "pass", "CMD TIME PLAY", "wait 1", "pass"}
        << QStringList{"reverse forward", "tick 0.000", "tick 0.000", "tick 1.000"};
    // In a regulated mode a zero ratio leaves the loop running, and a running loop at ratio 0 does
    // not tick.
    QTest::newRow("regulated, running: ratio 0 does not pause")
        << QStringList{"connect", "CMD TIME TimeModeChangedTo REGULATED", "TIME 20000 0", "wait 1", "pass"}
        << QStringList{"mode true"};
    // Unlike in standalone mode, the TIME line ends the pause. It gives no tick of its own, and
    // the second that follows counts in full.
    QTest::newRow("regulated, paused: a ratio resumes")
        << QStringList{"connect", "CMD TIME TimeModeChangedTo SYSTIME", "CMD TIME PAUSE", "TIME 20000 1", "wait 1",
                       "pass"}
        << QStringList{"mode true", "reverse forward", "tick 1.000"};
    QTest::newRow("back to standalone: ratio 0 pauses again")
        << QStringList{"connect", "CMD TIME TimeModeChangedTo RECORDING", "CMD TIME TimeModeChangedTo STANDALONE",
                       "TIME 20000 0"}
        << QStringList{"mode true", "mode false", "tick 0.000"};

    // The signal marks a change of direction, not of ratio: 2 after 1 is silent. A zero ratio is
    // silent too and does not make the loop forget that it went backward, so the final 1 signals
    // forward. The regulated mode keeps the zero from pausing.
    QTest::newRow("direction: ratios 1, 2, -1, 0, 1")
        << QStringList{"CMD TIME TimeModeChangedTo REGULATED",
                       "TIME 20000 1",
                       "TIME 20000 2",
                       "TIME 20000 -1",
                       "TIME 20000 0",
                       "TIME 20000 1"}
        << QStringList{"mode true", "reverse forward", "reverse backward", "reverse forward"};

    // The first "reverse forward" comes from the ratio, the second from the later date. Receivers
    // thus learn of the jump before the tick that carries it.
    QTest::newRow("paused, later date: forward jump, then the tick")
        << QStringList{"connect", "CMD TIME PAUSE", "TIME 20000 1", "TIME 20000.5 1"}
        << QStringList{"reverse forward", "tick 0.000", "reverse forward", "tick 43200.000"};
    // The direction follows the date here although the ratio is positive: half a day back is
    // -43200 s.
    QTest::newRow("paused, earlier date: backward jump, then the tick")
        << QStringList{"connect", "CMD TIME PAUSE", "TIME 20000 1", "TIME 19999.5 1"}
        << QStringList{"reverse forward", "tick 0.000", "reverse backward", "tick -43200.000"};
    QTest::newRow("paused, same date: only the tick")
        << QStringList{"connect", "CMD TIME PAUSE", "TIME 20000 1", "TIME 20000 1"}
        << QStringList{"reverse forward", "tick 0.000", "tick 0.000"};
    // The second PAUSE marks the loop as just paused again, so the next TIME moves the date with a
    // tick alone. Compare the row with the later date above, where the mark was already used up by
    // the first TIME.
    QTest::newRow("just paused: a jump raises no direction signal")
        << QStringList{"connect", "CMD TIME PAUSE", "TIME 20000 1", "CMD TIME PAUSE", "TIME 20000.5 1"}
        << QStringList{"reverse forward", "tick 0.000", "tick 43200.000"};
    // No PAUSE came before, so nothing is marked as just paused and the later date is signalled as
    // a jump.
    QTest::newRow("pausing by a zero ratio: a later date jumps forward")
        << QStringList{"connect", "TIME 20000.5 0"} << QStringList{"reverse forward", "tick 43200.000"};
    // The same TIME line as in the row above, but the mark set by PAUSE outlives PLAY and silences
    // the jump.
    QTest::newRow("PLAY keeps just-paused until the next TIME")
        << QStringList{"connect", "CMD TIME PAUSE", "CMD TIME PLAY", "TIME 20000.5 0"} << QStringList{"tick 43200.000"};
    // A quarter of a day is 21600 s. The direction signal is the ratio's, as the loop has just
    // been paused.
    QTest::newRow("a paused jump is taken in one step, later passes keep it")
        << QStringList{"connect", "CMD TIME PAUSE", "TIME 20000.25 1", "wait 1", "pass"}
        << QStringList{"reverse forward", "tick 21600.000", "tick 21600.000"};
}

// The loop's thread is not started: steps, signals and handlers all run in this thread one after
// another, so the list of seen events is complete and in order when the steps end.
void TestTimeLoopClock::scenario()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, events);

    BrokerProtocol protocol(Orbiscan::Carto::SurfaceMode);
    SteppedTimeLoop loop;
    loop.setBrokerProtocol(&protocol);
    loop.setSimulationTime(baseTime());

    QStringList seen;
    connect(&loop, &TimeLoop::sigTick, this, [&seen](const MyTime& time) {
        seen << QStringLiteral("tick %1").arg((time - baseTime()).toSeconds(), 0, 'f', 3);
    });
    connect(&loop, &TimeLoop::sigReverseTime, this, [&seen](bool forward) {
        seen << (forward ? QStringLiteral("reverse forward") : QStringLiteral("reverse backward"));
    });
    connect(&loop, &TimeLoop::sigSimulationTimeModeChanged, this,
            [&seen](bool regulated) { seen << QStringLiteral("mode %1").arg(regulated ? "true" : "false"); });

    MessageLog log;
    // Elapsed wall time is measured from this reading. The test makes the call itself, before any
    // step that moves the clock.
    loop.anchorWallClock();
    // The three step words are tried first; whatever is left goes to the parser with the line feed
    // that ends a broker line.
    for (const QString& step : steps) {
        if (step == QLatin1String("connect"))
            loop.slotConnected();
        else if (step == QLatin1String("pass"))
            loop.clockPass();
        else if (step.startsWith(QLatin1String("wait ")))
            loop.advanceWall(step.mid(5).toDouble());
        else
            loop.handleLine(step.toLatin1() + '\n');
    }
    // Comparing the whole list makes a surplus tick fail a row just as a missing one does.
    QCOMPARE(seen, events);
    QCOMPARE(log.warnings(), QStringList{});
}

// The period is 1000 ms divided by the rate, cut to whole milliseconds and at least 1: rate 3
// gives 333, and 5000 gives 1 where the plain division would give 0.
void TestTimeLoopClock::period_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<qint64>("period");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("start rate: 10 passes a second") << QStringList{} << qint64(100) << QStringList{};
    QTest::newRow("20 passes a second") << QStringList{"CMD PROP TargetFramerate 20"} << qint64(50) << QStringList{};
    QTest::newRow("3 passes a second, whole milliseconds")
        << QStringList{"CMD PROP TargetFramerate 3"} << qint64(333) << QStringList{};
    QTest::newRow("1000 passes a second") << QStringList{"CMD PROP TargetFramerate 1000"} << qint64(1) << QStringList{};
    QTest::newRow("above 1000 still sleeps 1 ms")
        << QStringList{"CMD PROP TargetFramerate 5000"} << qint64(1) << QStringList{};
    // The rate is set to 20 first, so a result of 50 tells "left as it was" from "put back to the
    // start rate", which would be 100.
    QTest::newRow("0 leaves the rate, with a warning")
        << QStringList{"CMD PROP TargetFramerate 20", "CMD PROP TargetFramerate 0"} << qint64(50)
        << QStringList{
               "Bad CMD PROP TargetFramerate message (CMD PROP TargetFramerate 0) : argument 3 (0) is outside 1 "
               "to 2147483647."};
    QTest::newRow("negative leaves the rate, with a warning")
        << QStringList{"CMD PROP TargetFramerate -5"} << qint64(100)
        << QStringList{
               "Bad CMD PROP TargetFramerate message (CMD PROP TargetFramerate -5) : argument 3 (-5) is outside "
               "1 to 2147483647."};
    QTest::newRow("a word leaves the rate, with a warning")
        << QStringList{"CMD PROP TargetFramerate fast"} << qint64(100)
        << QStringList{
               "Bad CMD PROP TargetFramerate message (CMD PROP TargetFramerate fast) : argument 3 (fast) is not "
               "an integer."};
    QTest::newRow("a fraction is no integer")
        << QStringList{"CMD PROP TargetFramerate 2.5"} << qint64(100)
        << QStringList{"Bad CMD PROP TargetFramerate message (CMD PROP TargetFramerate 2.5) : argument 3 (2.5) is not "
                       "an integer."};
    QTest::newRow("no value")
        << QStringList{"CMD PROP TargetFramerate"} << qint64(100)
        << QStringList{"Bad CMD PROP TargetFramerate message (CMD PROP TargetFramerate) : 4 args expected, got 3."};
}

// No "connect" is needed: the rate is taken, and a period returned, without a connection.
void TestTimeLoopClock::period()
{
    QFETCH(QStringList, lines);
    QFETCH(qint64, period);
    QFETCH(QStringList, warnings);

    BrokerProtocol protocol(Orbiscan::Carto::SurfaceMode);
    SteppedTimeLoop loop;
    loop.setBrokerProtocol(&protocol);
    MessageLog log;
    for (const QString& line : lines)
        loop.handleLine(line.toLatin1() + '\n');
    loop.anchorWallClock();
    // A pass returns the milliseconds to sleep until the next one.
    QCOMPARE(loop.clockPass(), period);
    QCOMPARE(log.warnings(), MessageLog::plain(warnings));
}

namespace {
// A wall clock that reports each reading, so that a test knows the clock thread has made its
// first pass and is about to sleep.
struct CountingClock
{
    // Shared, because the loop keeps the function it was given and its thread may still call it
    // when this object is gone: in the tests below the clock is declared after the loop and so
    // destroyed first.
    std::shared_ptr<QSemaphore> readings = std::make_shared<QSemaphore>(0);
    TimeLoop::WallClock function() const
    {
        // The copy, not this object, is captured, so the returned function keeps the semaphore
        // alive by itself.
        auto counter = readings;
        return [counter] {
            counter->release();
            return MyTime::now();
        };
    }
};
} // namespace

// A rate of 1e-4 passes a second means a sleep of 10000 s, far beyond the run of a test.
void TestTimeLoopClock::stopEndsSleepingThread()
{
    // One pass in about three hours: only an interrupted sleep lets stop() return.
    Orbiscan::App::targetFrameRate = 1e-4;
    TimeLoop loop;
    CountingClock clock;
    loop.setWallClock(clock.function());
    loop.start();
    // The start reading and the two of the first pass.
    QVERIFY(clock.readings->tryAcquire(3, 30000));
    // Called once the three readings are in, so the first pass has been reached. stop() has to
    // wake the thread and wait for it, since the check below follows without any event loop in
    // between.
    loop.stop();
    QVERIFY(loop.isFinished());
}

// Deleting a running QThread aborts the program, so the loop's destructor has to end its thread
// itself. This test deletes the loop without calling stop().
void TestTimeLoopClock::destructionEndsSleepingThread()
{
    Orbiscan::App::targetFrameRate = 1e-4;
    auto loop = std::make_unique<TimeLoop>();
    CountingClock clock;
    loop->setWallClock(clock.function());
    // Written by the ending thread and read by this one, hence atomic.
    std::atomic<bool> finished{false};
    // The direct connection sets the flag in the ending thread. A queued one would need this
    // thread's event loop, which does not run here, and would be dropped with the loop.
    connect(
        loop.get(), &QThread::finished, loop.get(), [&finished] { finished = true; }, Qt::DirectConnection);
    loop->start();
    QVERIFY(clock.readings->tryAcquire(3, 30000));
    // When reset() returns, the flag must already be set: the destructor waited for the thread.
    loop.reset();
    QVERIFY(finished);
}

QTEST_GUILESS_MAIN(TestTimeLoopClock)
#include "tst_TimeLoopClock.moc"
