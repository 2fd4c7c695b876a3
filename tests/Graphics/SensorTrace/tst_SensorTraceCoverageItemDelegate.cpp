/*
 * Drives the coverage delegate with unit squares shifted along x and checks which footprints it
 * keeps, when a run of them merges into one item, and when they expire. Each Step becomes a
 * PolygonItem in Fixture::add, which logs the delegate's answer as one letter, so a whole sequence
 * can be compared with a short string such as "kkd". The data rows then compare the counts of
 * pending and merged entries. Results depend on two global percentage thresholds, which init sets
 * again before each test.
 */
#include "Graphics/SensorTrace/SensorTraceCoverageItemDelegate.h"

#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/SensorTrace/PolygonItem.h"

#include <MathTools.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QGraphicsRectItem>
#include <QPointer>
#include <QVector2D>
#include <QtTest>

#include <cmath>
#include <memory>

using Orbiscan::Graphics::PolygonItem;
using Orbiscan::Graphics::SensorTraceCoverageItemDelegate;

namespace {

// Empty has no points at all, whereas Line has two points and zero area. The delegate treats them
// differently: an empty footprint is refused, a line is kept.
enum Shape { Square, Empty, Line };

struct Step
{
    double shift;   // x of a unit square's left side
    double minutes; // after the start
    QColor colour = Qt::red;
    Shape shape = Square;
};

using Steps = QVector<Step>;

const MyTime start = MyTime::fromJD1950(27000.0);

MyTime at(double minutes)
{
    return start + MyDuration(minutes, MyDuration::MINUTE);
}

QPolygonF shapeOf(const Step& step)
{
    switch (step.shape) {
    case Empty:
        return QPolygonF();
    case Line:
        return QPolygonF(QVector<QPointF>{{step.shift, 0}, {step.shift + 1, 0}});
    case Square:
        break;
    }
    return QPolygonF(QRectF(step.shift, 0, 1, 1));
}

// The delegate with its trace and the footprint items' parent, fed one step at a time.
struct Fixture
{
    // Members are destroyed in reverse order, so the delegate goes before the two rectangle items
    // it works with.
    QGraphicsRectItem trace;
    QGraphicsRectItem footprints;
    std::unique_ptr<SensorTraceCoverageItemDelegate> delegate;
    // One entry per step, in order; an entry turns null once its item has been deleted.
    QList<QPointer<PolygonItem>> items;
    QString results;

    explicit Fixture(double durationMinutes)
        : delegate(new SensorTraceCoverageItemDelegate(&trace, 50, MyDuration(durationMinutes, MyDuration::MINUTE)))
    {
    }

    // A footprint the delegate declines stays a child of footprints here, so a 'd' in the results
    // does not mean that its QPointer is null.
    bool add(const Step& step)
    {
        auto* item = new PolygonItem(shapeOf(step), &footprints);
        item->setColor(step.colour);
        items.append(item);
        const bool mayDrop = delegate->addFootprint(item, at(step.minutes), QVector2D());
        results += mayDrop ? QLatin1Char('d') : QLatin1Char('k');
        return mayDrop;
    }
};

} // namespace

Q_DECLARE_METATYPE(Steps)

class tst_SensorTraceCoverageItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void uncoveredFraction_data();
    void uncoveredFraction();
    void keepingAndMerging_data();
    void keepingAndMerging();
    void mergingReshapesTheKeeperAndDeletesTheRun();
    void notEnabledKeepsNothing();
    void clearingAndDestroyingDeleteTheKeptItems();
};

void tst_SensorTraceCoverageItemDelegate::init()
{
    // Percentages. A footprint needs about 5 % new ground to be kept, and a run merges once the
    // newest footprint leaves about 90 % of the run's first one uncovered. The rows below are
    // chosen on either side of these limits.
    Orbiscan::sensorCoverageSignificantThreshold = 5;
    Orbiscan::sensorCoverageMergingThreshold = 90;
}

