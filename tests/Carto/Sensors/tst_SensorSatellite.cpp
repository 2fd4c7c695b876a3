/*
 * Checks the footprint of a satellite sensor, the ring of points where the edge of its field of
 * view meets the Earth, and the two graphics fed by it, a contour item and an optional trace. Rays
 * along the section directions give the hit points; where rays miss, points along the limb, the
 * Earth's visible edge, complete the ring. Properties are set first, then init creates the
 * graphics, then update computes the ring once for each new time. The geometry tests derive their
 * expected values from closed formulas, and the last test runs the whole chain on a sample
 * project.
 */
#include "Carto/Sensors/SensorSatellite.h"

#include "Carto/Sensors/ComputeSection.h"
#include "Graphics/SensorTrace/SensorTrace.h"
#include "Graphics/SurfaceItem.h"

#include "Carto/Sensors/SensorStation.h"

#include "SensorMap.h"
#include "ThrowsAndTimes.h"

#include <CommonSensorProp.h>
#include <CommonXmlReader.h>
#include <MyException.h>
#include <ProjectEntityHelper.h>

#include <QGraphicsPolygonItem>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace Orbiscan;
using Carto::SensorSatellite;

namespace {

const double R = SensorMap::earthRadius;

double deg(double degrees)
{
    return degrees * M_PI / 180.0;
}

// The angle (degrees) between two vectors.
double angleBetween(const QVector3D& a, const QVector3D& b)
{
    // The clamp keeps acos away from NaN when rounding pushes the cosine past 1. A null vector
    // stays null when normalized and so reads as 90 degrees.
    const double c = QVector3D::dotProduct(a.normalized(), b.normalized());
    return std::acos(std::max(-1.0, std::min(1.0, c))) * 180.0 / M_PI;
}

// The hit points of the section directions, cast as the footprint casts them, by index (an
// invalid vector for a miss).
QVector<QVector3D> hitsOf(SensorSatellite* sensor, SensorMap& map, QVector<bool>* hit)
{
    Geometry::GeometricalPath path(sensor->getRotation(), map.earth->getTransform());
    path.simplify();
    QVector<QVector3D> points;
    for (const QVector3D& d : sensor->getSectionDirections()) {
        QVector3D p;
        // Both lists grow on each pass, hit or miss, so an index means the same direction in hit,
        // in the points and in the sensor's list. The caller passes hit in empty.
        hit->append(sensor->castRay(d, &path, &p, 0.0, false));
        points.append(p);
    }
    return points;
}

int indexOf(const QVector<QVector3D>& ring, const QVector3D& p)
{
    // The floats are compared exactly, which works because the ring stores the very points that
    // castRay returns for the same directions. A result of -1 means that the point is absent.
    for (int i = 0; i < ring.size(); ++i)
        if (ring.at(i) == p)
            return i;
    return -1;
}

// The boresight in the Earth's frame.
QVector3D boresightOf(SensorSatellite* sensor, SensorMap& map)
{
    Geometry::GeometricalPath path(sensor->getRotation(), map.earth->getTransform());
    return path.getOrientation().rotatedVector(QVector3D(1, 0, 0));
}

} // namespace

class TestSensorSatellite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metaObject();
    void nadirConeIsARingOfClosedForm_data();
    void nadirConeIsARingOfClosedForm();
    void wideApertureGivesTheLimbRing_data();
    void wideApertureGivesTheLimbRing();
    void straddlingTheLimb_data();
    void straddlingTheLimb();
    void unequalHalfAnglesInAndOutOfView_data();
    void unequalHalfAnglesInAndOutOfView();
    void insideTheBodyNoLimb();
    void farContourHasOnePointPerDirection_data();
    void farContourHasOnePointPerDirection();
    void oneComputationPerTime();
    void initFailures_data();
    void initFailures();
    void withoutTraceDuration();
    void traceFedAndCleared();
    void fillFollowsTheTraceColour();
    void switches();
    void sampleProjectSensors();
};

