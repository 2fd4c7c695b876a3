/*
 * Tests the search for the nearest points between a scene position and polygons or graphics items,
 * and between two items. The functions take no projection or coordinate system as arguments, so
 * init() sets an equirectangular map and a sphere as the current ones and cleanup() takes them
 * away again. Inputs and results are scene points, while the distance is measured on the body.
 * Where there is no answer the functions return false and leave the output points alone, which the
 * tests check with (-7, -7), a point off the map.
 */
#include "Geometry/ClosestPoint.h"

#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/IconItem.h"
#include "Graphics/PathItem.h"
#include "Graphics/SurfaceItem.h"
#include "Graphics/TextItem.h"

#include <QGraphicsEllipseItem>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Orbiscan;

using Polygons = QList<QPolygonF>;
// Qt Test keeps column values in QVariant, which needs the type declared before addColumn() and
// QFETCH can use it.
Q_DECLARE_METATYPE(Polygons)

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// On the 2 x 1 equirectangular map, scene (1, 0.5) is latitude 0, longitude 0; near the equator
// scene nearness and nearness on the body agree.
const QPolygonF square({QPointF(0.9, 0.45), QPointF(1.1, 0.45), QPointF(1.1, 0.55), QPointF(0.9, 0.55)});

enum class Kind { Icon, Path, Surface, Text, Ellipse };

// Builds an item that belongs to no scene, so the returned pointer is its only owner. Path and
// surface take only the polygons; the other kinds take only the position. The ellipse stands for
// an item type the search does not handle.
std::unique_ptr<QGraphicsItem> makeItem(Kind kind, const Polygons& polygons, const QPointF& position)
{
    switch (kind) {
    case Kind::Icon: {
        auto icon = std::make_unique<Graphics::IconItem>(nullptr);
        icon->setPos(position);
        return icon;
    }
    case Kind::Path: {
        auto path = std::make_unique<Graphics::PathItem>();
        path->setPolygons(polygons);
        return path;
    }
    case Kind::Surface: {
        auto surface = std::make_unique<Graphics::SurfaceItem>();
        surface->setPolygons(polygons);
        return surface;
    }
    case Kind::Text: {
        auto text = std::make_unique<Graphics::TextItem>();
        text->setPos(position);
        return text;
    }
    case Kind::Ellipse:
        break;
    }
    auto ellipse = std::make_unique<QGraphicsEllipseItem>(0.9, 0.4, 0.2, 0.2);
    ellipse->setPos(position);
    return ellipse;
}

// Compares each axis on its own. A coordinate that is not a number fails the test, since its
// comparison is false.
bool isNear(const QPointF& a, const QPointF& b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

} // namespace

// Has to stand outside the unnamed namespace, because the macro specialises a Qt template at
// global scope.
Q_DECLARE_METATYPE(Kind)

class tst_ClosestPoint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pointOnPolygons_data();
    void pointOnPolygons();
    void degenerateSegmentEndsAtOnce();
    void segmentWithAnEndThatIsNotANumberStops();
    void pointOnItem_data();
    void pointOnItem();
    void pointsBetweenItems_data();
    void pointsBetweenItems();
    void vertexPairTieOrder();
    void noVertexNoPair();

private:
    std::unique_ptr<Geometry::EquirectangularProjection> projection_;
    std::unique_ptr<Geometry::SphericalCoordSystem> sphere_;
};

// Runs before each test function and each data row. The current projection and coordinate system
// are set as plain pointers to objects owned here, so cleanup() must clear them before the next
// init() replaces and destroys those objects.
void tst_ClosestPoint::init()
{
    projection_ = std::make_unique<Geometry::EquirectangularProjection>();
    sphere_ = std::make_unique<Geometry::SphericalCoordSystem>(6378.0, 0.0, false);
    Geometry::setCurrentProjection(projection_.get());
    Geometry::setCurrentCoordSystem(sphere_.get());
}

