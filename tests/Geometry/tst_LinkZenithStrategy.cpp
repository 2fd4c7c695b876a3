/*
 * Checks the elevation, azimuth, distance, visibility and label that LinkZenithStrategy derives
 * from the satellite's position in a station's local frame. StationAndSatellite sets up a
 * realistic tree with a turned station on the equator, so the path must undo the station's place
 * and axes to get `local` back. The label test uses a simpler tree without those turns, since its
 * digits are compared as text. Both precisions are shared variables that decide the number of
 * decimals, so they are saved before a test and restored after it.
 */
#include "GeometryFakes.h"

#include "Geometry/GeometricalPath.h"
#include "Geometry/LinkZenithStrategy.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/RootTransform.h"

#include <MathTools.h>
#include <MyTime.h>

#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;
using namespace Orbiscan::Geometry;
using GeometryFakes::Frame;

namespace {

// A station on the equator of a body, its local z up (the body's x axis), and a satellite
// placed so that it sits at `local` in the station's frame.
struct StationAndSatellite
{
    RootTransform top;
    Frame body;
    Frame station;
    Frame satellite;

    explicit StationAndSatellite(const QVector3D& local)
    {
        body.setParentTransform(&top);
        top.setAsRoot();
        station.setParentTransform(body.getRotation());
        station.setPosition(QVector3D(6378, 0, 0));
        const QQuaternion up = QQuaternion::fromAxisAndAngle(0, 1, 0, 90); // local z -> body x
        station.setOrientation(up);
        satellite.setParentTransform(body.getRotation());
        // For `local` = (3, 4, 12) the turn gives (12, 4, -3), so the satellite lands at (6390, 4,
        // -3) in the body's axes.
        satellite.setPosition(QVector3D(6378, 0, 0) + up.rotatedVector(local));
    }

    LinkZenithStrategy* strategy()
    {
        // The path ends in the station's rotation, so its result is expressed in the station's
        // axes and not in the body's. The caller owns the returned strategy and must destroy it
        // before this fixture, whose frames the path was built from.
        return new LinkZenithStrategy(new GeometricalPath(satellite.getTransform(), station.getRotation()));
    }
};

} // namespace

class TestLinkZenithStrategy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lineOfSight_data();
    void lineOfSight();
    void label_data();
    void label();

private:
    int geographic_ = 0;
    int cartesian_ = 0;
};

void TestLinkZenithStrategy::init()
{
    // Qt Test calls init() and cleanup() around every data row. Restoring in cleanup() also covers
    // a comparison that fails and leaves the test function early.
    geographic_ = geographicPrecision;
    cartesian_ = cartesianPrecision;
}

void TestLinkZenithStrategy::cleanup()
{
    geographicPrecision = geographic_;
    cartesianPrecision = cartesian_;
}

void TestLinkZenithStrategy::lineOfSight_data()
{
    QTest::addColumn<QVector3D>("local");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<double>("elevation");
    QTest::addColumn<double>("azimuth");
    QTest::addColumn<double>("distance");

    QTest::newRow("straight overhead") << QVector3D(0, 0, 500) << true << 90.0 << 0.0 << 500.0;
    // The azimuth in these rows is -atan2(y, x): (100, 100) gives -45 and (300, -400) gives
    // +53.13. A satellite exactly on the plane has elevation 0 and counts as not visible.
    QTest::newRow("on the horizontal plane is not above it")
        << QVector3D(100, 100, 0) << false << 0.0 << -45.0 << std::sqrt(20000.0);
    // 3-4-12-13: elevation atan(12 / 5), azimuth -atan(4 / 3).
    QTest::newRow("high in the sky") << QVector3D(3, 4, 12) << true << 67.38013505195957 << -53.13010235415598 << 13.0;
    QTest::newRow("below the horizon") << QVector3D(300, -400, -100) << false << -11.309932474020215
                                       << 53.13010235415598 << std::sqrt(260000.0);
}