void TestSensorSatellite::metaObject()
{
    Carto::Factory factory;
    // Declared before the sensor, so the project it was created for outlives it.
    std::unique_ptr<CommonProject> project(factory.newProject());
    std::unique_ptr<CommonSensorSatellite> created(factory.newSensorSatellite(project.get()));
    auto* sensor = dynamic_cast<SensorSatellite*>(created.get());
    QVERIFY(sensor);
    QCOMPARE(int(sensor->getType()), 16);
    QCOMPARE(QString::fromLatin1(sensor->metaObject()->className()),
             QStringLiteral("Orbiscan::Carto::SensorSatellite"));
    // With several base classes the same object can have a different address for each base, so the
    // expected pointer is converted to that base before it becomes void*.
    QVERIFY(sensor->qt_metacast("CommonSensorSatellite") == static_cast<void*>(created.get()));
    QVERIFY(sensor->qt_metacast("CommonSensor") == static_cast<void*>(static_cast<CommonSensor*>(sensor)));
    QVERIFY(sensor->qt_metacast("Sensor") == static_cast<void*>(static_cast<Carto::Sensor*>(sensor)));
    QVERIFY(!sensor->getContourItem() && !sensor->getTrace() && sensor->getContour().isEmpty());
    QVERIFY(!sensor->isVisible());
}

void TestSensorSatellite::nadirConeIsARingOfClosedForm_data()
{
    // Each half-angle is smaller than the limb angle seen from its altitude, about 64 degrees from
    // 700 km and 14 from 20000 km, so no ray misses the Earth.
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("halfAngle");
    QTest::addColumn<int>("aperture");
    QTest::newRow("700 km, 10 degrees") << 700.0 << 10.0 << 0;
    QTest::newRow("700 km, 50 degrees") << 700.0 << 50.0 << 0;
    QTest::newRow("20000 km, 5 degrees") << 20000.0 << 5.0 << 0;
    QTest::newRow("400 km, 1 degree") << 400.0 << 1.0 << 0;
}

void TestSensorSatellite::nadirConeIsARingOfClosedForm()
{
    QFETCH(double, altitude);
    QFETCH(double, halfAngle);
    QFETCH(int, aperture);
    SensorMap map;
    SensorSatellite* sensor = map.addSensor(altitude, QVector3D(1, 0, 0), aperture, halfAngle, halfAngle);
    map.init();
    map.update();

    const QVector<QVector3D>& ring = sensor->getContour().getPoints();
    // Every direction hits: no refinement, no arc, direction 0 included.
    QCOMPARE(ring.size(), int(Carto::sensorSectionCount));
    // Law of sines in the triangle of Earth's centre, sensor and hit point: the angle of incidence
    // at the hit point has the sine (R + altitude) * sin(half-angle) / R, and the angle at the
    // centre is that angle minus the half-angle. For 700 km and 10 degrees this is about 11.11 -
    // 10 = 1.11 degrees.
    const double expected = (std::asin((R + altitude) * std::sin(deg(halfAngle)) / R) - deg(halfAngle)) * 180.0 / M_PI;
    const QVector3D subPoint(float(R), 0, 0);
    for (const QVector3D& p : ring) {
        QVERIFY2(std::fabs(p.length() - R) < 1e-3 * R, qPrintable(QString::number(p.length())));
        QVERIFY2(std::fabs(angleBetween(p, subPoint) - expected) < 0.01,
                 qPrintable(QStringLiteral("%1 against %2").arg(angleBetween(p, subPoint)).arg(expected)));
    }
}

