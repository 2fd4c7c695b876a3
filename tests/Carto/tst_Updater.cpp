/*
 * Checks how Updater calls the objects registered with it, mostly by comparing lists of strings.
 * Test doubles append an entry to one shared log when the updater asks them a question, runs a
 * pass on them or feeds them a datum. A test registers its doubles, clears the log where the
 * registration's own questions would be in the way, drives a tick, a projection change or a stream
 * datum, and then compares the log with the calls it expects, in order. Hooks on the doubles let a
 * pass or a notification change the registrations, throw, or start another update while the
 * updater is still at work. Relayed signals and pass numbers are compared directly instead.
 */
#include "Carto/TimeProvider.h"
#include "Carto/Updatable.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "MessageLog.h"

#include <CommonGeometry.h>
#include <CommonOrientation.h>
#include <CommonPosition.h>
#include <CommonValue.h>
#include <MyException.h>
#include <MyTime.h>

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Orbiscan::Carto;

namespace {

// Every call of the updater, in order, as "what:who".
QStringList* callLog = nullptr;

// The log keeps the order of the calls, so comparing the whole list catches a missing, an extra
// and a misplaced call alike. While callLog is null the entry is dropped.
void logCall(const QString& entry)
{
    if (callLog) {
        callLog->append(entry);
    }
}

// An updatable whose answers are set by the test. It logs a call before it runs the hook or
// throws, so a question that ends in an exception still shows in the log, and whatever a hook
// causes is logged after the call that ran it.
class RecordingUpdatable : public Updatable
{
public:
    // Trigger and flags are plain integers so that a test can give the updater values it must
    // refuse or ignore, such as trigger 9 or flags 6.
    RecordingUpdatable(const QString& name, int trigger, int flags)
        : name_(name)
        , trigger_(trigger)
        , flags_(flags)
    {
    }
    ~RecordingUpdatable() override
    {
        // Runs in the destructor's body, while the members still exist, so the hook may still hand
        // this object's address to unregisterUpdatable().
        if (onDestroy) {
            onDestroy();
        }
    }

    void init(Orbiscan::Graphics::Scene*, Updater*) override {}
    void updateGeometry(const MyTime& time) override
    {
        logCall("geometry:" + name_);
        lastTime = time;
        // Calling an empty std::function throws std::bad_function_call, so a hook is tested before
        // it is called; most tests set only a few.
        if (onGeometry) {
            onGeometry();
        }
    }
    void updateGraphics(const MyTime& time) override
    {
        logCall("graphics:" + name_);
        lastTime = time;
        if (onGraphics) {
            onGraphics();
        }
    }
    void updateStreamData() override
    {
        logCall("notify:" + name_);
        if (onStream) {
            onStream();
        }
    }
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override
    {
        logCall(QStringLiteral("trigger:%1:%2").arg(name_).arg(int(mode)));
        if (throwOnTrigger) {
            throw MyException("trigger refused");
        }
        return static_cast<UpdateTrigger>(trigger_);
    }
    int getUpdateFlags(UpdatableMode mode) const override
    {
        logCall(QStringLiteral("flags:%1:%2").arg(name_).arg(int(mode)));
        if (throwOnFlags) {
            throw MyException("flags refused");
        }
        return flags_;
    }

    // Changes the answer to later questions only. Whether a registered object's passes change with
    // it depends on when the updater asks again, which answersAskedOnceOrAtEveryRefresh() checks.
    void setFlags(int flags) { flags_ = flags; }

