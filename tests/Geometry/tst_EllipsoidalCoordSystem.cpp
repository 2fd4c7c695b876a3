/*
 * Checks an ellipsoid's conversions between geodetic positions and cartesian points, its surface
 * distances and its ray intersections, in kilometres and degrees. Most checks come as a pair of
 * slots: Qt Test runs the slot ending in _data to build a table, then runs its partner once per
 * row, so column names and types must match the QFETCH lines. The checks share no state, and each
 * builds its own ellipsoid. Cartesian points are QVector3D and hold floats, while radii, angles
 * and altitudes are doubles, so the tolerances are set mainly by float rounding of the points.
 */
#include "Geometry/EllipsoidalCoordSystem.h"

#include <MathTools.h>

#include <QtTest>

#include <cmath>

using namespace Orbiscan::Geometry;

namespace {

// WGS-84 (NIMA TR8350.2): a = 6378137 m, 1/f = 298.257223563, b = 6356752.314245 m.
constexpr double wgsA = 6378.137;
// Rounded to nine decimals, so the polar radius computed from the axis ratio can be matched to
// about 1e-9 km and no closer.
constexpr double wgsB = 6356.752314245;

// Absolute distance in kilometres, not a relative comparison. Near 6378 neighbouring floats are
// about 0.0005 apart, so the 2e-3 used by the callers leaves room for roughly four float steps.
bool fuzzyEqual(const QVector3D& a, const QVector3D& b, double tolerance)
{
    return (a - b).length() <= tolerance;
}

// Ten significant digits, because the default six would print 6378.137 as 6378.14 and hide the
// very difference that made a check fail.
QString text(const QVector3D& v)
{
    return QString("(%1, %2, %3)").arg(v.x(), 0, 'g', 10).arg(v.y(), 0, 'g', 10).arg(v.z(), 0, 'g', 10);
}

// The second argument is the polar radius, given as a times the axis ratio b / a = 1 -
// 1/298.257223563. The product is 6356.7523142452, which agrees with wgsB to within its rounding.
EllipsoidalCoordSystem wgs84()
{
    return EllipsoidalCoordSystem(wgsA, wgsA * 0.9966471893352525);
}

} // namespace

class TestEllipsoidalCoordSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shapeParameters();
    void toCartesian_data();
    void toCartesian();
    void toGeographic_data();
    void toGeographic();
    void roundTrip_data();
    void roundTrip();
    void distance_data();
    void distance();
    void intersectRay_data();
    void intersectRay();
    void centreAndPointBody_data();
    void centreAndPointBody();
};

void TestEllipsoidalCoordSystem::shapeParameters()
{
    const EllipsoidalCoordSystem e = wgs84();
    QCOMPARE(e.getEquatorialRadius(), wgsA);
    QVERIFY(qAbs(e.getPolarRadius() - wgsB) < 1e-9);
    // The squared eccentricity follows from the radii as 1 - (b / a)^2, so this also detects the
    // two radii being swapped, which would make it negative.
    QVERIFY(qAbs(e.getEccentricitySquared() - 0.00669437999014) < 1e-12);
    QVERIFY(qAbs(1.0 / e.getFlattening() - 298.257223563) < 1e-6);
}

// The 45 degree row tells geodetic from geocentric latitude: z / x is 4487.348 / 4517.591 =
// 0.99331, which is 1 - e2, whereas a geocentric latitude of 45 would give equal x and z.
void TestEllipsoidalCoordSystem::toCartesian_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<QVector3D>("expected");

    QTest::newRow("equator, prime meridian") << 0.0 << 0.0 << 0.0 << QVector3D(float(wgsA), 0, 0);
    QTest::newRow("equator, lon 90, 100 km up") << 0.0 << 90.0 << 100.0 << QVector3D(0, float(wgsA + 100), 0);
    QTest::newRow("north pole") << 90.0 << 0.0 << 0.0 << QVector3D(0, 0, float(wgsB));
    // Altitude counts outwards from the surface, so one kilometre up at the south pole makes z
    // more negative: -6356.752 - 1 = -6357.752.
    QTest::newRow("south pole, 1 km up") << -90.0 << 0.0 << 1.0 << QVector3D(0, 0, float(-wgsB - 1));
    // Geodetic 45 N 0 E on WGS-84: X = 4517590.879 m, Z = 4487348.409 m.
    QTest::newRow("lat 45 on the prime meridian") << 45.0 << 0.0 << 0.0 << QVector3D(4517.590879f, 0, 4487.348409f);
}