void TestSensorSatellite::wideApertureGivesTheLimbRing_data()
{
    // Both half-angles exceed the limb angle of 64.3 degrees, so the whole Earth is inside the
    // aperture, no ray hits it, and the footprint is the full limb.
    QTest::addColumn<int>("aperture");
    QTest::addColumn<double>("halfAngle1");
    QTest::addColumn<double>("halfAngle2");
    QTest::newRow("elliptical 80/80") << 0 << 80.0 << 80.0;
    QTest::newRow("elliptical 85/70") << 0 << 85.0 << 70.0;
    QTest::newRow("rectangular 75/75") << 1 << 75.0 << 75.0;
}

void TestSensorSatellite::wideApertureGivesTheLimbRing()
{
    QFETCH(int, aperture);
    QFETCH(double, halfAngle1);
    QFETCH(double, halfAngle2);
    SensorMap map;
    SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), aperture, halfAngle1, halfAngle2);
    map.init();
    map.update();

    const QVector<QVector3D>& ring = sensor->getContour().getPoints();
    QCOMPARE(ring.size(), 180);
    const QVector3D o = map.origin(sensor);
    for (const QVector3D& p : ring) {
        QVERIFY(std::fabs(p.length() - R) < 1e-3 * R);
        // The line of sight touches the sphere.
        QVERIFY2(std::fabs(QVector3D::dotProduct(p - o, p)) < 1e-3 * R * R,
                 qPrintable(QString::number(QVector3D::dotProduct(p - o, p))));
    }
    // 2-degree steps around the axis; the last point is the start again, next to the first.
    QVERIFY(std::fabs(angleBetween(ring.at(1) - o, ring.at(0) - o) - angleBetween(ring.at(2) - o, ring.at(1) - o)) <
            1e-3);
}

void TestSensorSatellite::straddlingTheLimb_data()
{
    // Used as a sign, not as an angle: -1 puts the Earth's centre on the -z side, +1 on the +z
    // side.
    QTest::addColumn<double>("centreAngle");
    QTest::addColumn<bool>("directionZeroHits");
    // The limb from 700 km is 64.3 degrees from the centre; the boresight sits on it, the
    // Earth's centre on the +z (direction 0) or the -z side of the field of view.
    QTest::newRow("direction 0 misses") << -1.0 << false;
    QTest::newRow("direction 0 hits") << 1.0 << true;
}

void TestSensorSatellite::straddlingTheLimb()
{
    QFETCH(double, centreAngle);
    QFETCH(bool, directionZeroHits);
    const double limb = std::asin(R / (R + 700.0));
    // A unit vector 64.3 degrees off the boresight, which puts the limb right on the boresight, so
    // that a cone of 45 degrees sees part ground and part space.
    const QVector3D centre(float(std::cos(limb)), 0, float(centreAngle * std::sin(limb)));
    const double halfAngle = 45.0;
    SensorMap map;
    SensorSatellite* sensor = map.addSensor(700.0, centre, 0, halfAngle, halfAngle);
    map.init();
    map.update();

    QVector<bool> hit;
    const QVector<QVector3D> hits = hitsOf(sensor, map, &hit);
    QCOMPARE(hit.first(), directionZeroHits);
    QVector<QVector3D> hitPoints;
    for (int i = 0; i < hit.size(); ++i)
        if (hit.at(i))
            hitPoints.append(hits.at(i));
    QVERIFY(hitPoints.size() > 10 && hitPoints.size() < hit.size() - 10);

    const QVector<QVector3D>& ring = sensor->getContour().getPoints();
    const QVector3D o = map.origin(sensor);
    const QVector3D boresight = boresightOf(sensor, map);
    for (const QVector3D& p : ring) {
        QVERIFY(std::fabs(p.length() - R) < 1e-3 * R);
        // Refinements and limb arcs stay inside the field of view.
        QVERIFY2(angleBetween(p - o, boresight) < halfAngle + 0.5,
                 qPrintable(QString::number(angleBetween(p - o, boresight))));
    }
    // The hit points in their order.
    int previous = -1;
    for (const QVector3D& p : hitPoints) {
        const int at = indexOf(ring, p);
        // previous starts at -1, so this also fails for a hit point that is missing from the ring.
        QVERIFY(at > previous);
        previous = at;
    }
    // The points before the first hit and after the last one show where the ring was joined. If
    // direction 0 hits, the misses form a gap in the middle of the list, so the limb arc lies
    // between two hits and few points follow the last. If it misses, the hits form one run in the
    // middle and the arc has to come at the end.
    const int firstHit = indexOf(ring, hitPoints.first());
    const int lastHit = indexOf(ring, hitPoints.last());
    if (directionZeroHits) {
        // Direction 0's hit point opens the ring, and nothing closes it along the limb.
        QCOMPARE(firstHit, 0);
        QVERIFY2(ring.size() - 1 - lastHit <= 21, qPrintable(QString::number(ring.size() - 1 - lastHit)));
    } else {
        // The entry refinement opens the ring; the exit refinement and the arc back to the
        // first entry close it.
        QVERIFY2(firstHit >= 1 && firstHit <= 21, qPrintable(QString::number(firstHit)));
        QVERIFY2(ring.size() - 1 - lastHit > 21, qPrintable(QString::number(ring.size() - 1 - lastHit)));
        QVERIFY(std::fabs(QVector3D::dotProduct(ring.last() - o, ring.last())) < 1e-3 * R * R);
        // The gap left open is at most about one 2-degree step of the arc.
        QVERIFY(angleBetween(ring.last() - o, ring.first() - o) < 2.5);
    }
}