    std::function<void()> onGeometry;
    std::function<void()> onGraphics;
    std::function<void()> onStream;
    std::function<void()> onDestroy;
    bool throwOnTrigger = false;
    bool throwOnFlags = false;
    MyTime lastTime;

private:
    QString name_;
    int trigger_;
    int flags_;
};

// A streamed value that records what it is fed, and can refuse a malformed datum.
class RecordingValue : public CommonPosition
{
public:
    RecordingValue(const QString& name, const QString& streamId)
        : CommonPosition(nullptr)
        , name_(name)
    {
        // A value is streamed from its construction; streamGeometry() sets one back to CONSTANT
        // and expects that it is then not fed.
        setDataKind(CommonValue::STREAM);
        setStreamId(streamId);
    }
    void addStreamData(const MyTime& currentTime, const MyTime& dataTime, const QString& dataString) override
    {
        // Both instants are written in days with two decimals, so t0 reads 27000.50 and a datum a
        // quarter of a day older reads 27000.25. The entry is made before the datum is judged, so
        // a refused datum is logged too.
        logCall(QStringLiteral("feed:%1:%2:%3:%4")
                    .arg(name_)
                    .arg(currentTime.toJD1950(), 0, 'f', 2)
                    .arg(dataTime.toJD1950(), 0, 'f', 2)
                    .arg(dataString));
        // Only this exact text is refused. Other text is logged and not parsed, so the data in the
        // tests need not be real coordinates.
        if (dataString == QLatin1String("malformed")) {
            throw MyException(QStringLiteral("Bad datum \"%1\"").arg(dataString));
        }
    }

private:
    QString name_;
};

const MyTime t0(27000.5);

// Geometries whose streamed values record what they are fed; the geometry owns its values.
struct Geometries
{
    // The updater is given plain pointers to these geometries, so each has its own heap
    // allocation: its address stays the same when the vector grows.
    std::vector<std::unique_ptr<CommonGeometry>> all;

    // The new value goes to the geometry and the geometry stays in this object. The caller gets a
    // borrowed pointer, good for as long as the Geometries object lives.
    CommonGeometry* streamedPosition(const QString& name, const QString& streamId)
    {
        all.push_back(std::make_unique<CommonGeometry>(nullptr));
        all.back()->setPosition(new RecordingValue(name, streamId));
        return all.back().get();
    }
};

} // namespace

// Qt Test runs init() before and cleanup() after every data row, so each row starts with an empty
// log. A slot whose name ends in _data supplies the rows of the slot it is named after.
class TestUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void modes_data();
    void modes();
    void registration_data();
    void registration();
    void refusedRegistration_data();
    void refusedRegistration();
    void passOrder();
    void answersAskedOnceOrAtEveryRefresh();
    void unregister_data();
    void unregister();
    void changesDuringAPass_data();
    void changesDuringAPass();
    void streamData_data();
    void streamData();
    void malformedDatumDoesNotStopTheNext();
    void streamGeometry_data();
    void streamGeometry();
    void timeProviderRelay();
    void passNumbers();

private:
    QStringList log_;
};

void TestUpdater::init()
{
    log_.clear();
    // The doubles write through this pointer, so it must be set before a test builds or registers
    // any of them.
    callLog = &log_;
}

void TestUpdater::cleanup()
{
    // A call made between two tests then finds no log and leaves nothing behind for the next one.
    callLog = nullptr;
}

void TestUpdater::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("valid");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("surface") << 0 << true;
    QTest::newRow("sensor") << 1 << true;
    QTest::newRow("sky") << 2 << true;
    QTest::newRow("nadir") << 3 << true;
    QTest::newRow("zenith") << 4 << true;
    QTest::newRow("5") << 5 << false;
}

// The constructor must throw for a mode outside 0 to 4. QVERIFY(valid) right after it catches a
// bad mode that was accepted, and QVERIFY(!valid) in the handler catches a good mode that was
// refused.
void TestUpdater::modes()
{
    QFETCH(int, mode);
    QFETCH(bool, valid);
    try {
        Updater updater(static_cast<UpdatableMode>(mode));
        QVERIFY(valid);
        QCOMPARE(int(updater.getMode()), mode);
        // The mode is what every updatable is asked with.
        RecordingUpdatable u("U", 1, 3);
        updater.registerUpdatable(&u);
        QCOMPARE(log_, (QStringList{QStringLiteral("trigger:U:%1").arg(mode), QStringLiteral("flags:U:%1").arg(mode)}));
    } catch (const MyException& e) {
        QVERIFY(!valid);
        QCOMPARE(e.getText(), QStringLiteral("Updater: Invalid OrbiscanMode"));
    }
}

