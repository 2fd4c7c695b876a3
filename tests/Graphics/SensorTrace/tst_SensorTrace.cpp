/*
 * Checks how a SensorTrace stores, replaces, merges and frees footprints as its mode, its trace
 * duration and the main window's signals change. Properties come from traceProp, feed sends a row
 * of half-overlapping footprints, and footprintsOf captures the live items as QPointers, so a test
 * can later tell whether an item was deleted. Mode 0 gives a coverage delegate that keeps
 * footprints, while mode 1 gives a cutting delegate that leaves only the newest footprint item
 * alive. The window tests share the global mainWindowInstance, which cleanup resets after each
 * test.
 */
#include "Graphics/SensorTrace/SensorTrace.h"

#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/SensorTrace/PolygonItem.h"
#include "Graphics/SensorTrace/SensorTraceCoverageItemDelegate.h"
#include "Graphics/SensorTrace/SensorTraceCuttingAll.h"
#include "Graphics/SensorTrace/SensorTraceItemOffscreenDelegate.h"
#include "Graphics/SensorTrace/SensorTracePolygonDelegate.h"
#include "Graphics/SensorTrace/SwathBuilder.h"

#include <CommonSensorProp.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QGraphicsScene>
#include <QPointer>
#include <QVector2D>
#include <QtTest>

#include <memory>

using Orbiscan::Graphics::PolygonItem;
using Orbiscan::Graphics::SensorTrace;
using Orbiscan::Graphics::SensorTraceCoverageItemDelegate;
using Orbiscan::Graphics::SensorTraceCuttingAll;

namespace {

// Test times are minute offsets from this instant. The colour in traceProp is also set from here,
// so a footprint at minute -1 has no colour while one at minute 0 is red.
const MyTime start = MyTime::fromJD1950(27000.0);

MyTime at(double minutes)
{
    return start + MyDuration(minutes, MyDuration::MINUTE);
}

// Tests hold the result in a variable declared before their traces, so the properties are
// destroyed after the traces built from them.
std::unique_ptr<CommonSensorProp> traceProp(double durationMinutes, int opacity = 50)
{
    auto prop = std::make_unique<CommonSensorProp>(nullptr);
    prop->setTraceDuration(MyDuration(durationMinutes, MyDuration::MINUTE));
    prop->setTraceOpacity(opacity);
    prop->setTraceColorFrom(start, Qt::red);
    return prop;
}

// Footprints that each add half their area: a coverage trace keeps every one.
void feed(SensorTrace& trace, int count, double firstMinute = 0)
{
    // Left sides run 0.1, 0.15, 0.2 and so on with a width of 0.1. Neighbours overlap by half,
    // while footprint 2 (0.2 to 0.3) only touches the edge of footprint 0 (0.1 to 0.2), which is
    // what lets a coverage trace merge the ones before it.
    for (int i = 0; i < count; ++i)
        trace.addFootprint(QPolygonF(QRectF(0.1 + 0.05 * i, 0.4, 0.1, 0.2)), at(firstMinute + i), QVector2D(1, 0));
}

// The QPointers turn null when an item is deleted, so the list stays usable after the trace has
// dropped items or is itself gone. The static_cast relies on the offscreen delegate having
// PolygonItem children only.
QList<QPointer<PolygonItem>> footprintsOf(const SensorTrace& trace)
{
    QList<QPointer<PolygonItem>> items;
    for (QGraphicsItem* child : trace.getOffscreenDelegate()->childItems())
        items.append(static_cast<PolygonItem*>(child));
    return items;
}

} // namespace

//! Stands in for the main window: the two signals the traces follow.
class WindowStandIn : public QObject
{
    Q_OBJECT

signals:
    void sigClearTrace();
    // False clears the traces and stops a coverage trace from keeping footprints; true lets it
    // keep them again.
    void sigReverseTime(bool forward);
};

class tst_SensorTrace : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void construction();
    void opacityIsClamped_data();
    void opacityIsClamped();
    void zeroDurationShowsTheNewestOnly();
    void invalidColourGivesAnEmptyFootprint();
    void footprintNotKeptIsReplacedByTheNext();
    void setModeOneDropsKeptFootprints();
    void windowSignalsClearEveryTrace();
    void destroyingATraceIsClean_data();
    void destroyingATraceIsClean();
};