void TestSensorSatellite::unequalHalfAnglesInAndOutOfView_data()
{
    QTest::addColumn<double>("halfAngle1");
    QTest::addColumn<double>("halfAngle2");
    QTest::addColumn<int>("expectedPoints");
    // From far away the Earth is a small disc 30 degrees off the boresight towards +z: inside
    // an aperture wide along z, outside one wide along y only.
    QTest::newRow("wide along z: in view, the limb ring") << 10.0 << 80.0 << 180;
    QTest::newRow("wide along y only: out of view, nothing") << 80.0 << 10.0 << 0;
}

void TestSensorSatellite::unequalHalfAnglesInAndOutOfView()
{
    QFETCH(double, halfAngle1);
    QFETCH(double, halfAngle2);
    QFETCH(int, expectedPoints);
    SensorMap map;
    const QVector3D centre(float(std::cos(deg(30))), 0, float(std::sin(deg(30))));
    // From 200000 km the Earth has an angular radius of about 1.8 degrees, so at 30 degrees off
    // axis it touches neither aperture's edge and no ray hits it in either row. The result
    // therefore rests on whether the limb is in view: the second half-angle applies along z, and
    // 80 covers 30 while 10 does not.
    SensorSatellite* sensor = map.addSensor(200000.0, centre, 0, halfAngle1, halfAngle2);
    map.init();
    map.update();
    QCOMPARE(sensor->getContour().getPoints().size(), expectedPoints);
}

void TestSensorSatellite::insideTheBodyNoLimb()
{
    SensorMap map;
    // A sensor 100 km below the surface has no tangent to the sphere: asin(R / (R - 100)) has an
    // argument above 1 and would give NaN. The loop accepts an empty ring, too.
    SensorSatellite* sensor = map.addSensor(-100.0, QVector3D(-1, 0, 0), 0, 80, 80);
    map.init();
    map.update();
    for (const QVector3D& p : sensor->getContour().getPoints())
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()));
}

void TestSensorSatellite::farContourHasOnePointPerDirection_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("sky") << int(Carto::SkyMode);
    QTest::newRow("zenith") << int(Carto::ZenithMode);
}