void TestUpdater::registration_data()
{
    // Trigger 1 puts an updatable on the ticks, trigger 0 on the projection changes. In the flags,
    // the value 1 stands for the geometry pass and 2 for the graphics pass: 3 gives both, and 6 (4
    // + 2) gives graphics alone because the 4 is ignored.
    QTest::addColumn<int>("trigger");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("onTick");
    QTest::addColumn<QStringList>("onProjectionChange");
    QTest::newRow("time, geometry only (a component)") << 1 << 1 << QStringList{"geometry:U"} << QStringList();
    QTest::newRow("time, graphics only (a track)") << 1 << 2 << QStringList{"graphics:U"} << QStringList();
    QTest::newRow("time, both passes (a sensor)") << 1 << 3 << QStringList{"geometry:U", "graphics:U"} << QStringList();
    QTest::newRow("time, no flags (a mask in surface mode) is never called")
        << 1 << 0 << QStringList() << QStringList();
    QTest::newRow("time, unknown flag bits ignored") << 1 << 6 << QStringList{"graphics:U"} << QStringList();
    QTest::newRow("projection, graphics (a measuring line)")
        << 0 << 2 << QStringList() << QStringList{"flags:U:0", "graphics:U"};
    QTest::newRow("projection, both passes")
        << 0 << 3 << QStringList() << QStringList{"flags:U:0", "geometry:U", "graphics:U"};
    // The flags are asked again at the refresh, so they appear in the log even when the answer is
    // 0 and no pass follows.
    QTest::newRow("projection, no flags (a mask point in surface mode) is only asked")
        << 0 << 0 << QStringList() << QStringList{"flags:U:0"};
}

void TestUpdater::registration()
{
    QFETCH(int, trigger);
    QFETCH(int, flags);
    QFETCH(QStringList, onTick);
    QFETCH(QStringList, onProjectionChange);

    Updater updater(SurfaceMode);
    RecordingUpdatable u("U", trigger, flags);
    updater.registerUpdatable(&u);
    // Registration asks each question once, the trigger before the flags, and runs no pass.
    QCOMPARE(log_, (QStringList{"trigger:U:0", "flags:U:0"}));

    log_.clear();
    updater.update(t0);
    QCOMPARE(log_, onTick);
    // In a row without a call on the tick, lastTime keeps its initial value and there is nothing
    // to compare.
    if (!onTick.isEmpty()) {
        QCOMPARE(u.lastTime, t0);
    }
    log_.clear();
    updater.updateOnProjectionChanged(t0);
    QCOMPARE(log_, onProjectionChange);
}

void TestUpdater::refusedRegistration_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<bool>("triggerThrows");
    QTest::addColumn<bool>("flagsThrow");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("trigger 2") << 2 << false << false << "Invalid UpdateTrigger value."
                               << QStringList{"trigger:U:0", "flags:U:0"};
    QTest::newRow("trigger -1") << -1 << false << false << "Invalid UpdateTrigger value."
                                << QStringList{"trigger:U:0", "flags:U:0"};
    QTest::newRow("trigger answer throws") << 1 << true << false << "trigger refused" << QStringList{"trigger:U:0"};
    QTest::newRow("flags answer throws") << 1 << false << true << "flags refused"
                                         << QStringList{"trigger:U:0", "flags:U:0"};
    // Trigger 9 is invalid as well, yet the exception that comes out is that of the flags: both
    // answers are fetched before the trigger is checked.
    QTest::newRow("flags throw before a bad trigger is judged")
        << 9 << false << true << "flags refused" << QStringList{"trigger:U:0", "flags:U:0"};
}

void TestUpdater::refusedRegistration()
{
    QFETCH(int, trigger);
    QFETCH(bool, triggerThrows);
    QFETCH(bool, flagsThrow);
    QFETCH(QString, text);
    QFETCH(QStringList, asked);

    Updater updater(SurfaceMode);
    RecordingUpdatable u("U", trigger, 3);
    u.throwOnTrigger = triggerThrows;
    u.throwOnFlags = flagsThrow;
    try {
        updater.registerUpdatable(&u);
        QFAIL("registration accepted");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), text);
    }
    QCOMPARE(log_, asked);
    // Registered nowhere.
    u.throwOnTrigger = u.throwOnFlags = false;
    // The answers no longer throw, so an entry left behind in a list would show up here: with
    // flags 3, a tick or a refresh would log both passes of U.
    log_.clear();
    updater.update(t0);
    updater.updateOnProjectionChanged(t0);
    QCOMPARE(log_, QStringList());
}

