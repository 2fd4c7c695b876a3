/*
 * Checks where a ground station is placed, what its icon, label and tooltip show, when it is
 * hidden, and how its sensors are set up when it is the reference of a zenith view. The usual path
 * is to build a Map, add a body and a station, make the body the reference, call map.start(), and
 * read the station's transform or graphics item back. Precisions, sensor log, current projection
 * and current coordinate system are globals that outlive a test, so init() and cleanup() reset
 * them around each run.
 */
#include "Carto/Entities/GroundStation.h"

#include "Carto/Entities/Body.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/GeoPosition.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/IconItem.h"

#include "GeometryFakes.h"
#include "SurfaceEntities.h"

#include <QtTest>

#include <cmath>

using namespace Orbiscan;
using namespace SurfaceEntities;
using Carto::GroundStation;

namespace {

// In kilometres, like getAltitude(); the altitudes handed to map.station() are in metres.
const double earthRadius = 6378.137;

// Computes the expected local axes in the body's frame from the angles alone, independently of the
// quaternion that localAxes() compares them with. Latitude 0, longitude 0 gives north (0, 0, 1),
// west (0, -1, 0) and up (1, 0, 0); north cross west is up, so the triad is right-handed.
QVector3D unit(double latDeg, double lonDeg, int which)
{
    const double lat = qDegreesToRadians(latDeg);
    const double lon = qDegreesToRadians(lonDeg);
    switch (which) {
    case 0: // north
        return QVector3D(float(-std::sin(lat) * std::cos(lon)), float(-std::sin(lat) * std::sin(lon)),
                         float(std::cos(lat)));
    case 1: // west
        return QVector3D(float(std::sin(lon)), float(-std::cos(lon)), 0.0f);
    default: // up
        return QVector3D(float(std::cos(lat) * std::cos(lon)), float(std::cos(lat) * std::sin(lon)),
                         float(std::sin(lat)));
    }
}

} // namespace

class TestGroundStation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void position_data();
    void position();
    void localAxes_data();
    void localAxes();
    void tooltip();
    void zenithReference();
    void withoutMainSensor();
    void hiddenBelowTheHorizon_data();
    void hiddenBelowTheHorizon();
    void kinds_data();
    void kinds();
    void modeTexts();
    void updateTrigger_data();
    void updateTrigger();
};

// QtTest calls this before each test function and each data row. The expected texts depend on
// these values: 4 gives 5.2000° and 2 gives 1500.00 m in tooltip(), which itself leaves
// geographicPrecision at 1.
void TestGroundStation::init()
{
    sensorLog().clear();
    Orbiscan::geographicPrecision = 4;
    Orbiscan::cartesianPrecision = 2;
}

// The test's local Map is already destroyed here, so the global pointers are cleared before the
// next test can follow them.
void TestGroundStation::cleanup()
{
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void TestGroundStation::position_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("alt");
    QTest::addColumn<double>("expectedLat");
    QTest::addColumn<double>("expectedLon");
    QTest::addColumn<double>("expectedAltKm");
    // Crossing a pole mirrors the latitude and turns the longitude by 180: 180 - 100 = 80, and 10
    // + 180 = 190 wraps to -170.
    QTest::newRow("latitude 100 folds over the north pole") << 100.0 << 10.0 << 0.0 << 80.0 << -170.0 << 0.0;
    QTest::newRow("latitude -100 folds over the south pole") << -100.0 << 0.0 << 0.0 << -80.0 << -180.0 << 0.0;
    // The poles differ: exactly 90 already counts as folded, so longitude 0 becomes -180, while
    // exactly -90 is left alone.
    QTest::newRow("latitude 90 turns the longitude") << 90.0 << 0.0 << 0.0 << 90.0 << -180.0 << 0.0;
    QTest::newRow("latitude -90 keeps the longitude") << -90.0 << 0.0 << 0.0 << -90.0 << 0.0 << 0.0;
    QTest::newRow("longitude 190 wraps") << 0.0 << 190.0 << 0.0 << 0.0 << -170.0 << 0.0;
    QTest::newRow("longitude 180 is -180") << 0.0 << 180.0 << 0.0 << 0.0 << -180.0 << 0.0;
    QTest::newRow("1500 m is 1.5 km") << 5.0 << -52.0 << 1500.0 << 5.0 << -52.0 << 1.5;
}

