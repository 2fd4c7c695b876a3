/*
 * Exercises the parts of a sensor that a footprint rests on: accepting a reference mode, casting a
 * ray at the Earth, placing itself from a position and an attitude, and rebuilding its list of
 * section directions. Most tests add a satellite sensor to a SensorMap, then call init, which
 * builds the directions, and, where transforms matter, update, which sets them for a time.
 * Failures are checked by the text of the exception, together with the state that must survive it.
 */
#include "Carto/Sensors/Sensor.h"

#include "Carto/Sensors/ComputeSection.h"
#include "Carto/Sensors/SensorContour3D.h"
#include "Geometry/SphericalCoordSystem.h"

#include "SensorMap.h"
#include "ThrowsAndTimes.h"

#include <CommonSensorProp.h>
#include <MyException.h>

#include <QtTest>

#include <cmath>

using namespace Orbiscan;

namespace {

const double R = SensorMap::earthRadius;

// No default tolerance: the callers compare both unit vectors and points thousands of kilometres
// out, where a float resolves only about 0.0005.
bool near(const QVector3D& a, const QVector3D& b, float tolerance)
{
    return (a - b).length() < tolerance;
}

} // namespace

class TestSensor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void referenceMode_data();
    void referenceMode();
    void castRay_data();
    void castRay();
    void geometryPass();
    void recomputeSectionsClamps_data();
    void recomputeSectionsClamps();
    void unknownApertureKeepsTheOldDirections();
    void maskSwitches();
    void contourProjectsNothingWhenEmpty();
};

void TestSensor::referenceMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("surface") << 0 << "Invalid reference mode for SensorSatellite";
    QTest::newRow("sensor") << 1 << "";
    QTest::newRow("sky") << 2 << "Invalid reference mode for SensorSatellite";
    QTest::newRow("zenith") << 4 << "Invalid reference mode for SensorSatellite";
}

void TestSensor::referenceMode()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    SensorMap map(Carto::SensorMode);
    Carto::SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    // The current coordinate system is global, so it is cleared first: afterwards null shows that
    // a refused mode changed nothing there, and a spherical system that the mode was accepted.
    Geometry::setCurrentCoordSystem(nullptr);
    QCOMPARE(thrownText([&] { sensor->setReferenceMode(Carto::UpdatableMode(mode)); }), text);
    if (text.isEmpty()) {
        QVERIFY(sensor->getRotation()->isRoot());
        QVERIFY(dynamic_cast<Geometry::SphericalCoordSystem*>(Geometry::currentCoordSystem));
    } else {
        QVERIFY(!sensor->isRoot());
        QVERIFY(!Geometry::currentCoordSystem);
    }
}

void TestSensor::castRay_data()
{
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<bool>("far");
    QTest::addColumn<bool>("hits");
    QTest::addColumn<QVector3D>("expected");
    // The sensor 700 km above (R, 0, 0), boresight to the centre: section +x is the body's -x.
    QTest::newRow("boresight, near") << QVector3D(1, 0, 0) << 0.0 << false << true << QVector3D(float(R), 0, 0);
    // The ray enters the sphere at +R and leaves it at -R; far selects the exit.
    QTest::newRow("boresight, far") << QVector3D(1, 0, 0) << 0.0 << true << true << QVector3D(float(-R), 0, 0);
    // The altitude widens the sphere that is hit, to R + 300 here, so the point lies 400 km below
    // the sensor.
    QTest::newRow("boresight, 300 km up")
        << QVector3D(1, 0, 0) << 300.0 << false << true << QVector3D(float(R + 300), 0, 0);
    // A miss still fills the output, with the unit direction of the ray in the body's frame:
    // section -x is body +x.
    QTest::newRow("away from the body") << QVector3D(-1, 0, 0) << 0.0 << false << false << QVector3D(1, 0, 0);
}

void TestSensor::castRay()
{
    QFETCH(QVector3D, direction);
    QFETCH(double, altitude);
    QFETCH(bool, far);
    QFETCH(bool, hits);
    QFETCH(QVector3D, expected);
    SensorMap map;
    Carto::SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    map.init();
    map.update();
    // The path from the sensor's frame to the Earth's is built after update, since it depends on
    // the transforms set there.
    Geometry::GeometricalPath path(sensor->getRotation(), map.earth->getTransform());
    path.simplify();
    QVector3D out;
    QCOMPARE(sensor->castRay(direction, &path, &out, altitude, far), hits);
    QVERIFY2(near(out, expected, hits ? 1e-2f : 1e-5f),
             qPrintable(QStringLiteral("%1 %2 %3").arg(out.x()).arg(out.y()).arg(out.z())));
}