void TestUpdater::passOrder()
{
    Updater updater(SensorMode);
    // The flags differ so that each pass has its own list: A, C and D take part in geometry, A, B
    // and D in graphics. P and Q have trigger 0 and are registered between the others, which must
    // not disturb the order of either list.
    RecordingUpdatable a("A", 1, 3), b("B", 1, 2), c("C", 1, 1), d("D", 1, 3), p("P", 0, 3), q("Q", 0, 3);
    for (Updatable* u : {static_cast<Updatable*>(&a), static_cast<Updatable*>(&b), static_cast<Updatable*>(&p),
                         static_cast<Updatable*>(&c), static_cast<Updatable*>(&q), static_cast<Updatable*>(&d)}) {
        updater.registerUpdatable(u);
    }
    log_.clear();
    updater.update(t0);
    // Every geometry pass of the tick before the first graphics pass, each in registration order.
    QCOMPARE(log_, (QStringList{"geometry:A", "geometry:C", "geometry:D", "graphics:A", "graphics:B", "graphics:D"}));

    log_.clear();
    updater.updateOnProjectionChanged(t0);
    // Item by item: its flags, its geometry, its graphics; the time lists are not refreshed.
    QCOMPARE(log_, (QStringList{"flags:P:1", "geometry:P", "graphics:P", "flags:Q:1", "geometry:Q", "graphics:Q"}));
}

void TestUpdater::answersAskedOnceOrAtEveryRefresh()
{
    Updater updater(SurfaceMode);
    RecordingUpdatable timed("T", 1, 1), onProjection("P", 0, 2);
    updater.registerUpdatable(&timed);
    updater.registerUpdatable(&onProjection);
    // At registration T answered 1 (geometry) and P answered 2 (graphics); both answers are now
    // swapped. The tick still runs T's geometry, from the answer kept at registration, while the
    // refresh asks P again and runs its geometry instead of its graphics.
    timed.setFlags(2);
    onProjection.setFlags(1);
    log_.clear();
    updater.update(t0);
    QCOMPARE(log_, QStringList{"geometry:T"});
    log_.clear();
    updater.updateOnProjectionChanged(t0);
    QCOMPARE(log_, (QStringList{"flags:P:0", "geometry:P"}));
}

void TestUpdater::unregister_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("registrations");
    QTest::addColumn<int>("unregistrations");
    QTest::addColumn<QStringList>("before");
    QTest::newRow("registered twice runs twice per pass")
        << 1 << 3 << 2 << 0
        << QStringList{"geometry:U", "geometry:U", "graphics:U", "graphics:U", "flags:V:0", "graphics:V"};
    QTest::newRow("one unregistration removes every occurrence")
        << 1 << 3 << 2 << 1 << QStringList{"flags:V:0", "graphics:V"};
    QTest::newRow("out of the projection-change list") << 0 << 3 << 2 << 1 << QStringList{"flags:V:0", "graphics:V"};
    QTest::newRow("unregistering twice is harmless") << 1 << 2 << 1 << 2 << QStringList{"flags:V:0", "graphics:V"};
}

void TestUpdater::unregister()
{
    QFETCH(int, trigger);
    QFETCH(int, flags);
    QFETCH(int, registrations);
    QFETCH(int, unregistrations);
    QFETCH(QStringList, before);

    Updater updater(SurfaceMode);
    // V stays registered in every row, on projection changes. Its two entries at the end of the
    // log show that removing U leaves the others in place.
    RecordingUpdatable u("U", trigger, flags), other("V", 0, 2);
    for (int i = 0; i < registrations; ++i) {
        updater.registerUpdatable(&u);
    }
    updater.registerUpdatable(&other);
    // With two registrations U is in the lists twice, and a single call must remove both
    // occurrences from both passes. In the last row the second call finds nothing left to remove
    // and must change nothing.
    for (int i = 0; i < unregistrations; ++i) {
        updater.unregisterUpdatable(&u);
    }
    log_.clear();
    if (trigger == 1) {
        updater.update(t0);
    }
    updater.updateOnProjectionChanged(t0);
    QStringList expected = before;
    if (trigger == 0 && unregistrations == 0) {
        expected.prepend("flags:U:0");
    }
    QCOMPARE(log_, expected);
}