void TestGroundStation::position()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, alt);
    QFETCH(double, expectedLat);
    QFETCH(double, expectedLon);
    QFETCH(double, expectedAltKm);
    Map map(Carto::SurfaceMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    GroundStation* station = map.station(QStringLiteral("Kourou"), earth, lat, lon, alt);
    earth->setReferenceMode(Carto::SurfaceMode);
    map.start(earth);

    QVERIFY(qAbs(station->getLatitude() - expectedLat) < 1e-9);
    QVERIFY2(qAbs(station->getLongitude() - expectedLon) < 1e-9, qPrintable(QString::number(station->getLongitude())));
    QVERIFY(qAbs(station->getAltitude() - expectedAltKm) < 1e-9);
    // The getters above could agree while the transform is wrong, so the transform's origin is
    // also compared with the point that the body's own coordinate system gives.
    const QVector3D expected =
        earth->getCoordSystem()->toCartesian(Geometry::GeoPosition(expectedLat, expectedLon, expectedAltKm));
    const QVector3D inBody = station->getTransform()->transformPoint(QVector3D());
    // Floats near 6378 are about 0.0005 apart, so a tolerance of 0.001 km is some two steps; a
    // much tighter one could fail on rounding alone.
    QVERIFY2((inBody - expected).length() < 1e-3f,
             qPrintable(QStringLiteral("%1 %2 %3").arg(inBody.x()).arg(inBody.y()).arg(inBody.z())));
}

// The rows take both signs of latitude and longitude, so a sign slip shows; at (0, 0) both sines
// vanish and would hide it.
void TestGroundStation::localAxes_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::newRow("equator, Greenwich") << 0.0 << 0.0;
    QTest::newRow("Kourou") << 5.2 << -52.8;
    QTest::newRow("southern, east") << -33.9 << 151.2;
    QTest::newRow("high north") << 78.2 << 15.4;
}

void TestGroundStation::localAxes()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    Map map(Carto::SurfaceMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    GroundStation* station = map.station(QStringLiteral("S"), earth, lat, lon, 0.0);
    earth->setReferenceMode(Carto::SurfaceMode);
    map.start(earth);

    // The quaternion carries local axes into the body's frame. The names, the axes and the cases
    // of unit() share one index, so their order must stay the same.
    const QQuaternion q = station->getRotation()->getQuaternion();
    const char* names[] = {"x is north", "y is west", "z is up"};
    const QVector3D axes[] = {QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)};
    for (int i = 0; i < 3; ++i) {
        const QVector3D got = q.rotatedVector(axes[i]);
        QVERIFY2((got - unit(lat, lon, i)).length() < 1e-5f, names[i]);
    }
}