void TestEllipsoidalCoordSystem::toCartesian()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);
    QFETCH(QVector3D, expected);

    const EllipsoidalCoordSystem e = wgs84();
    const QVector3D p = e.toCartesian(GeoPosition(latitude, longitude, altitude));
    QVERIFY2(fuzzyEqual(p, expected, 2e-3), qPrintable(text(p)));
}

// At the poles each longitude names the same point, and these rows fix the answer at 0. Callers
// can therefore rely on a definite value there instead of NaN.
void TestEllipsoidalCoordSystem::toGeographic_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");

    QTest::newRow("equator on the prime meridian") << QVector3D(float(wgsA), 0, 0) << 0.0 << 0.0 << 0.0;
    QTest::newRow("equator at lon -90, 500 km up") << QVector3D(0, float(-wgsA - 500), 0) << 0.0 << -90.0 << 500.0;
    QTest::newRow("north pole on the surface") << QVector3D(0, 0, float(wgsB)) << 90.0 << 0.0 << 0.0;
    QTest::newRow("north pole 300 km up") << QVector3D(0, 0, float(wgsB + 300)) << 90.0 << 0.0 << 300.0;
    QTest::newRow("south pole on the surface") << QVector3D(0, 0, float(-wgsB)) << -90.0 << 0.0 << 0.0;
    QTest::newRow("lat 45 on the prime meridian") << QVector3D(4517.590879f, 0, 4487.348409f) << 45.0 << 0.0 << 0.0;
}

void TestEllipsoidalCoordSystem::toGeographic()
{
    QFETCH(QVector3D, point);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);

    const GeoPosition g = wgs84().toGeographic(point);
    // On the surface 1e-5 degrees of latitude is about 1.1 m, above the error of roughly 0.25 m
    // that rounding a coordinate to float can bring.
    QVERIFY2(qAbs(g.latitude - latitude) < 1e-5, qPrintable(QString::number(g.latitude, 'g', 12)));
    // Tighter than the latitude check, because x or y is exactly 0 in each row and float rounding
    // cannot turn the longitude.
    QVERIFY2(qAbs(g.longitude - longitude) < 1e-6, qPrintable(QString::number(g.longitude, 'g', 12)));
    QVERIFY2(qAbs(g.altitude - altitude) < 2e-3, qPrintable(QString::number(g.altitude, 'g', 12)));
}

void TestEllipsoidalCoordSystem::roundTrip_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");

    QTest::newRow("lat 45 on the surface") << 45.0 << 0.0 << 0.0;
    QTest::newRow("southern mid latitudes, low orbit") << -37.8 << 144.9 << 400.0;
    QTest::newRow("high latitude west") << 78.2 << -15.6 << 0.5;
    QTest::newRow("near the south pole") << -89.5 << 60.0 << 0.0;
    // The widest float step of the table: this point is about 42164 km from the centre, where
    // floats are 0.0039 km apart. Rounding can cost about 0.002 km, which is why the altitude
    // tolerance is 5e-3 here and not 2e-3.
    QTest::newRow("geostationary altitude") << 5.0 << -100.0 << 35786.0;
}

void TestEllipsoidalCoordSystem::roundTrip()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);

    const EllipsoidalCoordSystem e = wgs84();
    const GeoPosition g = e.toGeographic(e.toCartesian(GeoPosition(latitude, longitude, altitude)));
    // One Bowring step is far below these tolerances; the float cartesian point sets them.
    QVERIFY2(qAbs(g.latitude - latitude) < 2e-5, qPrintable(QString::number(g.latitude, 'g', 12)));
    QVERIFY2(qAbs(g.longitude - longitude) < 2e-5, qPrintable(QString::number(g.longitude, 'g', 12)));
    QVERIFY2(qAbs(g.altitude - altitude) < 5e-3, qPrintable(QString::number(g.altitude, 'g', 12)));
}