void TestUpdater::changesDuringAPass_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("firstRun");
    QTest::addColumn<QStringList>("secondRun");
    // A and B are registered in that order, both trigger 1 with both passes, unless the row
    // says trigger 0 (then both are refreshed on projection changes).
    QTest::newRow("A's geometry pass unregisters B")
        << "geometry unregisters B" << QStringList{"geometry:A", "graphics:A"}
        << QStringList{"geometry:A", "graphics:A"};
    QTest::newRow("A's geometry pass deletes B")
        << "geometry deletes B" << QStringList{"geometry:A", "graphics:A"} << QStringList{"geometry:A", "graphics:A"};
    QTest::newRow("A's graphics pass unregisters B")
        << "graphics unregisters B" << QStringList{"geometry:A", "geometry:B", "graphics:A"}
        << QStringList{"geometry:A", "graphics:A"};
    QTest::newRow("A unregisters itself in its geometry pass")
        << "geometry unregisters A" << QStringList{"geometry:A", "geometry:B", "graphics:B"}
        << QStringList{"geometry:B", "graphics:B"};
    QTest::newRow("A's projection refresh unregisters B")
        << "projection unregisters B" << QStringList{"flags:A:0", "geometry:A", "graphics:A"}
        << QStringList{"flags:A:0", "geometry:A", "graphics:A"};
    // C has flags 2 and is registered while A's geometry pass runs, so it is already listed when
    // the graphics pass starts. A's hook registers it once more in the second run, hence two
    // graphics calls for C there: one for each registration.
    QTest::newRow("registered in a geometry pass joins from the graphics pass on")
        << "geometry registers C"
        << QStringList{"geometry:A", "trigger:C:0", "flags:C:0", "geometry:B", "graphics:A", "graphics:B", "graphics:C"}
        << QStringList{"geometry:A", "trigger:C:0", "flags:C:0",  "geometry:B",
                       "graphics:A", "graphics:B",  "graphics:C", "graphics:C"};
    // The geometry pass under way does not take up B's new registration, but the graphics pass,
    // which starts later, does. The hook repeats this in the second run, so B's geometry is
    // skipped again.
    QTest::newRow("unregistered and registered again in a geometry pass skips it, joins the graphics pass")
        << "geometry re-registers B"
        << QStringList{"geometry:A", "trigger:B:0", "flags:B:0", "graphics:A", "graphics:B"}
        << QStringList{"geometry:A", "trigger:B:0", "flags:B:0", "graphics:A", "graphics:B"};
}

void TestUpdater::changesDuringAPass()
{
    QFETCH(QString, change);
    QFETCH(QStringList, firstRun);
    QFETCH(QStringList, secondRun);

    const bool onProjection = change.startsWith("projection");
    Updater updater(SurfaceMode);
    auto a = std::make_unique<RecordingUpdatable>("A", onProjection ? 0 : 1, 3);
    auto b = std::make_unique<RecordingUpdatable>("B", onProjection ? 0 : 1, 3);
    RecordingUpdatable c("C", 1, 2);
    RecordingUpdatable* rawB = b.get();
    Updater* u = &updater;
    // The updater is declared before B and so outlives it: the hook finds it alive both when a
    // pass deletes B and when the test ends. It uses rawB because b.reset() empties b before it
    // deletes the object.
    b->onDestroy = [u, rawB]() { u->unregisterUpdatable(rawB); };
    std::function<void()> action;
    // Shared by three rows, which unregister B from a geometry pass, a graphics pass and a
    // projection refresh.
    if (change.endsWith("unregisters B")) {
        action = [u, rawB]() { u->unregisterUpdatable(rawB); };
    } else if (change == "geometry deletes B") {
        // B is destroyed in the middle of the pass that was about to reach it. Its destructor
        // unregisters it, and the updater must then go on without touching the freed object.
        action = [&b]() { b.reset(); };
    } else if (change == "geometry unregisters A") {
        RecordingUpdatable* rawA = a.get();
        action = [u, rawA]() { u->unregisterUpdatable(rawA); };
    } else if (change == "geometry registers C") {
        action = [u, &c]() { u->registerUpdatable(&c); };
    } else if (change == "geometry re-registers B") {
        action = [u, rawB]() {
            u->unregisterUpdatable(rawB);
            u->registerUpdatable(rawB);
        };
    }
    // The first word of the row chooses the hook. A refresh runs an item's geometry before its
    // graphics, so the projection row also acts from the geometry hook, before B's turn comes.
    if (change.startsWith("geometry") || onProjection) {
        a->onGeometry = action;
    } else {
        a->onGraphics = action;
    }
    updater.registerUpdatable(a.get());
    updater.registerUpdatable(b.get());
    log_.clear();

    // The first run shows what the change does to the pass under way, the second what it leaves
    // for the next one, with the same updater and the log cleared in between.
    for (const QStringList& expected : {firstRun, secondRun}) {
        if (onProjection) {
            // Once B is gone only A remains; its action is then harmless.
            updater.updateOnProjectionChanged(t0);
        } else {
            updater.update(t0);
        }
        QCOMPARE(log_, expected);
        log_.clear();
        // B is already gone, so the action has nothing left to do and the second run is a plain
        // tick of A.
        if (change == "geometry deletes B") {
            a->onGeometry = nullptr;
        }
    }
}