void TestSensor::geometryPass()
{
    SensorMap map;
    Carto::SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    // Three unequal axis components make a swapped or mirrored axis show up.
    const QQuaternion attitude = QQuaternion::fromAxisAndAngle(QVector3D(1, 2, 3).normalized(), 40);
    // Positions go in as metres and come out of the transform in kilometres, so -2000 becomes -2.
    map.builder.setConstantPosition(sensor, QVector3D(1000, -2000, 3500));
    map.builder.setConstantOrientation(sensor, attitude);
    map.init();
    map.update();
    QVERIFY(near(sensor->getTransform() ? static_cast<Geometry::Translation*>(sensor->getTransform())->getOffset()
                                        : QVector3D(),
                 QVector3D(1, -2, 3.5), 1e-5f));
    // The boresight is the attitude's +z.
    const QVector3D boresight = sensor->getRotation()->getQuaternion().rotatedVector(QVector3D(1, 0, 0));
    QVERIFY(near(boresight, attitude.rotatedVector(QVector3D(0, 0, 1)), 1e-5f));
}

void TestSensor::recomputeSectionsClamps_data()
{
    QTest::addColumn<uint>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("128") << 128u << 128;
    QTest::newRow("below the minimum") << 3u << 16;
    QTest::newRow("zero") << 0u << 16;
    // Above the range of int: a conversion to a signed value before the clamp would give
    // -294967296 and so the minimum instead of the maximum.
    QTest::newRow("above the maximum") << 4000000000u << 4096;
    QTest::newRow("the maximum") << 4096u << 4096;
}

void TestSensor::recomputeSectionsClamps()
{
    QFETCH(uint, count);
    QFETCH(int, expected);
    SensorMap map;
    Carto::SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    map.init();
    QCOMPARE(sensor->getSectionDirections().size(), int(Carto::sensorSectionCount));
    sensor->recomputeSections(count);
    QCOMPARE(sensor->getSectionDirections().size(), expected);
    QCOMPARE(int(sensor->getSectionComputer()->getCount()), expected);
}

void TestSensor::unknownApertureKeepsTheOldDirections()
{
    SensorMap map;
    Carto::SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    map.init();
    const QVector<QVector3D> before = sensor->getSectionDirections();
    Carto::ComputeSection* computer = sensor->getSectionComputer();
    sensor->getSensorProp()->setApertureType(3);
    // The exception must come before anything is replaced: the old directions and the very same
    // computer object stay in use.
    QCOMPARE(thrownText([&] { sensor->recomputeSections(64); }), QStringLiteral("Not implemented !"));
    QCOMPARE(sensor->getSectionDirections(), before);
    QVERIFY(sensor->getSectionComputer() == computer);
}

void TestSensor::maskSwitches()
{
    SensorMap map;
    Carto::SensorSatellite* sensor = map.addSensor(700.0, QVector3D(1, 0, 0), 0, 10, 10);
    QVERIFY(!sensor->isMasksVisible() && !sensor->isMaskTextsVisible());
    sensor->setMaskTextsVisible(true);
    // The two flags are independent: texts can be on while masks are off.
    QVERIFY(!sensor->isMasksVisible() && sensor->isMaskTextsVisible());
    sensor->setMasksVisible(true);
    QVERIFY(sensor->isMasksVisible());
    sensor->setMasksVisible(false);
    sensor->setMaskTextsVisible(false);
    QVERIFY(!sensor->isMasksVisible() && !sensor->isMaskTextsVisible());
}

void TestSensor::contourProjectsNothingWhenEmpty()
{
    Carto::SensorContour3D contour;
    QVERIFY(contour.isEmpty());
    QVERIFY(contour.projectPolygons().isEmpty());
    QVERIFY(contour.projectSinglePolygon().isEmpty());
    contour.setPoints({QVector3D(1, 0, 0), QVector3D(0, 1, 0)});
    // The second call replaces the first two points instead of adding to them.
    contour.setPoints({QVector3D(0, 0, 1)});
    QCOMPARE(contour.getPoints().size(), 1);
}

QTEST_MAIN(TestSensor)
#include "tst_Sensor.moc"
