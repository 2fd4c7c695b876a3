/*
 * Builds great-circle lines between two points given as latitude and longitude in degrees, and
 * checks the segments, the label and the rebuild after a projection change. Each test function,
 * and each data row, gets a fresh map projection and sphere, installed as process-wide current
 * objects that the lines are drawn with. The tests read positions in map units, where x is 1 +
 * longitude / 180 and the equator lies at y 0.5. Tests that need no rebuild pass a null updater;
 * the last two register lines with a real one and call it after turning the projection.
 */
#include "Graphics/OrthodromicLine.h"

#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/SphericalCoordSystem.h"

#include <MyTime.h>

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QQuaternion>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using Graphics::OrthodromicLine;

class tst_OrthodromicLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noArcNoSegment_data();
    void noArcNoSegment();
    void seamCrossingGivesSeparatePieces();
    void labelFollowsTheMiddleSegment_data();
    void labelFollowsTheMiddleSegment();
    void penAndStacking();
    void projectionChangeRebuilds();
    void destructorUnregisters();

private:
    // Owned here, while the current-projection and current-coordinate-system settings hold plain
    // pointers to these objects. They must therefore outlive each line's use of them.
    std::unique_ptr<Geometry::EquirectangularProjection> projection_;
    std::unique_ptr<Geometry::SphericalCoordSystem> coordSystem_;
};

// QtTest calls this before every test function and every data row, so an orientation set in one
// test cannot reach the next.
void tst_OrthodromicLine::init()
{
    projection_ = std::make_unique<Geometry::EquirectangularProjection>();
    coordSystem_ = std::make_unique<Geometry::SphericalCoordSystem>(6378.0, 0.0, false);
    Geometry::setCurrentProjection(projection_.get());
    Geometry::setCurrentCoordSystem(coordSystem_.get());
}

// Clears the global pointers while the objects still exist. They are destroyed only by the next
// init() or with the test object, so no pointer is left to a destroyed one.
void tst_OrthodromicLine::cleanup()
{
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void tst_OrthodromicLine::noArcNoSegment_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    // Cases where no single great circle is defined: equal points give no direction, and antipodes
    // are joined by infinitely many. The antipode of latitude 30, longitude 40 is latitude -30,
    // longitude 40 - 180 = -140.
    QTest::newRow("equal ends") << QPointF(10, 20) << QPointF(10, 20);
    QTest::newRow("opposite ends on the equator") << QPointF(0, 0) << QPointF(0, 180);
    QTest::newRow("opposite ends off the equator") << QPointF(30, 40) << QPointF(-30, -140);
}

void tst_OrthodromicLine::noArcNoSegment()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    OrthodromicLine line(QStringLiteral("0 km"), start, end, nullptr);
    // The label has no middle segment to sit on here, so it must be missing too, and the group
    // must be left without children.
    QVERIFY(line.getSegments().isEmpty());
    QVERIFY(line.getLabelItem() == nullptr);
    QVERIFY(line.childItems().isEmpty());
}

void tst_OrthodromicLine::seamCrossingGivesSeparatePieces()
{
    // 20 degrees east of the seam, then 10 beyond it: the middle lies on the eastern part.
    OrthodromicLine line(QStringLiteral("3339 km"), QPointF(0, 160), QPointF(0, -170), nullptr);
    const auto& segments = line.getSegments();
    QVERIFY(segments.size() > 2);
    // Both flags are needed: a line that stopped at one edge would still pass the width check in
    // the loop.
    bool reachesRightEdge = false;
    bool leavesLeftEdge = false;
    for (const QGraphicsLineItem* segment : segments) {
        const QLineF l = segment->line();
        // A segment joining the two sides of the seam would be nearly as wide as the map, so half
        // the width tells it from an ordinary short step.
        QVERIFY2(std::abs(l.dx()) < projection_->getWidth() / 2.0, "a segment runs across the map");
        reachesRightEdge = reachesRightEdge || qFuzzyCompare(l.p2().x(), 2.0);
        // The left edge is x 0, where a relative comparison such as qFuzzyCompare is of no use,
        // hence the test against null.
        leavesLeftEdge = leavesLeftEdge || qFuzzyIsNull(l.p1().x());
    }
    QVERIFY(reachesRightEdge);
    QVERIFY(leavesLeftEdge);
    QVERIFY(line.getLabelItem() != nullptr);
    // The route covers longitudes 160 to 190, so its middle is 175, at x 1 + 175 / 180 = 1.97. The
    // part beyond the seam ends at longitude -170, x 0.06.
    QVERIFY2(line.getLabelItem()->pos().x() > 1.5, "the label is not on the longer, eastern part");
}

void tst_OrthodromicLine::labelFollowsTheMiddleSegment_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("angle");
    // Scene y grows downwards, so north is -90. Directions pointing left are turned by 180 to keep
    // the text upright: from longitude 1 to latitude 1, both dx and dy are negative, which is
    // -135, and -135 + 180 = 45. Exactly vertical lines keep their sign.
    QTest::newRow("eastwards reads as drawn") << QPointF(0, 0) << QPointF(0, 20) << 0.0;
    QTest::newRow("westwards is folded by 180") << QPointF(0, 20) << QPointF(0, 0) << 0.0;
    QTest::newRow("northwards stays at -90") << QPointF(0, 0) << QPointF(20, 0) << -90.0;
    QTest::newRow("southwards stays at 90") << QPointF(20, 0) << QPointF(0, 0) << 90.0;
    QTest::newRow("north-west is folded to the south-east") << QPointF(0, 1) << QPointF(1, 0) << 45.0;
}