void TestUpdater::streamData_data()
{
    QTest::addColumn<QString>("dataId");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("warnings");
    // Registered in this order: values V1, V2 and updatables U1, U2 under "SAT1"; value W and
    // updatable X under "SAT2".
    QTest::newRow("every value fed, newest first, then every updatable notified, newest first")
        << "SAT1"
        << "1 2 3"
        << QStringList{"feed:V2:27000.50:27000.25:1 2 3", "feed:V1:27000.50:27000.25:1 2 3", "notify:U2", "notify:U1"}
        << QStringList();
    QTest::newRow("another identifier") << "SAT2"
                                        << "4 5 6" << QStringList{"feed:W:27000.50:27000.25:4 5 6", "notify:X"}
                                        << QStringList();
    QTest::newRow("unknown identifier does nothing and says nothing") << "SAT3"
                                                                      << "1 2 3" << QStringList() << QStringList();
    QTest::newRow("identifiers are exact") << "sat1"
                                           << "1 2 3" << QStringList() << QStringList();
    // V2 is the newest value and is fed first. Its exception ends the datum, so V1 is not fed and
    // neither U2 nor U1 is notified.
    QTest::newRow("a value that throws ends the datum, logged")
        << "SAT1"
        << "malformed" << QStringList{"feed:V2:27000.50:27000.25:malformed"} << QStringList{"Bad datum \"malformed\""};
}

void TestUpdater::streamData()
{
    QFETCH(QString, dataId);
    QFETCH(QString, data);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, warnings);

    Updater updater(SurfaceMode);
    Geometries geometries;
    // Flags 0 would keep these out of both passes, yet they are notified: stream notifications do
    // not depend on the flags. They never go through registerUpdatable(), so the log holds no
    // trigger or flags questions.
    RecordingUpdatable u1("U1", 1, 0), u2("U2", 1, 0), x("X", 1, 0);
    // The two identifiers, and values and updatables, are registered in mixed order. Under "SAT1"
    // that gives V1, U1, V2, U2, while the expected calls are V2, V1, U2, U1: values come first,
    // and each kind runs from the newest back.
    updater.registerStreamGeometry(geometries.streamedPosition("V1", "SAT1"));
    updater.registerStreamUpdatable("SAT1", &u1);
    updater.registerStreamGeometry(geometries.streamedPosition("W", "SAT2"));
    updater.registerStreamGeometry(geometries.streamedPosition("V2", "SAT1"));
    updater.registerStreamUpdatable("SAT2", &x);
    updater.registerStreamUpdatable("SAT1", &u2);

    MessageLog capture;
    // Through the meta-object, as the time loop's "DATA" signal reaches it.
    QVERIFY(QMetaObject::invokeMethod(&updater, "slotNewStreamData", Qt::DirectConnection, Q_ARG(MyTime, t0),
                                      Q_ARG(MyTime, MyTime(27000.25)), Q_ARG(QString, dataId), Q_ARG(QString, data)));
    // A direct connection runs the slot before invokeMethod() returns, so the log is complete here
    // without an event loop.
    QCOMPARE(log_, calls);
    QCOMPARE(capture.warnings(), warnings);
}