// Rows that are not zero have latitudes averaging 0, so the radius that applies is the one at the
// equator, b, and the expected length is b times the central angle in radians.
void TestEllipsoidalCoordSystem::distance_data()
{
    QTest::addColumn<GeoCoord>("a");
    QTest::addColumn<GeoCoord>("b");
    QTest::addColumn<double>("expected");

    // At the equator the meridional radius is a (1 - e2) and the normal one a, so their
    // geometric mean is a sqrt(1 - e2) = b.
    QTest::newRow("quarter of the equator") << GeoCoord(0, 0) << GeoCoord(0, 90) << wgsB * PI / 2;
    QTest::newRow("same point") << GeoCoord(-20, 30) << GeoCoord(-20, 30) << 0.0;
    // The haversine is sin^2(2.5) + cos^2(2.5), exactly 1 in theory. Rounded a little above 1 it
    // would make the arc sine NaN unless it is clamped.
    QTest::newRow("antipodes across the equator with the haversine rounded past 1")
        << GeoCoord(2.5, 0) << GeoCoord(-2.5, 180) << wgsB * PI;
    // Latitude 90.1 at longitude 0 is 89.9 at longitude 180, reached over the pole. The haversine
    // is sin^2(0.1) minus the same amount, and a result just below 0 would make a square root NaN.
    QTest::newRow("same point over the pole with the haversine rounded below 0")
        << GeoCoord(90.1, 0) << GeoCoord(89.9, 180) << 0.0;
}

void TestEllipsoidalCoordSystem::distance()
{
    QFETCH(GeoCoord, a);
    QFETCH(GeoCoord, b);
    QFETCH(double, expected);

    const double d = wgs84().getDistance(a, b);
    // NaN would fail the next comparison too, but this check names the reason.
    QVERIFY2(std::isfinite(d), "not finite");
    // Relative for long distances, about 1 cm on 9985 km, and absolute for short ones: qMax keeps
    // the limit at 1e-6 km when the expected distance is 0.
    QVERIFY2(qAbs(d - expected) < 1e-6 * qMax(1.0, expected), qPrintable(QString::number(d, 'g', 15)));
}

void TestEllipsoidalCoordSystem::intersectRay_data()
{
    QTest::addColumn<QVector3D>("origin");
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<bool>("far");
    QTest::addColumn<bool>("hits");
    QTest::addColumn<QVector3D>("expected");

    // Must equal the value that hit starts with in intersectRay(): a miss has to leave the output
    // point untouched, and this is how the rows express it.
    const QVector3D none(-99, -99, -99);
    QTest::newRow("down the polar axis, nearer crossing")
        << QVector3D(0, 0, 10000) << QVector3D(0, 0, -1) << 0.0 << false << true << QVector3D(0, 0, float(wgsB));
    // The same ray as in the row before. The flag alone moves the answer from the entry at z = +b
    // to the exit at z = -b.
    QTest::newRow("down the polar axis, farther crossing")
        << QVector3D(0, 0, 10000) << QVector3D(0, 0, -1) << 0.0 << true << true << QVector3D(0, 0, float(-wgsB));
    QTest::newRow("along the equator towards the centre")
        << QVector3D(0, 50000, 0) << QVector3D(0, -1, 0) << 0.0 << false << true << QVector3D(0, float(wgsA), 0);
    // The line through this ray does cross the ellipsoid, but behind the origin, and that must not
    // count as a hit.
    QTest::newRow("pointing away") << QVector3D(0, 50000, 0) << QVector3D(0, 1, 0) << 0.0 << false << false << none;
    // z = 6370 lies between b and a: a sphere of radius a would be hit, the ellipsoid is not.
    QTest::newRow("over the flattened pole: clear")
        << QVector3D(-10000, 0, 6370) << QVector3D(1, 0, 0) << 0.0 << false << false << none;
    // Raised by 20 km the polar radius is 6376.75: x^2 / (a + 20)^2 + 6370^2 / (b + 20)^2 = 1.
    QTest::newRow("over the pole with the surface raised by 20 km")
        << QVector3D(-10000, 0, 6370) << QVector3D(1, 0, 0) << 20.0 << false << true
        << QVector3D(float(-(wgsA + 20) * std::sqrt(1.0 - std::pow(6370.0 / (wgsB + 20), 2))), 0, 6370);
}

