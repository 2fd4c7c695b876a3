/*
 * Tests how an eclipse area turns a satellite's altitude into the contour of a body's shadow cone
 * on the map, and checks the quadratic solver that goes with it. EclipseMap puts the Earth at a
 * chosen vector from the sun, gives the area an altitude source that counts its reads, and hands
 * back the polygons drawn. A test makes the area initialised and visible, runs updateGraphics or
 * the updater, then compares the polygons with points worked out independently. The current
 * projection is global state, so one map must be gone before the next is built.
 */
#include "Carto/Entities/Body.h"
#include "Carto/Entities/EclipseArea.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/SurfaceItem.h"
#include "Graphics/WorldScene.h"

#include <CommonLineStyle.h>
#include <CommonProject.h>
#include <CommonSatellite.h>
#include <CommonSky.h>
#include <MyTime.h>
#include <ProjectBuilder.h>

#include <QGraphicsPolygonItem>
#include <QGraphicsView>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using Carto::Body;

namespace {

const double sunDistance = 149597870.7;
const double earthRadius = 6378.137;

MyTime at0()
{
    return MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));
}

// The earth at a set place from the sun, its surface view on an equirectangular map, and a
// satellite whose altitude the test sets.
struct EclipseMap
{
    // Members are destroyed in reverse order: the scene goes before the projection it was given,
    // and the builder and the factory outlive both.
    Carto::Factory factory;
    ProjectBuilder builder{&factory};
    Geometry::EquirectangularProjection projection;
    Graphics::WorldScene scene{&projection};
    QGraphicsView view;
    std::unique_ptr<Carto::Updater> updater;
    Body* sun = nullptr;
    Body* earth = nullptr;
    CommonSatellite* satellite = nullptr;
    Carto::EclipseArea* area = nullptr;
    // In km, added to the body's radius: 700 gives a sphere of 7078.137 km around the Earth. It is
    // read through the altitude source, so a test can change it between two updates without
    // setting up the area again.
    double altitude = 700.0;
    // Counts the calls of the altitude source, which shows whether an update did any work.
    int altitudeReads = 0;

    //! \param earthFromSun the earth's centre relative to the sun's, km
    explicit EclipseMap(const QVector3D& earthFromSun, Carto::UpdatableMode mode = Carto::SurfaceMode,
                        double radius = earthRadius)
        : updater(new Carto::Updater(mode))
    {
        // The global now points at a member of this object, which is why the destructor has to
        // clear it.
        Geometry::setCurrentProjection(&projection);
        builder.setTimeSpan(at0(), at0() + MyDuration(86400.0, MyDuration::SECOND));
        view.setScene(&scene);
        sun = dynamic_cast<Body*>(builder.project()->getSky()->getSun());
        earth = dynamic_cast<Body*>(builder.addBody(QStringLiteral("Earth"), radius));
        earth->setEphemerisMode(CommonBody::eEphemerisCustom);
        builder.setConstantPosition(earth, earthFromSun);
        // With nothing above the sun and the Earth hung directly from it, earthFromSun is exactly
        // the vector the shadow is computed from.
        sun->setParentTransform(nullptr);
        earth->setParentTransform(sun->getTransform());
        earth->setReferenceMode(Carto::SurfaceMode);
        earth->init(&scene, updater.get());
        // The Earth is brought to its place here, so a test can call updateGraphics on the area
        // directly, without running the updater first.
        earth->updateGeometry(at0());
        satellite = builder.addSatellite(QStringLiteral("SAT"), earth, QString());
        area = dynamic_cast<Carto::EclipseArea*>(satellite->getEclipseCircle());
        // The lambda keeps this, so a copied map would read and count in the wrong object; copying
        // is deleted below for that reason.
        area->setAltitudeSource([this] {
            ++altitudeReads;
            return altitude;
        });
    }
    ~EclipseMap()
    {
        // The bodies go before the scene, as in the program: the Earth's grid is in it.
        delete builder.takeProject();
        // Without these resets the globals would outlive this map, and the projection would be a
        // dangling pointer for the next test.
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }
    EclipseMap(const EclipseMap&) = delete;
    EclipseMap& operator=(const EclipseMap&) = delete;

