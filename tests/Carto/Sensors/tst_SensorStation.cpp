/*
 * Checks the contours a ground station's sensor cone draws at a given altitude, both in the
 * surface view and in the zenith view. Most tests use a light stand-alone station and call the
 * sensor's init themselves, while the last two go through the real station class and let it set up
 * its sensors. The order is the same in all: build the project, choose altitudes and modes,
 * initialise with the scene and the updater, then update and read the contours or the graphics
 * items. Contour counts are settled at initialisation, but points and polygons are there only
 * after an update. Visibility depends on switches held by the sensor and by the body together.
 */
#include "Carto/Sensors/SensorStation.h"

#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/MaskSurface.h"
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/SurfaceItem.h"

#include "RenderCheck.h"
#include "SensorMap.h"
#include "ThrowsAndTimes.h"

#include <CommonGroundStation.h>
#include <CommonSensorProp.h>
#include <MyException.h>

#include <QFile>
#include <QGraphicsPolygonItem>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cmath>

using namespace Orbiscan;
using Carto::SensorStation;

namespace {

// Altitudes are added to this radius directly, so both share one unit, and contour points come out
// in it too.
const double R = SensorMap::earthRadius;

// A ground station as far as its sensors reach it: a frame on the body that may be the root.
class FakeStation : public CommonGroundStation, public Geometry::ProjectableFrame
{
public:
    // MessageHandler is a virtual base, so this most derived class has to construct it itself.
    explicit FakeStation(CommonProject* project)
        : MessageHandler(QString())
        , CommonGroundStation(project)
    {
    }
    // Only the translation is attached to the parent; the sensors are attached to getRotation() in
    // addStation().
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
};

// Makes the builder produce FakeStation objects, which the cast in addStation() relies on.
class StationFactory : public Carto::Factory
{
public:
    CommonGroundStation* newGroundStation(CommonProject* project) override { return new FakeStation(project); }
};

// The surface view of SensorMap with stations of the fake kind.
struct StationMap : SensorMap
{
    // The projection stays equirectangular even when the zenith mode is asked for, because only
    // the mode is a parameter.
    explicit StationMap(Carto::UpdatableMode mode = Carto::SurfaceMode)
        : SensorMap(mode, new Geometry::EquirectangularProjection, new StationFactory)
    {
    }

    /*!
     * A station on the equator at longitude 0 (on the +x axis) with its main sensor looking
     * up, a cone of \a halfAngle degrees.
     */
    SensorStation* addStation(const QString& name, double halfAngle, FakeStation** stationOut = nullptr)
    {
        // The zero coordinates only satisfy the builder; the position is set explicitly on the
        // next line.
        auto* station = dynamic_cast<FakeStation*>(builder.addGroundStation(name, earth, 0, 0, 0));
        station->setPosition(QVector3D(float(R), 0, 0));
        // The station's position is counted from the body's centre, so its parent is the body's
        // innermost translation.
        station->setParentTransform(earth->getInnermostTranslation());
        auto* sensor = dynamic_cast<SensorStation*>(station->getMainSensor());
        // No offset from the station: the cone's apex is the station itself.
        builder.setConstantPosition(sensor, QVector3D());
        // The section frame as the station's: the boresight up (+x).
        builder.setConstantOrientation(sensor, QQuaternion::fromAxisAndAngle(0, 1, 0, 90));
        // The properties take radians, so 30 degrees is stored as about 0.5236. Two equal
        // half-angles give a circular cone.
        sensor->getSensorProp()->setHalfAngles(halfAngle * M_PI / 180.0, halfAngle * M_PI / 180.0);
        sensor->getSensorProp()->setFillColor(Qt::blue);
        sensor->getSensorProp()->setFillOpacity(30);
        // Hanging the sensor below the rotation, not the translation, makes the cone turn with the
        // station's orientation.
        sensor->setParentTransform(station->getRotation());
        if (stationOut)
            *stationOut = station;
        return sensor;
    }
};

// Distances of the contour points from the origin, to be compared with the body radius plus an
// altitude.
QList<double> radiiOf(const Carto::SensorContour3D& contour)
{
    QList<double> radii;
    for (const QVector3D& p : contour.getPoints())
        radii.append(p.length());
    return radii;
}

} // namespace