void tst_ClosestPoint::cleanup()
{
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void tst_ClosestPoint::pointOnPolygons_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<Polygons>("polygons");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPointF>("nearest");

    // The square does not repeat its first vertex, so its left side at x = 0.9 exists only when
    // closed is true. Open, the point (0.9, 0.49) has to go to the corner (0.9, 0.45), 0.04 away,
    // because the top edge is 0.06 away.
    QTest::newRow("on a surface's closing edge")
        << QPointF(0.9, 0.49) << Polygons{square} << true << true << QPointF(0.9, 0.49);
    QTest::newRow("a path has no closing edge")
        << QPointF(0.9, 0.49) << Polygons{square} << false << true << QPointF(0.9, 0.45);
    QTest::newRow("inside an edge, from outside")
        << QPointF(1.0, 0.4) << Polygons{square} << true << true << QPointF(1.0, 0.45);
    QTest::newRow("second polygon nearer")
        << QPointF(1.3, 0.5) << Polygons{square, poly({QPointF(1.25, 0.4), QPointF(1.25, 0.6)})} << false << true
        << QPointF(1.25, 0.5);
    QTest::newRow("single-point path gives nothing")
        << QPointF(1.0, 0.5) << Polygons{poly({QPointF(1.1, 0.5)})} << false << false << QPointF();
    // Closing a single point gives a segment from the point to itself, so a surface has an answer
    // where an open path, without any segment, has none.
    QTest::newRow("single-point surface gives its point")
        << QPointF(1.0, 0.5) << Polygons{poly({QPointF(1.1, 0.5)})} << true << true << QPointF(1.1, 0.5);
    QTest::newRow("no polygon") << QPointF(1.0, 0.5) << Polygons{} << true << false << QPointF();
    QTest::newRow("empty polygons") << QPointF(1.0, 0.5) << Polygons{QPolygonF(), QPolygonF()} << true << false
                                    << QPointF();
    // The segments that touch the bad vertex give no usable distance. The search must go on past
    // them to the last edge at x = 1.2, which supplies (1.2, 0.5).
    QTest::newRow("a vertex that is not a number is passed over")
        << QPointF(1.25, 0.5)
        << Polygons{poly({QPointF(0.8, 0.5), QPointF(notANumber, notANumber), QPointF(1.2, 0.4), QPointF(1.2, 0.6)})}
        << false << true << QPointF(1.2, 0.5);
    QTest::newRow("only vertices that are not numbers")
        << QPointF(1.0, 0.5) << Polygons{poly({QPointF(notANumber, 0.5), QPointF(notANumber, notANumber)})} << true
        << false << QPointF();
}

void tst_ClosestPoint::pointOnPolygons()
{
    QFETCH(QPointF, point);
    QFETCH(Polygons, polygons);
    QFETCH(bool, closed);
    QFETCH(bool, found);
    QFETCH(QPointF, nearest);

    const QPointF untouched(-7, -7);
    QPointF actual = untouched;
    QCOMPARE(Geometry::closestPointOnPolygons(point, polygons, closed, &actual), found);
    if (!found) {
        QCOMPARE(actual, untouched);
        return;
    }
    // The refinement stops below 1e-6 scene units.
    QVERIFY2(isNear(actual, nearest, 1e-5), qPrintable(QStringLiteral("%1 %2").arg(actual.x()).arg(actual.y())));
}

// With both ends equal there is nothing to narrow down, so the interval comes back as given. The
// distance must be the one on the sphere between the unprojected points, not the scene length.
void tst_ClosestPoint::degenerateSegmentEndsAtOnce()
{
    const QPointF end(1.2, 0.6);
    QLineF interval;
    QPointF nearest;
    double distance = -1;
    Geometry::closestPointOnSegment(QPointF(1.0, 0.5), 1e-6, QLineF(end, end), &interval, &nearest, &distance);
    QCOMPARE(nearest, end);
    QCOMPARE(interval, QLineF(end, end));
    const double expected =
        sphere_->getDistance(projection_->unproject(QPointF(1.0, 0.5)), projection_->unproject(end));
    QCOMPARE(distance, expected);
}