void tst_SensorTraceCoverageItemDelegate::uncoveredFraction_data()
{
    QTest::addColumn<QPolygonF>("a");
    QTest::addColumn<QPolygonF>("b");
    QTest::addColumn<double>("expected");

    const QPolygonF unit(QRectF(0, 0, 1, 1));
    QTest::newRow("no overlap") << unit << QPolygonF(QRectF(2, 0, 1, 1)) << 1.0;
    // The fraction is relative to the first polygon, so the order matters: swapped, the 3 x 3
    // square would have 8/9 of its area left.
    QTest::newRow("covered") << unit << QPolygonF(QRectF(-1, -1, 3, 3)) << 0.0;
    // The second square covers x from 0.25 to 1, leaving the strip from 0 to 0.25.
    QTest::newRow("a quarter left") << unit << QPolygonF(QRectF(0.25, 0, 1, 1)) << 0.25;
}

void tst_SensorTraceCoverageItemDelegate::uncoveredFraction()
{
    QFETCH(QPolygonF, a);
    QFETCH(QPolygonF, b);
    QFETCH(double, expected);
    QVERIFY(std::abs(SensorTraceCoverageItemDelegate::uncoveredFraction(a, b) - expected) < 1e-9);
}

void tst_SensorTraceCoverageItemDelegate::keepingAndMerging_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("results"); // k kept, d the trace may drop it
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("merged");

    QTest::newRow("4 % new ground: shown until the next") << 90.0 << Steps{{0, 0}, {0.04, 1}} << "kd" << 1 << 0;
    QTest::newRow("6 % new ground: kept") << 90.0 << Steps{{0, 0}, {0.06, 1}} << "kk" << 2 << 0;
    // The blue square still overlaps the first by 45 %, so it is the colour alone that closes the
    // red run.
    QTest::newRow("colour change: kept, and the run of the old colour merged")
        << 90.0 << Steps{{0, 0}, {0.5, 1}, {0.55, 2, Qt::blue}} << "kkk" << 1 << 1;
    QTest::newRow("50 % overlap: not merged") << 90.0 << Steps{{0, 0}, {0.5, 1}} << "kk" << 2 << 0;
    // The squares at 0 and 0.95 share 0.05, so 95 % of the first is uncovered and the first two
    // merge. The newest stays out of the merge as the one pending entry.
    QTest::newRow("newest overlaps the first by less than 10 %: merged")
        << 90.0 << Steps{{0, 0}, {0.5, 1}, {0.95, 2}} << "kkk" << 1 << 1;
    // Here they share 0.15, leaving 85 % uncovered, which is below the limit of 90.
    QTest::newRow("newest overlaps the first by more than 10 %: not merged")
        << 90.0 << Steps{{0, 0}, {0.5, 1}, {0.85, 2}} << "kkk" << 3 << 0;
    // Overlap plays no part here: each new footprint turns the one before it into a merged entry,
    // so four steps give three merged and one pending.
    QTest::newRow("shorter than 15 minutes: every second pending entry merges")
        << 10.0 << Steps{{0, 0}, {0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}} << "kkkk" << 1 << 3;
    QTest::newRow("older than the last pending: shown once, not kept")
        << 90.0 << Steps{{0, 5}, {0.5, 4}} << "kd" << 1 << 0;
    // The run's newest member is from minute 1, so it is 89.5 minutes old at 90.5 and stays,
    // although its first member is already 90.5 minutes old.
    QTest::newRow("merged run stays while its newest member is within the duration")
        << 90.0 << Steps{{0, 0}, {0.5, 1}, {0.95, 2}, {1.5, 90.5}} << "kkkk" << 2 << 1;
    // The run is now 90.5 minutes old and goes, while the pending entry of minute 2 is 89.5
    // minutes old and stays.
    QTest::newRow("merged run expires with its newest member")
        << 90.0 << Steps{{0, 0}, {0.5, 1}, {0.95, 2}, {1.5, 91.5}} << "kkkk" << 2 << 0;
    QTest::newRow("pending entries expire too") << 90.0 << Steps{{0, 0}, {0.5, 95}} << "kk" << 1 << 0;
    QTest::newRow("empty footprint: never kept")
        << 90.0 << Steps{{0, 0}, {0, 1, Qt::red, Empty}, {0, 2, Qt::red, Empty}} << "kdd" << 1 << 0;
    QTest::newRow("empty footprint first: never kept") << 90.0 << Steps{{0, 0, Qt::red, Empty}} << "d" << 0 << 0;
    QTest::newRow("zero area but not empty: kept, merges by colour only")
        << 90.0 << Steps{{0, 0, Qt::red, Line}, {0.01, 1, Qt::red, Line}} << "kk" << 2 << 0;
}