// Each test builds its own map, so no settings carry over from one to the next.
class TestSensorStation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void altitudeContours_data();
    void altitudeContours();
    void altitudeZeroIsNotComputed();
    void copyContourSettings();
    void bodySwitches();
    void zenith();
    void kourouRingOnTheMap();
    void surfaceViewThroughTheStation();
    void zenithThroughTheStationWithMasks();
};

void TestSensorStation::altitudeContours_data()
{
    // Mode 1 takes its altitudes from the satellites and keeps only the extremes, highest first:
    // 500, 800 and 20000 give 20000 then 500, and 800 is dropped. A single satellite gives one
    // contour, not two equal ones, and none gives no contour at all. Modes 0 and 2 use the fixed
    // altitude and ignore the satellites. The order of the expected list matters, since it is
    // compared index by index.
    QTest::addColumn<int>("altitudeMode");
    QTest::addColumn<double>("fixedAltitude");
    QTest::addColumn<QList<double>>("satellites");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("fixed 700") << 0 << 700.0 << QList<double>() << QList<double>{700};
    QTest::newRow("three satellites") << 1 << 700.0 << QList<double>{500, 800, 20000} << QList<double>{20000, 500};
    QTest::newRow("one satellite") << 1 << 700.0 << QList<double>{800} << QList<double>{800};
    QTest::newRow("no satellite") << 1 << 700.0 << QList<double>() << QList<double>();
    QTest::newRow("another mode: the fixed altitude") << 2 << 900.0 << QList<double>{500, 800} << QList<double>{900};
}

void TestSensorStation::altitudeContours()
{
    QFETCH(int, altitudeMode);
    QFETCH(double, fixedAltitude);
    QFETCH(QList<double>, satellites);
    QFETCH(QList<double>, expected);
    StationMap map;
    for (int i = 0; i < satellites.size(); ++i) {
        CommonSatellite* satellite = map.builder.addSatellite(QStringLiteral("Sat%1").arg(i), map.earth);
        // Satellite positions are in a unit a thousand times smaller than the contours': a
        // satellite at altitude 500 is placed at (R + 500) * 1000 and expected back as a contour
        // of radius R + 500.
        map.builder.setConstantPosition(ProjectBuilder::mainComponent(satellite),
                                        QVector3D(0, 0, float((R + satellites.at(i)) * 1000.0)));
    }
    SensorStation* sensor = map.addStation(QStringLiteral("Kourou"), 30.0);
    // The altitude settings have to be in place before init(), which fixes the number of contours
    // and surface items.
    sensor->altitudeMode_ = altitudeMode;
    sensor->fixedAltitude_ = fixedAltitude;
    for (CommonSatellite* satellite : map.builder.project()->getSatelliteList())
        sensor->satellites_.append(satellite);
    map.init();
    sensor->init(map.scene.get(), &map.updater);

    // Checked before the first update on purpose: the contours and their items exist as soon as
    // init() returns. The second item exists only when there are two altitudes.
    QCOMPARE(sensor->getContours().size(), expected.size());
    QCOMPARE(bool(sensor->getSurfaceItem()), !expected.isEmpty());
    QCOMPARE(bool(sensor->getSecondSurfaceItem()), expected.size() == 2);
    map.update();
    // A sensor without any contour hides itself.
    QCOMPARE(sensor->isVisible(), !expected.isEmpty());
    for (int i = 0; i < expected.size(); ++i) {
        const Carto::SensorContour3D& contour = sensor->getContours().at(i);
        QCOMPARE(contour.getPoints().size(), int(Carto::sensorSectionCount));
        // The tolerance is a thousandth of the body radius, as the points are single precision.
        for (double radius : radiiOf(contour))
            QVERIFY2(std::fabs(radius - (R + expected.at(i))) < 1e-3 * R, qPrintable(QString::number(radius)));
    }
    if (!expected.isEmpty()) {
        Graphics::SurfaceItem* first = sensor->getSurfaceItem();
        QCOMPARE(first->zValue(), 107.0);
        QVERIFY(!first->getPolygons().isEmpty());
    }
    if (expected.size() == 2) {
        // Qt draws higher z values on top, so the second item lies over the first.
        QCOMPARE(sensor->getSecondSurfaceItem()->zValue(), 108.0);
        QVERIFY(!sensor->getSecondSurfaceItem()->getPolygons().isEmpty());
    }
}