void tst_ClosestPoint::segmentWithAnEndThatIsNotANumberStops()
{
    // Would never meet the stop test: it must return, with the distance not a number.
    QLineF interval;
    QPointF nearest;
    // Starts as an ordinary number, so the check below proves that the call wrote the result.
    double distance = 0;
    Geometry::closestPointOnSegment(QPointF(1.0, 0.5), 1e-6, QLineF(QPointF(1.0, 0.4), QPointF(notANumber, 0.6)),
                                    &interval, &nearest, &distance);
    QVERIFY(std::isnan(distance));
    // keepCloser leaves a best that a distance which is not a number cannot beat.
    QLineF bestInterval(QPointF(1, 1), QPointF(2, 2));
    QPointF bestPoint(3, 3);
    double bestDistance = 10.0;
    // The second end is the query point itself. Counted alone it would give distance 0 and beat
    // 10, so the unchanged best shows that one bad end rules out the whole segment.
    Geometry::keepCloserPointOnSegment(QPointF(1.0, 0.5), 0.01,
                                       QLineF(QPointF(notANumber, notANumber), QPointF(1.0, 0.5)), &bestInterval,
                                       &bestPoint, &bestDistance);
    QCOMPARE(bestPoint, QPointF(3, 3));
    QCOMPARE(bestDistance, 10.0);
}

void tst_ClosestPoint::pointOnItem_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Polygons>("polygons");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPointF>("nearest");

    QTest::newRow("icon: its position") << Kind::Icon << Polygons{} << true << QPointF(1.3, 0.2);
    QTest::newRow("path: open") << Kind::Path << Polygons{square} << true << QPointF(0.9, 0.45);
    QTest::newRow("surface: closed") << Kind::Surface << Polygons{square} << true << QPointF(0.9, 0.49);
    QTest::newRow("path of one point") << Kind::Path << Polygons{poly({QPointF(1.1, 0.5)})} << false << QPointF();
    QTest::newRow("text label") << Kind::Text << Polygons{} << false << QPointF();
    QTest::newRow("other item") << Kind::Ellipse << Polygons{} << false << QPointF();
}

// Uses the same square and point as the polygon rows, so the result shows which items count as
// closed: the path gives the corner, the surface the point on its left side. A null item gives
// false.
void tst_ClosestPoint::pointOnItem()
{
    QFETCH(Kind, kind);
    QFETCH(Polygons, polygons);
    QFETCH(bool, found);
    QFETCH(QPointF, nearest);

    const auto item = makeItem(kind, polygons, QPointF(1.3, 0.2));
    const QPointF untouched(-7, -7);
    QPointF actual = untouched;
    QCOMPARE(Geometry::closestPointOnItem(QPointF(0.9, 0.49), item.get(), &actual), found);
    if (found)
        QVERIFY2(isNear(actual, nearest, 1e-5), qPrintable(QStringLiteral("%1 %2").arg(actual.x()).arg(actual.y())));
    else
        QCOMPARE(actual, untouched);
    QVERIFY(!Geometry::closestPointOnItem(QPointF(), nullptr, &actual));
}

void tst_ClosestPoint::pointsBetweenItems_data()
{
    QTest::addColumn<Kind>("firstKind");
    QTest::addColumn<Kind>("secondKind");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPointF>("firstPoint");
    QTest::addColumn<QPointF>("secondPoint");

    // The first item sits at (1.3, 0.5) or is the square; the second at (1.5, 0.5) or is the
    // bar, whose vertices lie apart from the point of its edge nearest to the square.
    QTest::newRow("icon and icon") << Kind::Icon << Kind::Icon << true << QPointF(1.3, 0.5) << QPointF(1.5, 0.5);
    QTest::newRow("icon and path") << Kind::Icon << Kind::Path << true << QPointF(1.3, 0.5) << QPointF(1.2, 0.5);
    // With an icon as the second item the results change places: its point comes first, whatever
    // the order of the arguments. Callers cannot take the first result to lie on the first item.
    QTest::newRow("path and icon: the icon's point first")
        << Kind::Path << Kind::Icon << true << QPointF(1.5, 0.5) << QPointF(1.1, 0.5);
    QTest::newRow("surface and icon: the icon's point first")
        << Kind::Surface << Kind::Icon << true << QPointF(1.5, 0.5) << QPointF(1.1, 0.5);
    // Between two items made of polygons only vertices are compared. The facing edges at x = 1.1
    // and x = 1.2 are 0.1 apart, yet the result is the vertex pair (1.1, 0.45) and (1.2, 0.4),
    // about 0.112 apart.
    QTest::newRow("surface and path: vertices only")
        << Kind::Surface << Kind::Path << true << QPointF(1.1, 0.45) << QPointF(1.2, 0.4);
    QTest::newRow("path and surface: vertices only, first on the first")
        << Kind::Path << Kind::Surface << true << QPointF(1.1, 0.45) << QPointF(1.2, 0.4);
    QTest::newRow("text first") << Kind::Text << Kind::Icon << false << QPointF() << QPointF();
    QTest::newRow("other item second") << Kind::Icon << Kind::Ellipse << false << QPointF() << QPointF();
}