    // The order matters: init creates the surface item and leaves it hidden, so the area is made
    // visible afterwards.
    void show()
    {
        area->init(&scene, updater.get());
        area->setVisible(true);
    }
    QList<QPolygonF> polygons() const { return area->getSurface()->getPolygons(); }
    // Expected points go through the same projection as the contour, so distances in the tests are
    // in map coordinates, not degrees.
    QPointF at(double latitude, double longitude) const
    {
        return projection.project(Geometry::GeoCoord(latitude, longitude));
    }
};

// The contour at 700 km, computed by hand from the cone (sun radius 695700 km, 1 AU):
// x = 3098.4596 km behind the earth's centre, radius 6363.9274 km; seen from the centre, the
// circle is 64.0395 degrees off the anti-sun direction.
const double contourAngle = 64.0395439210753;

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name, whose QFETCH names and types must match the columns.
class TestEclipseArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void solveQuadratic_data();
    void solveQuadratic();
    void initStylesTheSurface_data();
    void initStylesTheSurface();
    void contourAgainstTheHandComputation();
    void sunAlongTheAxisUsesTheFixedBasis_data();
    void sunAlongTheAxisUsesTheFixedBasis();
    void surfaceViewOnly();
    void hiddenCostsNothing();
    void noContourKeepsOrClears_data();
    void noContourKeepsOrClears();
    void satelliteOfTheSunHasNone();
};

void TestEclipseArea::solveQuadratic_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    QTest::addColumn<bool>("solved");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::newRow("two roots, + sqrt first") << 1.0 << -3.0 << 2.0 << true << 2.0 << 1.0;
    // (-3 + 1) / -2 = 1 comes first and (-3 - 1) / -2 = 2 second: the order follows the sign of
    // the square root, not the size of the roots.
    QTest::newRow("negative a: the + sqrt root is the smaller") << -1.0 << 3.0 << -2.0 << true << 1.0 << 2.0;
    QTest::newRow("double root") << 1.0 << -2.0 << 1.0 << true << 1.0 << 1.0;
    // The discriminant is 4 - 4(1 - 1e-14) = 4e-14. Taking its root would move the solutions 1e-7
    // away from -1, which the comparison would notice.
    QTest::newRow("positive discriminant within 1e-12: one root twice")
        << 1.0 << 2.0 << 1.0 - 1e-14 << true << -1.0 << -1.0;
    // Here it is about -4e-13, also smaller than 1e-12 in size, but the tolerance covers the
    // positive side only.
    QTest::newRow("slightly negative discriminant: none") << 1.0 << 2.0 << 1.0 + 1e-13 << false << 42.0 << 42.0;
    QTest::newRow("no real root: nothing written") << 1.0 << 0.0 << 1.0 << false << 42.0 << 42.0;
}

void TestEclipseArea::solveQuadratic()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    QFETCH(bool, solved);
    QFETCH(double, first);
    QFETCH(double, second);
    // 42 is a marker: rows without a solution expect it back, which proves that the outputs were
    // left untouched.
    double x1 = 42.0;
    double x2 = 42.0;
    QCOMPARE(Carto::solveQuadratic(a, b, c, &x1, &x2), solved);
    QCOMPARE(x1, first);
    QCOMPARE(x2, second);
}

void TestEclipseArea::initStylesTheSurface_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("brushStyle");
    QTest::newRow("half opaque: filled") << 50 << int(Qt::SolidPattern);
    QTest::newRow("zero opacity: outline only") << 0 << int(Qt::NoBrush);
}

void TestEclipseArea::initStylesTheSurface()
{
    QFETCH(int, opacity);
    QFETCH(int, brushStyle);
    EclipseMap map(QVector3D(float(sunDistance), 0.0f, 0.0f));
    // The styles are set before init. The line colour is checked on the surface item straight
    // after it, the brush and pen on the polygon items that exist once a contour is drawn.
    map.area->setFillOpacity(opacity);
    map.area->setFillColor(Qt::blue);
    map.area->getLineStyle()->setColor(Qt::red);
    map.area->getLineStyle()->setWidth(3);
    map.area->getLineStyle()->setStyle(CommonLineStyle::eDash);
    map.area->init(&map.scene, map.updater.get());
    Graphics::SurfaceItem* surface = map.area->getSurface();
    QVERIFY(surface);
    QCOMPARE(surface->scene(), &map.scene);
    QVERIFY(!surface->isVisible());
    QCOMPARE(surface->zValue(), 103.0);
    QCOMPARE(surface->getLineColor(), QColor(Qt::red));
    map.area->setVisible(true);
    map.area->updateGraphics(at0());
    QVERIFY(!map.polygons().isEmpty());
    const QList<QGraphicsItem*> children = surface->childItems();
    // Without this flag the test would pass with no polygon among the children, as the loop would
    // compare nothing.
    bool checked = false;
    for (QGraphicsItem* child : children)
        if (auto* polygon = dynamic_cast<QGraphicsPolygonItem*>(child)) {
            QCOMPARE(int(polygon->brush().style()), brushStyle);
            QCOMPARE(polygon->pen().style(), Qt::DashLine);
            QCOMPARE(polygon->pen().widthF(), 3.0);
            checked = true;
        }
    QVERIFY(checked);
}