void TestUpdater::malformedDatumDoesNotStopTheNext()
{
    Updater updater(SurfaceMode);
    Geometries geometries;
    RecordingUpdatable u("U", 1, 0), notifiedFirst("N", 1, 0);
    updater.registerStreamGeometry(geometries.streamedPosition("V", "SAT1"));
    updater.registerStreamUpdatable("SAT1", &u);
    // Registered after U and therefore notified before it, so when its hook throws, U is not
    // reached for that datum.
    updater.registerStreamUpdatable("SAT1", &notifiedFirst);
    bool refuse = true;
    notifiedFirst.onStream = [&refuse]() {
        if (refuse) {
            throw MyException("cannot follow");
        }
    };

    MessageLog capture;
    // The first datum stops at V, so nobody is notified. The second and third reach V and N, whose
    // exception keeps them from U. Once N stops refusing, the fourth reaches V, N and U. That
    // makes three warnings, one for each datum cut short.
    updater.slotNewStreamData(t0, t0, "SAT1", "malformed");
    updater.slotNewStreamData(t0, t0, "SAT1", "7 8 9");
    updater.slotNewStreamData(t0, t0, "SAT1", "1 1 1");
    refuse = false;
    updater.slotNewStreamData(t0, t0, "SAT1", "2 2 2");
    QCOMPARE(log_, (QStringList{"feed:V:27000.50:27000.50:malformed", "feed:V:27000.50:27000.50:7 8 9", "notify:N",
                                "feed:V:27000.50:27000.50:1 1 1", "notify:N", "feed:V:27000.50:27000.50:2 2 2",
                                "notify:N", "notify:U"}));
    QCOMPARE(capture.warnings(), (QStringList{"Bad datum \"malformed\"", "cannot follow", "cannot follow"}));
}

void TestUpdater::streamGeometry_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("secondStreamed");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("throws");
    // The position is streamed on "P"; the orientation's values on "O" when streamed.
    QTest::newRow("quaternion") << 1 << false << QStringList{"feed:Q1", "feed:P"} << false;
    QTest::newRow("Euler angles") << 2 << false << QStringList{"feed:Q1", "feed:P"} << false;
    // Values are fed from the newest registration back, so Q2, Q1, P in the log means they were
    // registered as P, Q1, Q2.
    QTest::newRow("axis and angle: both values, first then second")
        << 4 << true << QStringList{"feed:Q2", "feed:Q1", "feed:P"} << false;
    QTest::newRow("axis and angle: a constant angle is skipped")
        << 4 << false << QStringList{"feed:Q1", "feed:P"} << false;
    QTest::newRow("direction") << 8 << false << QStringList{"feed:Q1", "feed:P"} << false;
    QTest::newRow("altitude-azimuth") << 16 << false << QStringList{"feed:Q1", "feed:P"} << false;
    // The position is registered before the orientation's kind is judged, so it stays registered,
    // and is still fed, after the exception.
    QTest::newRow("kind 0 throws, the position stays registered") << 0 << false << QStringList{"feed:P"} << true;
    QTest::newRow("kind 3 throws") << 3 << false << QStringList{"feed:P"} << true;
    QTest::newRow("kind 32 throws") << 32 << false << QStringList{"feed:P"} << true;
}

void TestUpdater::streamGeometry()
{
    QFETCH(int, kind);
    QFETCH(bool, secondStreamed);
    QFETCH(QStringList, calls);
    QFETCH(bool, throws);

    CommonGeometry geometry(nullptr);
    geometry.setPosition(new RecordingValue("P", "ID"));
    auto* orientation = new CommonOrientation(nullptr);
    orientation->setKind(kind);
    // The second value is streamed only where the row says so. Made constant, it must not be fed
    // even though it carries the same identifier.
    auto* second = new RecordingValue("Q2", "ID");
    if (!secondStreamed)
        second->setDataKind(CommonValue::CONSTANT);
    orientation->setValues(new RecordingValue("Q1", "ID"), second);
    geometry.setOrientation(orientation);

    Updater updater(SurfaceMode);
    bool thrown = false;
    try {
        updater.registerStreamGeometry(&geometry);
    } catch (const MyException& e) {
        thrown = true;
        QCOMPARE(e.getText(), QStringLiteral("Orientation type not implemented"));
    }
    QCOMPARE(thrown, throws);
    // Position and orientation values all carry the identifier "ID", so one datum reaches every
    // value that was registered and shows their order.
    updater.slotNewStreamData(t0, t0, "ID", "1 2 3");
    // Keeps the first two fields, so "feed:P:27000.50:27000.50:1 2 3" becomes "feed:P"; times and
    // data are checked by the other stream tests.
    for (QString& call : log_)
        call = call.section(QLatin1Char(':'), 0, 1);
    QCOMPARE(log_, calls);
}