void TestSensorSatellite::farContourHasOnePointPerDirection()
{
    QFETCH(int, mode);
    // The braces matter: with parentheses this line would declare a function that takes a
    // parameter called mode.
    SensorMap map{Carto::UpdatableMode(mode)};
    SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    sensor->init(map.scene.get(), &map.updater);
    map.update();
    const QVector<QVector3D>& ring = sensor->getContour().getPoints();
    QCOMPARE(ring.size(), sensor->getSectionDirections().size());
    // In these modes each direction gives a point far beyond the Earth, so the ring needs no limb
    // points and keeps the size of the direction list.
    for (const QVector3D& p : ring)
        QVERIFY(p.length() > 1e9f);
}

void TestSensorSatellite::oneComputationPerTime()
{
    SensorMap map;
    SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    map.init();
    map.update();
    // A second pass at the same time reuses the ring; a pass ten seconds later computes a new one.
    map.update();
    QCOMPARE(sensor->getContourComputationCount(), 1);
    map.update(SensorMap::time() + MyDuration(10.0, MyDuration::SECOND));
    QCOMPARE(sensor->getContourComputationCount(), 2);
}

void TestSensorSatellite::initFailures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("aperture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("registered");
    // The throw comes after the sensor was registered with the updater but before its contour item
    // is made.
    QTest::newRow("azimuth-elevation") << 0 << 2 << "Azimuth-Elevation sensor not available for satellites" << true;
}

void TestSensorSatellite::initFailures()
{
    QFETCH(int, mode);
    QFETCH(int, aperture);
    QFETCH(QString, text);
    QFETCH(bool, registered);
    SensorMap map{Carto::UpdatableMode(mode)};
    SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), aperture, 10, 10);
    QCOMPARE(thrownText([&] { sensor->init(map.scene.get(), &map.updater); }), text);
    QCOMPARE(map.updater.isRegistered(sensor), registered);
    QVERIFY(!sensor->getContourItem());
    // init left the entry behind when it threw, so it is removed by hand.
    map.updater.unregisterUpdatable(sensor);
}

void TestSensorSatellite::withoutTraceDuration()
{
    SensorMap map;
    SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    map.init();
    QVERIFY(sensor->getContourItem());
    QVERIFY(!sensor->getTrace());
    // Without a duration there is no trace object, and each call that would reach it, the mode,
    // the projection signal, the switch and the update, has to cope with a null pointer.
    sensor->setTraceMode(1);
    emit map.projection->sigParametersChanged();
    sensor->setSurfaceVisible(true);
    map.update();
    QVERIFY(!sensor->getTrace());
}

void TestSensorSatellite::traceFedAndCleared()
{
    SensorMap map;
    SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    // Must be set before init, which decides then whether a trace is created.
    sensor->getSensorProp()->setTraceDuration(MyDuration(600.0, MyDuration::SECOND));
    sensor->getSensorProp()->setTraceColorFrom(SensorMap::time(), Qt::red);
    map.init();
    Graphics::SensorTrace* trace = sensor->getTrace();
    QVERIFY(trace);
    QVERIFY(!trace->isVisible());
    // Just below the contour item at 108, so the contour is drawn over the trace.
    QCOMPARE(trace->zValue(), 107.0);
    QCOMPARE(trace->scene(), map.scene.get());
    sensor->setTraceMode(1);
    QCOMPARE(trace->getMode(), 1);
    // The first pass has no previous time: the direction is (0, 0), not one over decades.
    sensor->setSurfaceVisible(true);
    map.update();
    map.update(SensorMap::time() + MyDuration(60.0, MyDuration::SECOND));
    QVERIFY(trace->isVisible());
    emit map.projection->sigParametersChanged();
    // The projection change keeps the trace object, so pointers taken before it remain usable.
    QVERIFY(sensor->getTrace() == trace);
}