// A zero altitude still yields one contour and its item, but both stay empty after the update. The
// contour is kept in the list, so first() is valid here.
void TestSensorStation::altitudeZeroIsNotComputed()
{
    StationMap map;
    SensorStation* sensor = map.addStation(QStringLiteral("Kourou"), 30.0);
    sensor->fixedAltitude_ = 0.0;
    map.init();
    sensor->init(map.scene.get(), &map.updater);
    map.update();
    QVERIFY(sensor->getSurfaceItem());
    QVERIFY(sensor->getContours().first().isEmpty());
    QVERIFY(sensor->getSurfaceItem()->getPolygons().isEmpty());
}

void TestSensorStation::copyContourSettings()
{
    StationMap map;
    SensorStation* main = map.addStation(QStringLiteral("Kourou"), 30.0);
    // Created straight from the factory and not added to a station, so the test deletes it at the
    // end.
    auto* other = dynamic_cast<SensorStation*>(map.factory->newSensorStation(map.builder.project()));
    CommonSatellite* satellite = map.builder.addSatellite(QStringLiteral("Sat"), map.earth);
    main->altitudeMode_ = 1;
    main->fixedAltitude_ = 1234.0;
    main->satellites_ = {satellite};
    other->copyContourSettings(*main);
    QCOMPARE(other->altitudeMode_, 1);
    QCOMPARE(other->fixedAltitude_, 1234.0);
    QCOMPARE(other->satellites_, main->satellites_);
    delete other;
}

// A contour shows only if the sensor's switch and the body's switch are both on; the same goes for
// the filled surface. The pen stands for the contour and the brush for the surface, so each can be
// checked alone.
void TestSensorStation::bodySwitches()
{
    StationMap map;
    SensorStation* sensor = map.addStation(QStringLiteral("Kourou"), 30.0);
    sensor->fixedAltitude_ = 700.0;
    map.init();
    sensor->init(map.scene.get(), &map.updater);
    map.update();
    // Finds the first polygon below the surface item, or null if there is none. It searches anew
    // on each call, so the checks hold even if the children are replaced.
    auto polygon = [&]() -> QGraphicsPolygonItem* {
        for (QGraphicsItem* child : sensor->getSurfaceItem()->childItems())
            if (auto* shape = dynamic_cast<QGraphicsPolygonItem*>(child))
                return shape;
        return nullptr;
    };
    // Guards the dereferences that follow: the polygon is there even while both switches are off.
    QVERIFY(polygon());
    QCOMPARE(polygon()->pen().style(), Qt::NoPen);
    QCOMPARE(polygon()->brush().style(), Qt::NoBrush);

    // The body's switches are off: the sensor's own switches are stored, nothing shows.
    sensor->setContourVisible(true);
    sensor->setSurfaceVisible(true);
    QVERIFY(sensor->isContourVisible() && sensor->isSurfaceVisible());
    QCOMPARE(polygon()->pen().style(), Qt::NoPen);
    QCOMPARE(polygon()->brush().style(), Qt::NoBrush);

    // Setting the body's switch is followed by passing the sensor its own stored value again, so
    // that the pen is worked out anew from both switches. The brush must not change with it.
    map.earth->switches().stationSensorContours = true;
    sensor->setContourVisible(sensor->isContourVisible());
    QVERIFY(polygon()->pen().style() != Qt::NoPen);
    QCOMPARE(polygon()->brush().style(), Qt::NoBrush);
    map.earth->switches().stationSensorSurfaces = true;
    sensor->setSurfaceVisible(sensor->isSurfaceVisible());
    QCOMPARE(polygon()->brush().style(), Qt::SolidPattern);
    // rgb() leaves out the alpha, so the fill opacity of 30 does not disturb the comparison.
    QCOMPARE(polygon()->brush().color().rgb(), QColor(Qt::blue).rgb());

    // The body's switch is still on here, so the sensor's own switch alone is enough to hide the
    // contour.
    sensor->setContourVisible(false);
    QCOMPARE(polygon()->pen().style(), Qt::NoPen);
}

