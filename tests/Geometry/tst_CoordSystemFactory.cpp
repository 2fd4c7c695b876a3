/*
 * Checks what the factory's coordinate systems are and how they behave. Bodies are tested for
 * concrete type and radii, skies by converting known vectors to angles. Each test holds the
 * returned raw pointer in a unique_ptr, which deletes it through the CoordSystem base.
 */
#include "Geometry/CoordSystemFactory.h"
#include "Geometry/EllipsoidalCoordSystem.h"
#include "Geometry/SphericalCoordSystem.h"

#include <QtTest>

#include <memory>

using namespace Orbiscan::Geometry;

class TestCoordSystemFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bodies_data();
    void bodies();
    void zenithStationSky();
    void directionalSkies_data();
    void directionalSkies();
};

void TestCoordSystemFactory::bodies_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("ellipsoidal");
    QTest::addColumn<double>("polarRadius");

    // A sphere has one radius, so the polar value repeats the equatorial one.
    QTest::newRow("spherical moon") << 1737.4 << false << 1737.4;
    // Flagged as ellipsoidal with the WGS-84 equatorial radius, the body gets b = 6356752.314245 m.
    QTest::newRow("ellipsoidal earth") << 6378.137 << true << 6356.752314245;
}

void TestCoordSystemFactory::bodies()
{
    QFETCH(double, radius);
    QFETCH(bool, ellipsoidal);
    QFETCH(double, polarRadius);

    std::unique_ptr<CoordSystem> cs(CoordSystemFactory::createBodyCoordSystem(radius, ellipsoidal));
    // Comparing the cast's outcome with the flag covers both directions: a sphere must not be
    // ellipsoidal either.
    QCOMPARE(dynamic_cast<EllipsoidalCoordSystem*>(cs.get()) != nullptr, ellipsoidal);
    QCOMPARE(cs->getEquatorialRadius(), radius);
    QVERIFY(qAbs(cs->getPolarRadius() - polarRadius) < 1e-9);
    if (!ellipsoidal) {
        auto* sphere = dynamic_cast<SphericalCoordSystem*>(cs.get());
        QVERIFY(sphere != nullptr);
        QCOMPARE(sphere->getLongitudeOffset(), 0.0);
        QVERIFY(!sphere->isLongitudeReversed());
    }
}

void TestCoordSystemFactory::zenithStationSky()
{
    std::unique_ptr<CoordSystem> cs(CoordSystemFactory::createZenithStationCoordSystem());
    auto* sphere = dynamic_cast<SphericalCoordSystem*>(cs.get());
    QVERIFY(sphere != nullptr);
    QCOMPARE(sphere->getEquatorialRadius(), 1.0);
    QVERIFY(sphere->isLongitudeReversed());
    // Straight up in the station frame is elevation 90.
    QVERIFY(qAbs(cs->toGeographic(QVector3D(0, 0, 3)).latitude - 90.0) < 1e-5);
}

void TestCoordSystemFactory::directionalSkies_data()
{
    QTest::addColumn<bool>("sensor");
    QTest::newRow("component") << false;
    QTest::newRow("sensor") << true;
}

void TestCoordSystemFactory::directionalSkies()
{
    QFETCH(bool, sensor);
    std::unique_ptr<CoordSystem> cs(sensor ? CoordSystemFactory::createSensorCoordSystem()
                                           : CoordSystemFactory::createComponentCoordSystem());
    // With radius 0, altitude is simply the distance from the origin, which the last check relies
    // on.
    QCOMPARE(cs->getEquatorialRadius(), 0.0);
    // For (0, -5, 5) the elevation is atan2(5, 5) = 45, the longitude atan2(-5, 0) = -90 and the
    // distance sqrt(0 + 25 + 25), about 7.07. A reversed longitude would give +90 and fail.
    const GeoPosition g = cs->toGeographic(QVector3D(0, -5, 5));
    QVERIFY(qAbs(g.latitude - 45.0) < 1e-5);
    QVERIFY(qAbs(g.longitude + 90.0) < 1e-5);
    QVERIFY(qAbs(g.altitude - std::sqrt(50.0)) < 1e-4);
}

QTEST_GUILESS_MAIN(TestCoordSystemFactory)
#include "tst_CoordSystemFactory.moc"