void TestSensorSatellite::fillFollowsTheTraceColour()
{
    SensorMap map;
    SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    CommonSensorProp* prop = sensor->getSensorProp();
    prop->setTraceOpacity(40);
    prop->setTraceColorFrom(SensorMap::time(), Qt::green);
    // Each colour holds from its time on: green for the first 60 seconds, then an invalid colour,
    // which stands for no fill.
    prop->setTraceColorFrom(SensorMap::time() + MyDuration(60.0, MyDuration::SECOND), QColor());
    map.init();
    Graphics::SurfaceItem* item = sensor->getContourItem();
    QCOMPARE(item->zValue(), 108.0);
    QVERIFY(!item->isVisible());
    // Hidden: nothing projected.
    map.update();
    QVERIFY(item->getPolygons().isEmpty());

    sensor->setContourVisible(true);
    sensor->setSurfaceVisible(false);
    // A new time is needed: the footprint for the first one is already computed, and a pass at the
    // same time would not compute it again.
    map.update(SensorMap::time() + MyDuration(1.0, MyDuration::SECOND));
    QVERIFY(!item->getPolygons().isEmpty());
    // The item may have children of other kinds, so the first polygon is picked by type; null if
    // there is none.
    auto firstPolygon = [item]() -> QGraphicsPolygonItem* {
        for (QGraphicsItem* c : item->childItems())
            if (auto* shape = dynamic_cast<QGraphicsPolygonItem*>(c))
                return shape;
        return nullptr;
    };
    auto* child = firstPolygon();
    QVERIFY(child);
    QCOMPARE(child->brush().style(), Qt::SolidPattern);
    // rgb() leaves out the transparency, so the opacity of 40 percent is checked apart as alpha
    // 0.4.
    QCOMPARE(child->brush().color().rgb(), QColor(Qt::green).rgb());
    QCOMPARE(child->brush().color().alphaF(), 0.4);

    map.update(SensorMap::time() + MyDuration(120.0, MyDuration::SECOND));
    child = firstPolygon();
    QCOMPARE(child->brush().style(), Qt::NoBrush);
}

void TestSensorSatellite::switches()
{
    SensorMap map;
    SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    sensor->getSensorProp()->setTraceDuration(MyDuration(600.0, MyDuration::SECOND));
    // Before init there are no items: the switches do nothing.
    sensor->setContourVisible(true);
    sensor->setSurfaceVisible(true);
    map.init();
    Graphics::SurfaceItem* item = sensor->getContourItem();
    // The switches set before init are not remembered: both items start hidden.
    QVERIFY(!item->isVisible() && !sensor->isVisible());
    sensor->setContourVisible(true);
    QVERIFY(item->isVisible() && sensor->isVisible());
    // Showing the contour does not show the trace; each has its own switch.
    QVERIFY(!sensor->getTrace()->isVisible());
    sensor->setSurfaceVisible(true);
    QVERIFY(sensor->getTrace()->isVisible());
    sensor->setSurfaceVisible(false);
    QVERIFY(!sensor->getTrace()->isVisible());
    sensor->setContourVisible(false);
    QVERIFY(!item->isVisible());
    // The flags follow the switches.
    QVERIFY(!sensor->isContourVisible() && !sensor->isSurfaceVisible());
}