void tst_SensorTraceCoverageItemDelegate::keepingAndMerging()
{
    QFETCH(double, duration);
    QFETCH(Steps, steps);
    QFETCH(QString, results);
    QFETCH(int, pending);
    QFETCH(int, merged);
    Fixture f(duration);
    for (const Step& step : steps) {
        f.add(step);
        // Checked after every step, since the count at the end would not show a pending list that
        // had grown in between.
        if (duration < 15.0)
            QVERIFY(f.delegate->pendingCount() <= 1);
    }
    QCOMPARE(f.results, results);
    QCOMPARE(f.delegate->pendingCount(), pending);
    QCOMPARE(f.delegate->mergedCount(), merged);
}

void tst_SensorTraceCoverageItemDelegate::mergingReshapesTheKeeperAndDeletesTheRun()
{
    Fixture f(90.0);
    f.add({0, 0});
    f.add({0.5, 1});
    f.add({0.95, 2});
    // The run consists of items 0 and 1. The later one survives as the keeper with the run's
    // shape, and the earlier one is deleted.
    QVERIFY(!f.items[0]);
    QVERIFY(f.items[1]);
    QVERIFY(f.items[2]);
    // The merged keeper is listed before the pending item.
    QCOMPARE(f.delegate->keptItems(), (QList<PolygonItem*>{f.items[1], f.items[2]}));
    // The keeper holds the run's union: [0, 1.5] x [0, 1].
    QVERIFY(std::abs(polygonArea(f.items[1]->getPolygon()) - 1.5) < 1e-9);
    QCOMPARE(f.items[1]->itemRect(), QRectF(0, 0, 1.5, 1));
}

void tst_SensorTraceCoverageItemDelegate::notEnabledKeepsNothing()
{
    Fixture f(90.0);
    f.add({0, 0});
    // Disabling also deletes what was kept so far, and does not wait for the next footprint.
    f.delegate->slotEnableTrace(false);
    QVERIFY(!f.items[0]);
    f.add({0.5, 1});
    QCOMPARE(f.results, QStringLiteral("kd"));
    QCOMPARE(f.delegate->pendingCount(), 0);
    f.delegate->slotEnableTrace(true);
    f.add({1, 2});
    QCOMPARE(f.results, QStringLiteral("kdk"));
}

void tst_SensorTraceCoverageItemDelegate::clearingAndDestroyingDeleteTheKeptItems()
{
    Fixture f(90.0);
    f.add({0, 0});
    f.add({0.5, 1});
    f.add({0.95, 2});
    f.delegate->slotClearTrace();
    QCOMPARE(f.delegate->pendingCount(), 0);
    QCOMPARE(f.delegate->mergedCount(), 0);
    // Item 0 already went in the merge; the clear has to delete the keeper and the pending item.
    for (const auto& item : f.items)
        QVERIFY(!item);

    f.add({0, 3});
    f.add({0.5, 4});
    // The footprints' parent is still alive here, so null pointers prove that the delegate deleted
    // the items and not their parent.
    f.delegate.reset();
    QVERIFY(!f.items[3]);
    QVERIFY(!f.items[4]);
}

QTEST_MAIN(tst_SensorTraceCoverageItemDelegate)
#include "tst_SensorTraceCoverageItemDelegate.moc"