// Runs after each test function, even one that a failed check left early. The window is a local
// variable of its test, so the global pointer would otherwise dangle for the traces of later
// tests.
void tst_SensorTrace::cleanup()
{
    Orbiscan::mainWindowInstance = nullptr;
}

void tst_SensorTrace::construction()
{
    auto prop = traceProp(90);
    SensorTrace trace(0, prop.get());
    QCOMPARE(trace.zValue(), 107.0);
    QVERIFY(trace.flags() & QGraphicsItem::ItemUsesExtendedStyleOption);
    QCOMPARE(trace.boundingRect(), QRectF());
    QCOMPARE(trace.getMode(), 0);
    QVERIFY(dynamic_cast<SensorTraceCoverageItemDelegate*>(trace.getPaintingDelegate()));
    QVERIFY(trace.getOffscreenDelegate());
    QCOMPARE(trace.getOffscreenDelegate()->parentItem(), &trace);
    QCOMPARE(trace.getPaintingDelegate()->parentItem(), &trace);
    SensorTrace cutting(1, prop.get());
    QCOMPARE(cutting.getMode(), 1);
    QVERIFY(dynamic_cast<SensorTraceCuttingAll*>(cutting.getPaintingDelegate()));
    // A mode other than 0 and 1 falls back to the coverage delegate.
    SensorTrace other(7, prop.get());
    QVERIFY(dynamic_cast<SensorTraceCoverageItemDelegate*>(other.getPaintingDelegate()));
}

void tst_SensorTrace::opacityIsClamped_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("expected");
    QTest::newRow("inside") << 40 << 40;
    QTest::newRow("above 100") << 150 << 100;
    QTest::newRow("below 0") << -5 << 0;
}

void tst_SensorTrace::opacityIsClamped()
{
    QFETCH(int, opacity);
    QFETCH(int, expected);
    auto prop = traceProp(90, opacity);
    // Both delegates must receive the clamped value: 150 becomes 100 and -5 becomes 0.
    SensorTrace trace(1, prop.get());
    QCOMPARE(trace.getOffscreenDelegate()->getOpacity(), expected);
    QCOMPARE(trace.getPaintingDelegate()->getOpacity(), expected);
}

void tst_SensorTrace::zeroDurationShowsTheNewestOnly()
{
    auto prop = traceProp(0);
    SensorTrace trace(0, prop.get());
    // With no duration there is nothing to accumulate, so no painting delegate exists and the
    // trace holds just its current footprint.
    QVERIFY(!trace.getPaintingDelegate());
    feed(trace, 3);
    const auto items = footprintsOf(trace);
    QCOMPARE(items.size(), 1);
    // The third footprint, index 2, has its left side at 0.1 + 0.05 * 2 = 0.2.
    QCOMPARE(items.first()->getPolygon().boundingRect(), QRectF(0.2, 0.4, 0.1, 0.2));
    trace.clearTrace();
    // Changing the mode must not create a painting delegate while the duration is zero.
    trace.setMode(1);
    QVERIFY(!trace.getPaintingDelegate());
    feed(trace, 1);
    QCOMPARE(footprintsOf(trace).size(), 1);
}

void tst_SensorTrace::invalidColourGivesAnEmptyFootprint()
{
    auto prop = traceProp(90);
    SensorTrace trace(0, prop.get());
    // One minute before the first colour starts, so the lookup gives an invalid colour and the
    // polygon is emptied.
    trace.addFootprint(QPolygonF(QRectF(0.1, 0.4, 0.1, 0.2)), at(-1), QVector2D());
    const auto items = footprintsOf(trace);
    QCOMPARE(items.size(), 1);
    QVERIFY(items.first()->getPolygon().isEmpty());
    QVERIFY(!items.first()->getColor().isValid());
    // Shown (as nothing) until the next footprint, not kept.
    QCOMPARE(trace.getDroppableItem(), items.first().data());
    feed(trace, 1);
    QVERIFY(!items.first());
}

void tst_SensorTrace::footprintNotKeptIsReplacedByTheNext()
{
    auto prop = traceProp(90);
    SensorTrace trace(1, prop.get());
    feed(trace, 1);
    const auto first = footprintsOf(trace);
    // The cutting delegate does not take the item over, so the trace deletes it when the footprint
    // of minute 1 arrives.
    feed(trace, 1, 1);
    QVERIFY(!first.first());
    QCOMPARE(footprintsOf(trace).size(), 1);
}