// The tooltip sits on the image child, found by its type UserType + 6, and not on the icon item
// itself. It shows the altitude in metres although getAltitude() returns kilometres.
void TestGroundStation::tooltip()
{
    Map map(Carto::SurfaceMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    GroundStation* kourou = map.station(QStringLiteral("Kourou"), earth, 5.2, -52.8, 1500.0);
    // This name must come through unchanged in meaning: %1 must not be taken for a placeholder by
    // QString::arg(), and the angle brackets must be escaped so that they do not act as
    // formatting.
    GroundStation* odd = map.station(QStringLiteral("%1 <b>"), earth, -10.0, 20.0, 0.0);
    earth->setReferenceMode(Carto::SurfaceMode);
    map.start(earth);
    // Texts are written once: a later precision does not show.
    Orbiscan::geographicPrecision = 1;

    QCOMPARE(kourou->getItem()->toolTip(), QString());
    QGraphicsItem* image = nullptr;
    for (QGraphicsItem* child : kourou->getItem()->childItems())
        if (child->type() == QGraphicsItem::UserType + 6)
            image = child;
    QVERIFY(image);
    QCOMPARE(image->toolTip(),
             QStringLiteral("<pre><center><b><font color=\"#FFA812\">Kourou</font></b></center>Latitude  : "
                            "<b>5.2000°</b><br>Longitude : <b>-52.8000°</b><br>Altitude  : <b>1500.00</b> m</pre>"));
    QCOMPARE(kourou->getItem()->getText(), QStringLiteral("Kourou"));
    QCOMPARE(kourou->getItem()->getFullName(), kourou->getFullName());
    QCOMPARE(kourou->getItem()->zValue(), 110.0);
    for (QGraphicsItem* child : odd->getItem()->childItems())
        if (child->type() == QGraphicsItem::UserType + 6)
            QVERIFY2(child->toolTip().startsWith(
                         QStringLiteral("<pre><center><b><font color=\"#FFA812\">%1 &lt;b&gt;</font></b></center>"
                                        "Latitude  : <b>-10.0000°</b>")),
                     qPrintable(child->toolTip()));
}

// As the reference of a zenith view the station gets no icon and no place in the updater, while a
// neighbour on the same body and a station on the Moon do get icons. Its sensors are initialised
// and take over the main sensor's altitude settings.
void TestGroundStation::zenithReference()
{
    Map map(Carto::ZenithMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    Carto::Body* moon = map.body(QStringLiteral("Moon"), 1737.4, QVector3D(384400.0f, 0.0f, 0.0f));
    GroundStation* reference = map.station(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0);
    map.builder.addStationSensor(QStringLiteral("Radar"), reference);
    map.builder.addStationSensor(QStringLiteral("Camera"), reference);
    GroundStation* neighbour = map.station(QStringLiteral("Toulouse"), earth, 43.6, 1.4, 150.0);
    GroundStation* lunar = map.station(QStringLiteral("Base"), moon, 0.0, 0.0, 0.0);
    Map::mainSensor(reference)->altitudeMode_ = CommonSensorStation::eSatelliteAltitudes;
    Map::mainSensor(reference)->fixedAltitude_ = 700.0;

    earth->setParentTransform(nullptr);
    // Makes the station the root and also installs the global coordinate system that is read just
    // below.
    reference->setReferenceMode(Carto::ZenithMode);
    QVERIFY(reference->isRoot());
    auto* sky = dynamic_cast<Geometry::SphericalCoordSystem*>(Geometry::currentCoordSystem);
    QVERIFY(sky);
    // A unit sphere whose longitude runs the other way: azimuth 90 (east) is local y < 0.
    const QVector3D east = sky->toCartesian(Geometry::GeoPosition(0.0, 90.0, 0.0));
    QVERIFY((east - QVector3D(0.0f, -1.0f, 0.0f)).length() < 1e-6f);
    QVERIFY(qAbs(sky->toCartesian(Geometry::GeoPosition(90.0, 0.0, 0.0)).length() - 1.0f) < 1e-6f);

    // map.start() is given the Moon, so the Earth, which carries the reference and the neighbour,
    // is initialised by hand first.
    earth->init(map.scene.get(), map.updater.get());
    map.start(moon);

    QVERIFY(!reference->getItem());
    QVERIFY(!map.updater->isRegistered(reference));
    QVERIFY(neighbour->getItem());
    QVERIFY(map.updater->isRegistered(neighbour));
    QVERIFY(lunar->getItem());
    // The order matters: the main sensor, Antenna, is initialised first, and each further sensor
    // copies from it before its own init().
    QCOMPARE(sensorLog(), QStringList({QStringLiteral("init Antenna"), QStringLiteral("copy Radar from Antenna"),
                                       QStringLiteral("init Radar"), QStringLiteral("copy Camera from Antenna"),
                                       QStringLiteral("init Camera")}));
    for (CommonSensorStation* sensor : reference->getSensors()) {
        QCOMPARE(sensor->altitudeMode_, int(CommonSensorStation::eSatelliteAltitudes));
        QCOMPARE(sensor->fixedAltitude_, 700.0);
        QCOMPARE(dynamic_cast<FakeSensor*>(sensor)->parentTransform,
                 static_cast<Geometry::Transform*>(reference->getRotation()));
    }
    QCOMPARE(Map::mainSensor(reference)->parentTransform, static_cast<Geometry::Transform*>(reference->getRotation()));
}

// Without a main sensor the station still gets its icon, and the log shows that Radar is neither
// initialised nor given copied settings.
void TestGroundStation::withoutMainSensor()
{
    Map map(Carto::SurfaceMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    GroundStation* station = map.station(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0, QString());
    map.builder.addStationSensor(QStringLiteral("Radar"), station);
    earth->setReferenceMode(Carto::SurfaceMode);
    map.start(earth);
    QVERIFY(station->getItem());
    QVERIFY(sensorLog().isEmpty());
}

void TestGroundStation::hiddenBelowTheHorizon_data()
{
    QTest::addColumn<bool>("withObserver");
    QTest::addColumn<QVector3D>("observer");
    QTest::addColumn<bool>("shown");
    // The station stands at latitude 0, longitude 0: its up is the body's x axis.
    QTest::newRow("observer overhead") << true << QVector3D(20000.0f, 0.0f, 0.0f) << true;
    QTest::newRow("observer on the far side") << true << QVector3D(-20000.0f, 0.0f, 0.0f) << false;
    // The station's horizon plane is x = 6378.137, so this point lies about 1.1 km below it. It is
    // still some 8103 km from the centre, well outside the Earth, which shows that the plane
    // decides and not the body's surface.
    QTest::newRow("observer just below the plane") << true << QVector3D(6377.0f, 5000.0f, 0.0f) << false;
    QTest::newRow("without observer") << false << QVector3D() << true;
}

void TestGroundStation::hiddenBelowTheHorizon()
{
    QFETCH(bool, withObserver);
    QFETCH(QVector3D, observer);
    QFETCH(bool, shown);
    Map map(Carto::SurfaceMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    GroundStation* station = map.station(QStringLiteral("S"), earth, 0.0, 0.0, 0.0);
    earth->setReferenceMode(Carto::SurfaceMode);
    map.start(earth);
    GeometryFakes::Frame eye;
    // Below the Earth's rotation the row's vector is read in body axes, where the station's up is
    // x.
    eye.setParentTransform(earth->getRotation());
    eye.setPosition(observer);
    if (withObserver)
        station->setObserver(&eye);
    // The switches are turned on first, so that a hidden icon can be put down to the horizon and
    // not to a switch.
    earth->switches().stations = true;
    station->setVisibility(0, true, true);

    // On the map of its own body the station is refreshed with the projection.
    map.updater->updateOnProjectionChanged(at("2024-01-01T12:00:00"));
    QCOMPARE(station->getItem()->isVisible(), shown);
    QCOMPARE(station->isBelowHorizon(), !shown);
    // Switches do not override the horizon.
    station->setVisibility(2, true, true);
    QCOMPARE(station->getItem()->isVisible(), shown);
}

// Icon and label each depend on the station's own switch and on the body's. Kinds 0 and 1 set the
// own switch along with the body's state; kinds 2 and 3 leave the own switch alone. The icon's own
// switch starts off and the label's starts on, which is why a lone kind 2 shows no icon.
void TestGroundStation::kinds_data()
{
    QTest::addColumn<QList<int>>("calls"); // kind, enabled, bodyEnabled, ...
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("label");
    QTest::newRow("hidden at first") << QList<int>() << false << true;
    QTest::newRow("kind 0 with the body on") << QList<int>{0, 1, 1} << true << true;
    QTest::newRow("kind 0 with the body off") << QList<int>{0, 1, 0} << false << true;
    QTest::newRow("kind 1 off hides the label") << QList<int>{0, 1, 1, 1, 0, 1} << true << false;
    QTest::newRow("kind 2 keeps the own icon switch off") << QList<int>{2, 1, 1} << false << true;
    // Traced: {0, 1, 0} turns the own switch on while the body is off, so nothing shows; {2, 1, 1}
    // turns the body on, and the remembered own switch lets the icon appear.
    QTest::newRow("kind 2 follows the own switch") << QList<int>{0, 1, 0, 2, 1, 1} << true << true;
    QTest::newRow("kind 2 off hides, kind 2 on shows again") << QList<int>{0, 1, 1, 2, 0, 0, 2, 1, 1} << true << true;
    QTest::newRow("kind 3 leaves the own label switch") << QList<int>{0, 1, 1, 1, 0, 1, 3, 1, 1} << true << false;
    QTest::newRow("kind 3 off hides the label") << QList<int>{0, 1, 1, 3, 0, 0} << true << false;
    QTest::newRow("kind 7 acts as kind 0") << QList<int>{7, 1, 1} << true << true;
}

void TestGroundStation::kinds()
{
    QFETCH(QList<int>, calls);
    QFETCH(bool, icon);
    QFETCH(bool, label);
    Map map(Carto::SurfaceMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    GroundStation* station = map.station(QStringLiteral("S"), earth, 0.0, 0.0, 0.0);
    earth->setReferenceMode(Carto::SurfaceMode);
    map.start(earth);
    // Takes the list in whole triples; an empty list makes no call and so checks the state right
    // after start().
    for (int i = 0; i + 2 < calls.size(); i += 3)
        station->setVisibility(calls[i], calls[i + 1] != 0, calls[i + 2] != 0);
    QCOMPARE(station->getItem()->isVisible(), icon);
    Graphics::IconItem* item = station->getItem();
    bool labelVisible = false;
    // isVisibleTo(item) gives the label's state relative to the icon. isVisible() would be false
    // under a hidden icon and could not confirm a row with the icon off and the label on.
    for (QGraphicsItem* child : item->childItems())
        if (child->type() != QGraphicsItem::UserType + 6)
            labelVisible = child->isVisibleTo(item);
    QCOMPARE(labelVisible, label);
}

void TestGroundStation::modeTexts()
{
    Map map(Carto::SurfaceMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    GroundStation* station = map.station(QStringLiteral("S"), earth, 0.0, 0.0, 0.0);
    QCOMPARE(thrownText([&] { station->setReferenceMode(Carto::SurfaceMode); }),
             QStringLiteral("Invalid reference mode for GroundStation"));
    QCOMPARE(thrownText([&] { station->setReferenceMode(Carto::SensorMode); }),
             QStringLiteral("Invalid reference mode for GroundStation"));
    // A refused mode must leave the station as it was, not half turned into a root.
    QVERIFY(!station->isRoot());

    Carto::Factory factory;
    // Made directly by the factory, this station has a project but no body, so the calls below
    // that need the body must throw.
    std::unique_ptr<CommonGroundStation> alone(factory.newGroundStation(map.builder.project()));
    auto* orphan = dynamic_cast<GroundStation*>(alone.get());
    QVERIFY(orphan);
    Carto::Updater surface(Carto::SurfaceMode);
    QCOMPARE(thrownText([&] { orphan->init(map.scene.get(), &surface); }),
             QStringLiteral("Ground Station is not attached to any body."));
    QCOMPARE(thrownText([&] { orphan->getUpdateTrigger(Carto::SkyMode); }),
             QStringLiteral("Ground Station is not attached to any body."));
    // init() has to throw before it makes the item or registers, so that the updater is not left
    // holding a station that failed to start.
    QVERIFY(!orphan->getItem());
    QVERIFY(!surface.isRegistered(orphan));
}

void TestGroundStation::updateTrigger_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bodyIsRoot");
    QTest::addColumn<int>("trigger");
    // Trigger 0 is the refresh with the projection, used when the station stands on the map of its
    // own body. The other five rows expect trigger 1.
    QTest::newRow("surface view of its body") << 0 << true << 0;
    QTest::newRow("surface view of another body") << 0 << false << 1;
    QTest::newRow("sensor view") << 1 << false << 1;
    QTest::newRow("sky view") << 2 << false << 1;
    QTest::newRow("nadir view") << 3 << false << 1;
    QTest::newRow("zenith view") << 4 << false << 1;
}

void TestGroundStation::updateTrigger()
{
    QFETCH(int, mode);
    QFETCH(bool, bodyIsRoot);
    QFETCH(int, trigger);
    Map map(Carto::SurfaceMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    GroundStation* station = map.station(QStringLiteral("S"), earth, 0.0, 0.0, 0.0);
    if (bodyIsRoot)
        earth->setReferenceMode(Carto::SurfaceMode);
    // Asked without map.start(), so the answer must follow from the mode and from whether the body
    // is the root. The flags are 2 in each mode.
    QCOMPARE(int(station->getUpdateTrigger(static_cast<Carto::UpdatableMode>(mode))), trigger);
    QCOMPARE(station->getUpdateFlags(static_cast<Carto::UpdatableMode>(mode)), 2);
}

QTEST_MAIN(TestGroundStation)
#include "tst_GroundStation.moc"