// In the zenith view only sensors of the reference station may be initialised. Any other station's
// sensor throws, and must not be left registered with the updater.
void TestSensorStation::zenith()
{
    StationMap map(Carto::ZenithMode);
    FakeStation* reference = nullptr;
    SensorStation* sensor = map.addStation(QStringLiteral("Kourou"), 30.0, &reference);
    SensorStation* other = map.addStation(QStringLiteral("Aussaguel"), 30.0);
    map.init();
    // The reference station roots the tree and maps the sky on a unit sphere.
    reference->setAsRoot(true);
    Geometry::SphericalCoordSystem sky(1.0, 0.0, true);
    // The coordinate system is passed by address, so it has to live through the updates below.
    Geometry::setCurrentCoordSystem(&sky);
    sensor->init(map.scene.get(), &map.updater);
    QCOMPARE(sensor->getContours().size(), 1);
    map.update();
    QCOMPARE(sensor->getContours().first().getPoints().size(), int(Carto::sensorSectionCount));
    QCOMPARE(thrownText([&] { other->init(map.scene.get(), &map.updater); }),
             QStringLiteral("Only sensors belonging to RefObject should be instantiated"));
    QVERIFY(!map.updater.isRegistered(other));
}

// Compares the ring with a closed formula, then the drawn map with a reference image. The station
// sits at its real latitude and longitude, which exercises the whole chain of rotations.
void TestSensorStation::kourouRingOnTheMap()
{
    StationMap map;
    const double lat = 5.2 * M_PI / 180.0;
    const double lon = -52.8 * M_PI / 180.0;
    // In radians, unlike addStation(), which takes degrees and is given about 28.65.
    const double halfAngle = 0.5;
    const double altitude = 20000.0;
    FakeStation* kourou = nullptr;
    SensorStation* radar = map.addStation(QStringLiteral("Kourou"), halfAngle * 180.0 / M_PI, &kourou);
    // The local frame: x north, y west, z up; the sensor's attitude is the identity, so its
    // boresight (the attitude's +z) looks up.
    const QVector3D up(float(std::cos(lat) * std::cos(lon)), float(std::cos(lat) * std::sin(lon)),
                       float(std::sin(lat)));
    // The derivative of the up vector by latitude, hence of unit length and perpendicular to it.
    const QVector3D north(float(-std::sin(lat) * std::cos(lon)), float(-std::sin(lat) * std::sin(lon)),
                          float(std::cos(lat)));
    // The order of the factors matters. At latitude and longitude 0, up is (1, 0, 0) and north (0,
    // 0, 1), which gives (0, -1, 0), pointing west. North, west and up then form a right-handed
    // frame, as fromAxes() needs.
    const QVector3D west = QVector3D::crossProduct(up, north);
    kourou->setPosition(up * float(R));
    kourou->setOrientation(QQuaternion::fromAxes(north, west, up));
    // Replaces the 90 degree turn from addStation(), which was meant for an unrotated station;
    // here the station's own orientation already takes +z to up.
    map.builder.setConstantOrientation(radar, QQuaternion());
    CommonSensorProp* prop = radar->getSensorProp();
    prop->setFillColor(QColor(40, 90, 220));
    prop->setFillOpacity(50);
    prop->getLineStyle()->setColor(Qt::red);
    prop->getLineStyle()->setWidth(2);
    radar->fixedAltitude_ = altitude;
    map.init();
    radar->init(map.scene.get(), &map.updater);
    // The body's switches are set before the sensor's, so the two setters below find them on.
    map.earth->switches().stationSensorContours = true;
    map.earth->switches().stationSensorSurfaces = true;
    radar->setContourVisible(true);
    radar->setSurfaceVisible(true);
    map.update();

    // Every point at the raised sphere, at the central angle of a ray leaving the ground at
    // the half-angle from the zenith.
    const double centralAngle = halfAngle - std::asin(R * std::sin(halfAngle) / (R + altitude));
    const QVector<QVector3D>& ring = radar->getContours().first().getPoints();
    QCOMPARE(ring.size(), int(Carto::sensorSectionCount));
    for (const QVector3D& p : ring) {
        QVERIFY(std::fabs(p.length() - (R + altitude)) < 1e-3 * R);
        // Rounding can push the dot product of two unit vectors just above 1, where acos() would
        // return NaN.
        const double angle = std::acos(std::min(1.0, double(QVector3D::dotProduct(p.normalized(), up))));
        QVERIFY2(std::fabs(angle - centralAngle) < 1e-4, qPrintable(QString::number(angle - centralAngle)));
    }

    // Twice as wide as high, like 360 degrees of longitude by 180 of latitude.
    const QImage image = RenderCheck::renderScene(*map.scene, map.scene->sceneRect(), QSize(360, 180));
    QString why;
    QVERIFY2(RenderCheck::matches(image, QStringLiteral("sensor_station_kourou"), RenderCheck::Tolerance(), &why),
             qPrintable(why));
}