void tst_ClosestPoint::pointsBetweenItems()
{
    QFETCH(Kind, firstKind);
    QFETCH(Kind, secondKind);
    QFETCH(bool, found);
    QFETCH(QPointF, firstPoint);
    QFETCH(QPointF, secondPoint);

    const QPolygonF bar = poly({QPointF(1.2, 0.4), QPointF(1.2, 0.7)});
    const auto first = makeItem(firstKind, Polygons{square}, QPointF(1.3, 0.5));
    const auto second = makeItem(secondKind, Polygons{bar}, QPointF(1.5, 0.5));
    const QPointF untouched(-7, -7);
    QPointF a = untouched;
    QPointF b = untouched;
    QCOMPARE(Geometry::closestPointsBetweenItems(first.get(), second.get(), &a, &b), found);
    if (!found) {
        QCOMPARE(a, untouched);
        QCOMPARE(b, untouched);
        return;
    }
    QVERIFY2(isNear(a, firstPoint, 1e-5), qPrintable(QStringLiteral("%1 %2").arg(a.x()).arg(a.y())));
    QVERIFY2(isNear(b, secondPoint, 1e-5), qPrintable(QStringLiteral("%1 %2").arg(b.x()).arg(b.y())));
}

void tst_ClosestPoint::vertexPairTieOrder()
{
    // Two pairs at the same distance, in mirror image about the equator: the pair found first
    // in the order polygons of the first, polygons of the second, vertices of the first, vertices
    // of the second wins.
    const Polygons first{poly({QPointF(1.0, 0.4), QPointF(1.0, 0.6)})};
    const Polygons second{poly({QPointF(1.1, 0.6)}), poly({QPointF(1.1, 0.4)})};
    // i and k are the polygon and vertex in the first list, j and l those in the second. The
    // search tries j = 0 with both vertices first and finds k = 1 at 0.1 scene units. The equal
    // pair k = 0, j = 1 comes later and must not replace it. Looping over k before j would find
    // that other pair first.
    int i = -1, k = -1, j = -1, l = -1;
    double distance = -1;
    QVERIFY(Geometry::findClosestVertices(first, second, &i, &k, &j, &l, &distance));
    QCOMPARE(i, 0);
    QCOMPARE(j, 0);
    QCOMPARE(k, 1);
    QCOMPARE(l, 0);
    QVERIFY(distance > 0);

    QPointF a;
    QPointF b;
    QVERIFY(Geometry::closestVertexPair(first, false, second, true, &a, &b));
    QCOMPARE(a, QPointF(1.0, 0.6));
    QCOMPARE(b, QPointF(1.1, 0.6));
}

// Covers a list that holds only an empty polygon and a list that holds none. Either one leaves no
// pair to compare, even though the other side has vertices.
void tst_ClosestPoint::noVertexNoPair()
{
    const QPointF untouched(-7, -7);
    QPointF a = untouched;
    QPointF b = untouched;
    QVERIFY(!Geometry::closestVertexPair(Polygons{square}, true, Polygons{QPolygonF()}, false, &a, &b));
    QVERIFY(!Geometry::closestVertexPair(Polygons{}, true, Polygons{square}, false, &a, &b));
    QCOMPARE(a, untouched);
    QCOMPARE(b, untouched);
}

// Runs init() and cleanup() around the tests. The generated .moc has to be included after the
// class, since the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_ClosestPoint)
#include "tst_ClosestPoint.moc"