void TestEllipsoidalCoordSystem::intersectRay()
{
    QFETCH(QVector3D, origin);
    QFETCH(QVector3D, direction);
    QFETCH(double, altitude);
    QFETCH(bool, far);
    QFETCH(bool, hits);
    QFETCH(QVector3D, expected);

    // Preset so that a point written on a miss shows up as a difference from the expected one. For
    // the raised pole row the hit is near x = -294, the entry side for a ray travelling towards
    // +x.
    QVector3D hit(-99, -99, -99);
    QCOMPARE(wgs84().intersectRay(origin, direction, &hit, altitude, far), hits);
    QVERIFY2(fuzzyEqual(hit, expected, 2e-3), qPrintable(text(hit)));
}

void TestEllipsoidalCoordSystem::centreAndPointBody_data()
{
    QTest::addColumn<double>("equatorial");
    QTest::addColumn<double>("polar");
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");

    // The centre has no direction: latitude and longitude 0, as the sphere gives them.
    QTest::newRow("the centre of the Earth") << wgsA << wgsB << QVector3D(0, 0, 0) << 0.0 << 0.0 << -wgsA;
    // A point body: directions from its centre, the altitude the distance.
    QTest::newRow("point body, on the equator") << 0.0 << 0.0 << QVector3D(7000, 0, 0) << 0.0 << 0.0 << 7000.0;
    // The distance from the centre is the hypotenuse, 5000 * sqrt(2) = 7071.07, and the angle
    // towards the pole is atan(5000 / 5000) = 45 degrees.
    QTest::newRow("point body, 45 degrees north at lon 90")
        << 0.0 << 0.0 << QVector3D(0, 5000, 5000) << 45.0 << 90.0 << 5000.0 * std::sqrt(2.0);
    QTest::newRow("point body, over the pole") << 0.0 << 0.0 << QVector3D(0, 0, -300) << -90.0 << 0.0 << 300.0;
    QTest::newRow("point body, its centre") << 0.0 << 0.0 << QVector3D(0, 0, 0) << 0.0 << 0.0 << 0.0;
}

void TestEllipsoidalCoordSystem::centreAndPointBody()
{
    QFETCH(double, equatorial);
    QFETCH(double, polar);
    QFETCH(QVector3D, point);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);

    // Both radii may be 0 here, and a ratio such as b / a is then 0 / 0. The rows for point bodies
    // make sure no NaN from it reaches the result.
    const EllipsoidalCoordSystem shape(equatorial, polar);
    const GeoPosition g = shape.toGeographic(point);
    QVERIFY2(qAbs(g.latitude - latitude) < 1e-5, qPrintable(QString::number(g.latitude, 'g', 12)));
    QVERIFY2(qAbs(g.longitude - longitude) < 1e-6, qPrintable(QString::number(g.longitude, 'g', 12)));
    QVERIFY2(qAbs(g.altitude - altitude) < 2e-3, qPrintable(QString::number(g.altitude, 'g', 12)));
    // And back: a point body's surface is its centre.
    const QVector3D back = shape.toCartesian(GeoPosition(latitude, longitude, altitude));
    // For the Earth's centre the way back is checked for finite values alone; the exact point is
    // compared for point bodies.
    QVERIFY2(std::isfinite(back.x()) && std::isfinite(back.y()) && std::isfinite(back.z()),
             qPrintable(QStringLiteral("%1 %2 %3").arg(back.x()).arg(back.y()).arg(back.z())));
    if (equatorial == 0.0)
        QVERIFY((back - point).length() < 1e-2f);
}

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestEllipsoidalCoordSystem)
#include "tst_EllipsoidalCoordSystem.moc"