// The sensors are never initialised directly here; map.init() has to reach them through the real
// station.
void TestSensorStation::surfaceViewThroughTheStation()
{
    SensorMap map;
    auto* kourou = dynamic_cast<Carto::GroundStation*>(
        map.builder.addGroundStation(QStringLiteral("Kourou"), map.earth, 5.2, -52.8, 10.0));
    QVERIFY(kourou);
    auto* antenna = dynamic_cast<SensorStation*>(kourou->getMainSensor());
    auto* radar = dynamic_cast<SensorStation*>(map.builder.addStationSensor(QStringLiteral("Radar"), kourou));
    QVERIFY(antenna && radar);
    // Radians are given directly here, without the conversion made in addStation().
    for (SensorStation* sensor : {antenna, radar})
        sensor->getSensorProp()->setHalfAngles(0.5, 0.5);
    antenna->fixedAltitude_ = 700.0;
    // Set to differ from the antenna, so that the check for mode 0 below proves the antenna's
    // settings were copied over it.
    radar->altitudeMode_ = 1;
    map.init();

    // The station hung its sensors below its local frame, gave the radar the antenna's
    // settings and initialised both.
    QCOMPARE(radar->altitudeMode_, 0);
    QCOMPARE(radar->fixedAltitude_, 700.0);
    QVERIFY(map.updater.isRegistered(antenna) && map.updater.isRegistered(radar));
    map.update();
    for (SensorStation* sensor : {antenna, radar}) {
        QCOMPARE(sensor->getContours().size(), 1);
        QCOMPARE(sensor->getContours().first().getPoints().size(), int(Carto::sensorSectionCount));
        for (double radius : radiiOf(sensor->getContours().first()))
            QVERIFY(std::fabs(radius - (R + 700.0)) < 1e-3 * R);
        QVERIFY(!sensor->getSurfaceItem()->getPolygons().isEmpty());
    }
}