void TestEclipseArea::contourAgainstTheHandComputation()
{
    // The sun along -x from the earth: the shadow is centred on latitude 0, longitude 0.
    EclipseMap map(QVector3D(float(sunDistance), 0.0f, 0.0f));
    map.show();
    map.area->updateGraphics(at0());
    const QList<QPolygonF> polygons = map.polygons();
    QCOMPARE(polygons.size(), 1);
    const QPolygonF& ring = polygons.first();
    QVERIFY2(ring.size() >= 512, qPrintable(QString::number(ring.size())));
    // u = (0, 1, 0) first (east), then w = (0, 0, 1) a quarter turn later (north).
    const struct
    {
        // Index on a circle cut into 512 steps: 128 is a quarter turn, 256 half a turn, 384 three
        // quarters.
        int k;
        double latitude;
        double longitude;
    } points[] = {
        {0, 0.0, contourAngle}, {128, contourAngle, 0.0}, {256, 0.0, -contourAngle}, {384, -contourAngle, 0.0}};
    for (const auto& p : points) {
        const QPointF expected = map.at(p.latitude, p.longitude);
        // Single-precision points: 1e-5 degree is far below a pixel.
        QVERIFY2(QLineF(ring.at(p.k), expected).length() < 1e-6,
                 qPrintable(QStringLiteral("k %1: %2 %3").arg(p.k).arg(ring.at(p.k).x()).arg(ring.at(p.k).y())));
    }
    QCOMPARE(map.area->getUpdateFlags(Carto::SurfaceMode), 2);
    QCOMPARE(int(map.area->getUpdateTrigger(Carto::SurfaceMode)), 1);
}

void TestEclipseArea::sunAlongTheAxisUsesTheFixedBasis_data()
{
    // Sign of the Earth's z seen from the sun. With +1 the contour lies at latitude 90 - 64.0395 =
    // 25.9605 degrees, with -1 at -25.9605.
    QTest::addColumn<float>("side");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("poleLatitude");
    // Sun below (earth above it along +z): the shadow is around the north pole, closed along
    // the top edge; sun above: around the south pole, closed along the bottom edge.
    QTest::newRow("sun along -z: north, top edge") << 1.0f << 90.0 - contourAngle << 90.0;
    QTest::newRow("sun along +z: south, bottom edge") << -1.0f << contourAngle - 90.0 << -90.0;
}

// The shadow encloses a pole here, so its outline alone is not a closed ring on the map and has to
// run along the pole's edge. The points are searched for in all polygons, since their index is not
// fixed in this case.
void TestEclipseArea::sunAlongTheAxisUsesTheFixedBasis()
{
    QFETCH(float, side);
    QFETCH(double, latitude);
    QFETCH(double, poleLatitude);
    EclipseMap map(QVector3D(0.0f, 0.0f, side * float(sunDistance)));
    map.show();
    map.area->updateGraphics(at0());
    const QList<QPolygonF> polygons = map.polygons();
    QVERIFY(!polygons.isEmpty());
    // k = 0 along u = (1, 0, 0): longitude 0; k = 128 along w = (0, 1, 0): longitude 90.
    bool atZero = false;
    bool atNinety = false;
    const double poleY = map.at(poleLatitude, 0.0).y();
    bool reachesThePoleEdge = false;
    for (const QPolygonF& polygon : polygons)
        for (const QPointF& point : polygon) {
            atZero = atZero || QLineF(point, map.at(latitude, 0.0)).length() < 1e-6;
            atNinety = atNinety || QLineF(point, map.at(latitude, 90.0)).length() < 1e-6;
            reachesThePoleEdge = reachesThePoleEdge || qAbs(point.y() - poleY) < 1e-9;
        }
    QVERIFY(atZero);
    QVERIFY(atNinety);
    QVERIFY(reachesThePoleEdge);
}