void tst_SensorTrace::setModeOneDropsKeptFootprints()
{
    auto prop = traceProp(90);
    SensorTrace trace(0, prop.get());
    feed(trace, 4);
    // The first two merged into one once the fourth came, clear of the first.
    const auto kept = footprintsOf(trace);
    QCOMPARE(kept.size(), 3);
    // The mode change deletes merged and pending items alike, which the null QPointers below
    // confirm.
    trace.setMode(1);
    QCOMPARE(trace.getMode(), 1);
    for (const auto& item : kept)
        QVERIFY(!item);
    feed(trace, 2, 10);
    QCOMPARE(footprintsOf(trace).size(), 1);
}

void tst_SensorTrace::windowSignalsClearEveryTrace()
{
    WindowStandIn window;
    // Set before the traces are constructed. The window is declared first, so it also outlives
    // them.
    Orbiscan::mainWindowInstance = &window;
    auto prop = traceProp(90);
    SensorTrace coverage(0, prop.get());
    SensorTrace cutting(1, prop.get());
    feed(coverage, 4);
    feed(cutting, 4);
    // This pointer is reused after each clear, since clearing empties the delegate without
    // replacing it. The current section is fetched anew every time instead, because a clear may
    // leave a different one.
    auto* sections = static_cast<SensorTraceCuttingAll*>(cutting.getPaintingDelegate());
    QVERIFY(!sections->getCurrentSection()->getCurrentBuilder()->polygon().isEmpty());

    emit window.sigClearTrace();
    QCOMPARE(footprintsOf(coverage).size(), 0);
    QVERIFY(sections->getCurrentSection()->getCurrentBuilder()->polygon().isEmpty());

    // Time running backwards clears, and a coverage trace keeps nothing until it runs forwards.
    feed(coverage, 2, 10);
    feed(cutting, 2, 10);
    emit window.sigReverseTime(false);
    QCOMPARE(footprintsOf(coverage).size(), 0);
    QVERIFY(sections->getCurrentSection()->getCurrentBuilder()->polygon().isEmpty());
    // While time runs backwards each footprint replaces the one before it, so three leave one.
    feed(coverage, 3, 20);
    QCOMPARE(footprintsOf(coverage).size(), 1);
    emit window.sigReverseTime(true);
    // The third footprint only touches the first, so the first two merge: one merged item and one
    // pending make two. The item left from minute 22 is gone by then.
    feed(coverage, 3, 30);
    QCOMPARE(footprintsOf(coverage).size(), 2); // the first two merged

    // A trace made after the mode change follows the window too.
    coverage.setMode(0);
    feed(coverage, 3, 40);
    emit window.sigClearTrace();
    QCOMPARE(footprintsOf(coverage).size(), 0);
}

void tst_SensorTrace::destroyingATraceIsClean_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("duration");
    QTest::addColumn<bool>("inScene");
    QTest::newRow("coverage") << 0 << 90.0 << false;
    QTest::newRow("coverage in a scene") << 0 << 90.0 << true;
    QTest::newRow("cutting all") << 1 << 90.0 << false;
    QTest::newRow("cutting all in a scene") << 1 << 90.0 << true;
    // Covers a trace without a painting delegate, where the one item belongs to the trace alone.
    QTest::newRow("no trace duration") << 0 << 0.0 << true;
}

// Each footprint is freed once whichever delegate owns it (checked under AddressSanitizer too).
void tst_SensorTrace::destroyingATraceIsClean()
{
    QFETCH(int, mode);
    QFETCH(double, duration);
    QFETCH(bool, inScene);
    auto prop = traceProp(duration);
    QGraphicsScene scene(0, 0, 2, 1);
    auto* trace = new SensorTrace(mode, prop.get());
    if (inScene)
        scene.addItem(trace);
    // In coverage mode six footprints leave merged and pending items together, so both kinds go
    // through destruction.
    feed(*trace, 6);
    const auto items = footprintsOf(*trace);
    QVERIFY(!items.isEmpty());
    // The QGraphicsItem destructor takes the trace out of its scene, so the scene does not delete
    // it a second time.
    delete trace;
    for (const auto& item : items)
        QVERIFY(!item);
}

QTEST_MAIN(tst_SensorTrace)
#include "tst_SensorTrace.moc"