// Follows the reference station's sensors through the zenith view, then the mask attached to one
// of them through its visibility switches.
void TestSensorStation::zenithThroughTheStationWithMasks()
{
    SensorMap map(Carto::ZenithMode, new Geometry::AzimuthalProjection);
    auto* kourou = dynamic_cast<Carto::GroundStation*>(
        map.builder.addGroundStation(QStringLiteral("Kourou"), map.earth, 5.2, -52.8, 10.0));
    auto* toulouse = dynamic_cast<Carto::GroundStation*>(
        map.builder.addGroundStation(QStringLiteral("Toulouse"), map.earth, 43.6, 1.4, 150.0));
    auto* antenna = dynamic_cast<SensorStation*>(kourou->getMainSensor());
    auto* radar = dynamic_cast<SensorStation*>(map.builder.addStationSensor(QStringLiteral("Radar"), kourou));
    auto* theirs = dynamic_cast<SensorStation*>(toulouse->getMainSensor());
    QVERIFY(kourou && toulouse && antenna && radar && theirs);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hills.txt"));
    {
        // The inner scope closes the file, so its content is on disk before the mask is created
        // from the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&file) << "WUX_MASK_VERS = 1.0\n10 20\n10 30\n20 30\n";
    }
    auto* mask = dynamic_cast<Carto::MaskSurface*>(map.builder.addMaskSurface(QStringLiteral("Hills"), antenna, path));
    QVERIFY(mask);

    // These steps are done by hand in place of map.init(). The reference station is chosen before
    // the body is initialised, because that initialisation sets up its sensors and passes over
    // those of the other station.
    map.earth->setParentTransform(map.ownProject()->getRootTransform());
    kourou->setReferenceMode(Carto::ZenithMode);
    map.earth->init(map.scene.get(), &map.updater);

    // Only the reference station's sensors are set up, each with one far contour.
    QVERIFY(map.updater.isRegistered(antenna) && map.updater.isRegistered(radar));
    QVERIFY(!map.updater.isRegistered(theirs));
    QCOMPARE(thrownText([&] { theirs->init(map.scene.get(), &map.updater); }),
             QStringLiteral("Only sensors belonging to RefObject should be instantiated"));
    map.update();
    for (SensorStation* sensor : {antenna, radar}) {
        QCOMPARE(sensor->getContours().size(), 1);
        QCOMPARE(sensor->getContours().first().getPoints().size(), int(Carto::sensorSectionCount));
    }

    // The mask hangs below the sensor and stays hidden until the sensor's switch is on.
    QCOMPARE(mask->getParentTransform(), static_cast<Geometry::Transform*>(antenna->getRotation()));
    // Counts the mask's items by their z value of 105. isVisible() is also false for an item whose
    // parent is hidden, so this measures what the scene really shows.
    auto shownItems = [&] {
        int shown = 0;
        for (QGraphicsItem* item : map.scene->items())
            if (item->zValue() == 105.0 && item->isVisible())
                ++shown;
        return shown;
    };
    // Index 0 is the mask's own visibility and index 1, read further down, that of its label.
    mask->setVisibility(0, true);
    QVERIFY(!mask->isShown());
    QCOMPARE(shownItems(), 0);
    antenna->setMasksVisible(true);
    QVERIFY(mask->isShown());
    QCOMPARE(shownItems(), 1);
    // The label switch takes the mask's shown state.
    antenna->setMaskTextsVisible(true);
    QVERIFY(mask->getVisibility(1));
    // The mask's own switch is still on, so hiding it here is the work of the sensor's switch
    // alone.
    antenna->setMasksVisible(false);
    QVERIFY(!mask->isShown());
    QCOMPARE(shownItems(), 0);
}

// Provides the application object that the graphics scene and rendering need. The moc output is
// included below because the test class is declared in a source file.
QTEST_MAIN(TestSensorStation)
#include "tst_SensorStation.moc"