void TestLinkZenithStrategy::lineOfSight()
{
    QFETCH(QVector3D, local);
    QFETCH(bool, visible);
    QFETCH(double, elevation);
    QFETCH(double, azimuth);
    QFETCH(double, distance);

    StationAndSatellite fixture(local);
    std::unique_ptr<LinkZenithStrategy> strategy(fixture.strategy());
    QCOMPARE(strategy->isVisible(MyTime()), visible);
    QCOMPARE(strategy->isVisible(MyTime(25000.5)), visible); // the time does not matter
    QVERIFY2(qAbs(strategy->getElevation() - elevation) < 1e-3, qPrintable(QString::number(strategy->getElevation())));
    // Straight overhead there is no horizontal direction, so the azimuth is undefined and the 0.0
    // of that row is not compared.
    if (local.x() != 0 || local.y() != 0) {
        QVERIFY2(qAbs(strategy->getAzimuth() - azimuth) < 1e-3, qPrintable(QString::number(strategy->getAzimuth())));
    }
    // Coordinates near 6378 km have a single-precision step of about 0.0005 km, so the distance
    // can be off by a few such steps.
    QVERIFY2(qAbs(strategy->getDistance() - distance) < 2e-3, qPrintable(QString::number(strategy->getDistance())));
}

void TestLinkZenithStrategy::label_data()
{
    QTest::addColumn<QVector3D>("local");
    QTest::addColumn<int>("geographic");
    QTest::addColumn<int>("cartesian");
    QTest::addColumn<QString>("labelTemplate");
    QTest::addColumn<QString>("expected");

    const QVector3D high(3, 4, 12);
    QTest::newRow("all three with the default precisions")
        << high << 4 << 2 << "El ${elevation} Az ${azimuth} D ${distance} km"
        << "El 67.3801 Az -53.1301 D 13.00 km";
    // The first number sets the decimals of both angles, the second those of the distance:
    // 67.38013 becomes 67.4 and 13 becomes 13.000.
    QTest::newRow("other precisions") << high << 1 << 3 << "${elevation}/${azimuth}/${distance}"
                                      << "67.4/-53.1/13.000";
    // The vector is 100 km long at 12.5 degrees in the x-z plane. Trailing zeros must be kept, so
    // the text is 12.5000 and not 12.5.
    QTest::newRow("elevation 12.5 with four decimals")
        << QVector3D(float(100 * std::cos(12.5 * PI / 180)), 0, float(100 * std::sin(12.5 * PI / 180))) << 4 << 2
        << "${elevation}"
        << "12.5000";
    QTest::newRow("distance placeholder twice") << high << 4 << 2 << "${distance} and ${distance}"
                                                << "13.00 and 13.00";
    QTest::newRow("placeholder in another case stays") << high << 4 << 2 << "${ELEVATION} ${elevation}"
                                                       << "${ELEVATION} 67.3801";
    // %1, %2 and %L1 are the markers of QString::arg. They must survive, so values may not be put
    // in by calling arg() on the template.
    QTest::newRow("markers of the template stay as written") << high << 4 << 2 << "%1 ${distance} %2 %L1"
                                                             << "%1 13.00 %2 %L1";
    QTest::newRow("no placeholder") << high << 4 << 2 << "Kourou - SAT1"
                                    << "Kourou - SAT1";
}

void TestLinkZenithStrategy::label()
{
    QFETCH(QVector3D, local);
    QFETCH(int, geographic);
    QFETCH(int, cartesian);
    QFETCH(QString, labelTemplate);
    QFETCH(QString, expected);

    // The satellite hangs straight under the station's axes, so that `local` is exact.
    RootTransform top;
    top.setAsRoot();
    Frame station;
    station.setParentTransform(&top);
    Frame satellite;
    satellite.setParentTransform(station.getRotation());
    satellite.setPosition(local);
    const LinkZenithStrategy strategy(new GeometricalPath(satellite.getTransform(), station.getRotation()));

    // Changed after the strategy is built, so the label must follow the values in force when
    // getLabel is called.
    geographicPrecision = geographic;
    cartesianPrecision = cartesian;
    QCOMPARE(strategy.getLabel(MyTime(), labelTemplate), expected);
    QCOMPARE(strategy.getLabel(MyTime(1.0), labelTemplate), expected);
}

QTEST_GUILESS_MAIN(TestLinkZenithStrategy)
#include "tst_LinkZenithStrategy.moc"