void tst_OrthodromicLine::labelFollowsTheMiddleSegment()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(double, angle);
    OrthodromicLine line(QStringLiteral("2226 km"), start, end, nullptr);
    QGraphicsTextItem* label = line.getLabelItem();
    QVERIFY(label != nullptr);
    QCOMPARE(label->toPlainText(), QStringLiteral("2226 km"));
    QCOMPARE(label->parentItem(), static_cast<QGraphicsItem*>(&line));
    QVERIFY(label->flags() & QGraphicsItem::ItemIgnoresTransformations);
    QCOMPARE(label->font().pointSize(), 10);
    QCOMPARE(label->defaultTextColor(), QColor(255, 100, 100));
    // The half degree leaves room for the bend of a great circle on the flat map and for the
    // segment the label happens to take.
    QVERIFY2(std::abs(label->rotation() - angle) < 0.5, qPrintable(QString::number(label->rotation())));

    // On the first segment whose end passes half the drawn length, at its middle.
    const auto& segments = line.getSegments();
    double total = 0.0;
    for (const QGraphicsLineItem* segment : segments)
        total += segment->line().length();
    double running = 0.0;
    // Only a fallback: with a positive total the running length passes the half at the last
    // segment at the latest.
    const QGraphicsLineItem* middle = segments.last();
    for (const QGraphicsLineItem* segment : segments) {
        running += segment->line().length();
        // Strictly greater, so a segment that ends exactly at the half is passed over and the next
        // one is taken. The label's place depends on this choice.
        if (running > total / 2.0) {
            middle = segment;
            break;
        }
    }
    QCOMPARE(label->pos(), middle->line().center());
}

void tst_OrthodromicLine::penAndStacking()
{
    // Longitudes -10 to 30 stay clear of the seam, so the line is one piece and the join check
    // below may run over the whole list.
    OrthodromicLine line(QStringLiteral("x"), QPointF(-10, -10), QPointF(10, 30), nullptr);
    QVERIFY(!line.getSegments().isEmpty());
    for (const QGraphicsLineItem* segment : line.getSegments()) {
        QCOMPARE(segment->parentItem(), static_cast<QGraphicsItem*>(&line));
        QCOMPARE(segment->pen().color(), QColor(255, 100, 100));
        // Width 0 is Qt's cosmetic hairline, one pixel wide at any zoom.
        QCOMPARE(segment->pen().widthF(), 0.0);
        QCOMPARE(segment->pen().style(), Qt::DashLine);
        QCOMPARE(segment->zValue(), 116.0);
    }
    // Consecutive segments of one piece join.
    for (int i = 1; i < line.getSegments().size(); ++i)
        QCOMPARE(line.getSegments()[i]->line().p1(), line.getSegments()[i - 1]->line().p2());
}

void tst_OrthodromicLine::projectionChangeRebuilds()
{
    Carto::Updater updater(Carto::SurfaceMode);
    QGraphicsScene scene;
    // Made on the heap because the scene takes ownership in addItem().
    auto* line = new OrthodromicLine(QStringLiteral("x"), QPointF(0, 0), QPointF(0, 20), &updater);
    scene.addItem(line);
    QCOMPARE(line->getUpdateTrigger(Carto::SurfaceMode), Carto::ProjectionChangeTrigger);
    QCOMPARE(line->getUpdateFlags(Carto::ZenithMode), 2);
    // Copied by value, since the update replaces the segment items and a pointer to one would
    // dangle.
    const QPointF before = line->getSegments().first()->line().p1();
    QCOMPARE(before, QPointF(1.0, 0.5));

    // Turning by 30 degrees about the polar axis shifts longitude 0 to x 1 + 30 / 180 = 1.1667.
    // The line changes only when the updater is told.
    projection_->setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, 30));
    updater.updateOnProjectionChanged(MyTime());
    const QPointF after = line->getSegments().first()->line().p1();
    QVERIFY2(std::abs(after.x() - (1.0 + 30.0 / 180.0)) < 1e-5, qPrintable(QString::number(after.x())));
    QVERIFY(line->getLabelItem() != nullptr);
    QVERIFY(line->getLabelItem()->pos().x() > after.x());
    // The old pieces are gone, the new ones are the group's only children.
    QCOMPARE(line->childItems().size(), line->getSegments().size() + 1);
    // Deleted while the scene and the updater still exist, as the item leaves both.
    delete line;
}

void tst_OrthodromicLine::destructorUnregisters()
{
    Carto::Updater updater(Carto::SurfaceMode);
    auto* gone = new OrthodromicLine(QStringLiteral("a"), QPointF(0, 0), QPointF(0, 20), &updater);
    // Declared after the updater, so it is destroyed first. It also proves that the update still
    // reaches the remaining line: its start moves to x 1 - 40 / 180 = 0.7778.
    OrthodromicLine kept(QStringLiteral("b"), QPointF(0, 0), QPointF(10, 0), &updater);
    delete gone;
    projection_->setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, -40));
    // Would reach the deleted line if it were still registered.
    updater.updateOnProjectionChanged(MyTime());
    QVERIFY(std::abs(kept.getSegments().first()->line().p1().x() - (1.0 - 40.0 / 180.0)) < 1e-5);
}

QTEST_MAIN(tst_OrthodromicLine)
#include "tst_OrthodromicLine.moc"