void TestSensorSatellite::sampleProjectSensors()
{
    Geometry::EquirectangularProjection projection;
    Geometry::setCurrentProjection(&projection);
    auto scene = std::make_unique<Graphics::WorldScene>(&projection);
    QGraphicsView view(scene.get());
    Carto::Updater updater(Carto::SurfaceMode);
    Carto::Factory factory;
    CommonXmlReader reader;
    std::unique_ptr<CommonProject> project(
        reader.loadProject(QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml"), &factory));
    QVERIFY(project);
    const ProjectEntityHelper helper(project.get());
    auto* earth = dynamic_cast<Carto::Body*>(helper.getBodyByFullName(QStringLiteral("Earth")));
    auto* camera =
        dynamic_cast<SensorSatellite*>(helper.getAnySensorByFullName(QStringLiteral("Earth|Explorer|Bus|Camera")));
    auto* spectrometer = dynamic_cast<SensorSatellite*>(
        helper.getAnySensorByFullName(QStringLiteral("Earth|Explorer|Bus|Arm|Spectrometer")));
    // dynamic_cast turns an entity of another type into null, so this one check covers the type as
    // well as the lookup.
    QVERIFY(earth && camera && spectrometer);
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    // Initialising the Earth reaches the sensors down the tree of entities, which is why they are
    // registered without an init call of their own.
    earth->init(scene.get(), &updater);
    QVERIFY(updater.isRegistered(camera) && updater.isRegistered(spectrometer));
    QCOMPARE(camera->getSectionDirections().size(), 128);
    QVERIFY(camera->getTrace());
    QVERIFY(!spectrometer->getTrace());
    camera->setContourVisible(true);
    camera->setSurfaceVisible(true);
    // Eight passes within Explorer's orbit file (two hours): beyond it the satellite has no place.
    for (int minute = 0; minute < 120; minute += 15)
        updater.update(MyTime::fromCcsdsString(QStringLiteral("2026-03-20T%1:%2:00")
                                                   .arg(minute / 60, 2, 10, QLatin1Char('0'))
                                                   .arg(minute % 60, 2, 10, QLatin1Char('0'))));
    for (SensorSatellite* sensor : {camera, spectrometer}) {
        for (const QVector3D& p : sensor->getContour().getPoints())
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()));
    }
    // One footprint per distinct time, each ring on the Earth or empty (the sample's attitudes
    // point both sensors off the Earth for parts of the day).
    for (SensorSatellite* sensor : {camera, spectrometer}) {
        // Eight for the spectrometer as well, although it was not switched on: computing the ring
        // does not depend on visibility.
        QCOMPARE(sensor->getContourComputationCount(), 8);
        for (const QVector3D& p : sensor->getContour().getPoints())
            QVERIFY(std::fabs(p.length() - earth->getRadius()) < 1e-3 * earth->getRadius());
    }

    // Kourou's sensors, set up by the station: the radar took the antenna's contour settings;
    // the antenna's first contour is at Explorer's altitude (the relay has no place, hence no
    // altitude, and the second contour at the lowest altitude is not computed).
    auto* antenna =
        dynamic_cast<Carto::SensorStation*>(helper.getAnySensorByFullName(QStringLiteral("Earth|Kourou|Antenna")));
    auto* radar =
        dynamic_cast<Carto::SensorStation*>(helper.getAnySensorByFullName(QStringLiteral("Earth|Kourou|Radar")));
    QVERIFY(antenna && radar);
    QCOMPARE(antenna->altitudeMode_, 1);
    QCOMPARE(antenna->satellites_.size(), 2);
    QVERIFY(updater.isRegistered(antenna) && updater.isRegistered(radar));
    QCOMPARE(radar->altitudeMode_, 1);
    QCOMPARE(radar->fixedAltitude_, 500.0);
    QCOMPARE(radar->satellites_, antenna->satellites_);
    QCOMPARE(antenna->getContours().size(), 2);
    auto* explorer = dynamic_cast<Carto::Satellite*>(helper.getSatelliteByFullName(QStringLiteral("Earth|Explorer")));
    QVERIFY(explorer);
    const double explorerRadius = earth->getRadius() + explorer->getAltitude();
    // The station is inside the sphere at the satellite's altitude, so each ray leaves that sphere
    // at one point and the contour has as many points as there are directions.
    QCOMPARE(antenna->getContours().first().getPoints().size(), antenna->getSectionDirections().size());
    for (const QVector3D& p : antenna->getContours().first().getPoints())
        QVERIFY2(std::fabs(p.length() - explorerRadius) < 1e-3 * explorerRadius,
                 qPrintable(QString::number(p.length())));
    QVERIFY(antenna->getContours().last().isEmpty());
    // Destroyed while the updater, scene and projection it was used with still exist.
    project.reset();
}

QTEST_MAIN(TestSensorSatellite)
#include "tst_SensorSatellite.moc"