void TestEclipseArea::surfaceViewOnly()
{
    EclipseMap map(QVector3D(float(sunDistance), 0.0f, 0.0f), Carto::SurfaceMode);
    map.show();
    // Another view: built and shown, never computed (the updater does not know it).
    Carto::Updater other(static_cast<Carto::UpdatableMode>(1));
    auto* second = dynamic_cast<Carto::EclipseArea*>(map.factory.newEclipseCircle(map.builder.project()));
    // Declared after the updater and the map, so this area is destroyed before both.
    std::unique_ptr<Carto::EclipseArea> owned(second);
    second->init(&map.scene, &other);
    second->setVisible(true);
    other.update(at0());
    QVERIFY(second->getSurface()->getPolygons().isEmpty());
    // The surface view's updater runs it.
    map.updater->update(at0());
    QVERIFY(!map.polygons().isEmpty());
}

// A hidden area must return before it asks for the altitude. Once visible, a single update reads
// it exactly once.
void TestEclipseArea::hiddenCostsNothing()
{
    EclipseMap map(QVector3D(float(sunDistance), 0.0f, 0.0f));
    map.area->init(&map.scene, map.updater.get());
    map.area->updateGraphics(at0());
    QCOMPARE(map.altitudeReads, 0);
    QVERIFY(map.polygons().isEmpty());
    map.area->setVisible(true);
    map.area->updateGraphics(at0());
    QCOMPARE(map.altitudeReads, 1);
    QVERIFY(!map.polygons().isEmpty());
}

void TestEclipseArea::noContourKeepsOrClears_data()
{
    QTest::addColumn<double>("altitude");
    QTest::addColumn<bool>("kept");
    // The sphere has a radius of 5378.137 km, while the cone's lines touch the Earth's sphere of
    // 6378.137 km. It lies wholly inside the cone and the two never meet.
    QTest::newRow("below the surface, inside the cone's waist: no root, kept") << -1000.0 << true;
    // The cone closes at 149597870.7 * 6378.137 / (695700 - 6378.137), about 1.384 million km
    // behind the Earth's centre, well short of this altitude.
    QTest::newRow("beyond the apex: no umbra, cleared") << 2.0e6 << false;
}

void TestEclipseArea::noContourKeepsOrClears()
{
    QFETCH(double, altitude);
    QFETCH(bool, kept);
    EclipseMap map(QVector3D(float(sunDistance), 0.0f, 0.0f));
    map.show();
    // A contour at 700 km is drawn first, so that keeping it and clearing it give different
    // results.
    map.area->updateGraphics(at0());
    const QList<QPolygonF> before = map.polygons();
    QVERIFY(!before.isEmpty());
    map.altitude = altitude;
    map.area->updateGraphics(at0());
    QCOMPARE(map.polygons() == before, kept);
    QCOMPARE(map.polygons().isEmpty(), !kept);
}

// Two cases that must draw nothing: a satellite whose central body is the sun itself, and a body
// of 700000 km, wider than the sun's 695700 km. Each has its own block because the first map's
// destructor resets the global projection, which must happen before the second map sets it.
void TestEclipseArea::satelliteOfTheSunHasNone()
{
    {
        EclipseMap map(QVector3D(float(sunDistance), 0.0f, 0.0f));
        CommonSatellite* probe = map.builder.addSatellite(QStringLiteral("PROBE"), map.sun, QString());
        auto* area = dynamic_cast<Carto::EclipseArea*>(probe->getEclipseCircle());
        area->setAltitudeSource([] { return 1000.0; });
        area->init(&map.scene, map.updater.get());
        area->setVisible(true);
        area->updateGraphics(at0());
        QVERIFY(area->getSurface()->getPolygons().isEmpty());
    }
    {
        // A body as large as the sun casts no closing cone: nothing happens.
        EclipseMap map(QVector3D(float(sunDistance), 0.0f, 0.0f), Carto::SurfaceMode, 700000.0);
        map.show();
        map.area->updateGraphics(at0());
        QVERIFY(map.polygons().isEmpty());
    }
}

// The class is declared in a source file, so the moc output has to be included here, after the
// class.
QTEST_MAIN(TestEclipseArea)
#include "tst_EclipseArea.moc"