void TestUpdater::timeProviderRelay()
{
    Updater updater(SurfaceMode);
    TimeProvider track, other;
    QSignalSpy requests(&updater, &Updater::sigSetVisualizationTime);
    // Of the three requests only 100 may come through: 200 comes from a provider that was never
    // connected, and 300 is sent after the disconnection.
    updater.connectTimeProvider(&track);
    emit track.sigSetVisualizationTime(MyTime(100.0));
    emit other.sigSetVisualizationTime(MyTime(200.0));
    updater.disconnectTimeProvider(&track);
    emit track.sigSetVisualizationTime(MyTime(300.0));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).value<MyTime>(), MyTime(100.0));
    QCOMPARE(QString::fromLatin1(track.metaObject()->className()), QStringLiteral("Orbiscan::Carto::TimeProvider"));
}

// What an entity computes for an instant may be kept while one update or refresh runs, and no
// longer: its number is the same throughout one, another for the next, and 0 between them.
void TestUpdater::passNumbers()
{
    Updater updater(SurfaceMode);
    // The number is asked of the class, not of an updater, so an entity can read it without
    // knowing which updater is calling it.
    QCOMPARE(Updater::passNumber(), quint64(0));
    RecordingUpdatable ticked(QStringLiteral("ticked"), 1, 3);
    RecordingUpdatable refreshed(QStringLiteral("refreshed"), 0, 3);
    QList<quint64> seen;
    auto note = [&seen]() { seen << Updater::passNumber(); };
    ticked.onGeometry = note;
    ticked.onGraphics = note;
    refreshed.onGeometry = note;
    refreshed.onGraphics = note;
    updater.registerUpdatable(&ticked);
    updater.registerUpdatable(&refreshed);

    // U and the refresh are told apart by trigger: the tick adds two numbers from ticked, geometry
    // then graphics, and the refresh below adds two from refreshed.
    updater.update(t0);
    QCOMPARE(seen.size(), 2);
    QVERIFY(seen.at(0) != 0);
    QCOMPARE(seen.at(1), seen.at(0));
    QCOMPARE(Updater::passNumber(), quint64(0));

    updater.updateOnProjectionChanged(t0);
    QCOMPARE(seen.size(), 4);
    // The number must differ from the previous pass as well as from 0; otherwise a result kept
    // from the tick would be taken as current in the refresh.
    QVERIFY(seen.at(2) != 0 && seen.at(2) != seen.at(0));
    QCOMPARE(seen.at(3), seen.at(2));

    // An update that a pass starts belongs to that pass.
    bool nested = false;
    // The flag stops the recursion after one level. Four numbers are noted: the outer geometry and
    // graphics, then the inner geometry and graphics, and the inner update must neither take a new
    // number nor reset the outer one.
    ticked.onGraphics = [&]() {
        note();
        if (!nested) {
            nested = true;
            updater.update(t0);
        }
    };
    seen.clear();
    updater.update(t0);
    QCOMPARE(seen.size(), 4);
    for (quint64 number : qAsConst(seen))
        QCOMPARE(number, seen.first());
    QCOMPARE(Updater::passNumber(), quint64(0));

    // A pass that throws ends too.
    ticked.onGraphics = []() { throw MyException(QStringLiteral("pass refused")); };
    // The exception must reach the caller, and the number must go back to 0 on the way out, or
    // results kept for the broken pass would still look current afterwards.
    QVERIFY_EXCEPTION_THROWN(updater.update(t0), MyException);
    QCOMPARE(Updater::passNumber(), quint64(0));
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_Updater.moc"
