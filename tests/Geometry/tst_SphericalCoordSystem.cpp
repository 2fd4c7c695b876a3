/*
 * Checks the conversion between Cartesian points and latitude, longitude and altitude on a sphere,
 * along with surface distances and ray crossings. QtTest calls a data function to fill a table,
 * then runs the test of the matching name once per row. The sphere is built anew from the row's
 * values, so no row depends on another. Angles are in degrees and lengths in the unit of the
 * radius. Expected values are worked out in the tables, except for the round trip, which must
 * return its own input.
 */
#include "Geometry/SphericalCoordSystem.h"

#include <MathTools.h>

#include <QtTest>

#include <cmath>

using namespace Orbiscan::Geometry;

namespace {

// The tolerance itself still passes, so 0.0 can be given to ask for no difference at all. A NaN
// coordinate makes the length NaN and the comparison false, so it fails the check.
bool fuzzyEqual(const QVector3D& a, const QVector3D& b, double tolerance)
{
    return (a - b).length() <= tolerance;
}

// Nine significant digits tell any two different floats apart, so a failure message shows even a
// difference in the last bit.
QString text(const QVector3D& v)
{
    return QString("(%1, %2, %3)").arg(v.x(), 0, 'g', 9).arg(v.y(), 0, 'g', 9).arg(v.z(), 0, 'g', 9);
}

} // namespace

class TestSphericalCoordSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs the slots by name. Renaming one of a pair alone would leave QFETCH without its
    // data.
    void toGeographic_data();
    void toGeographic();
    void toCartesian_data();
    void toCartesian();
    void roundTrip_data();
    void roundTrip();
    void distance_data();
    void distance();
    void intersectRay_data();
    void intersectRay();
    void radii();
};

void TestSphericalCoordSystem::toGeographic_data()
{
    // Rows are streamed in the order of these columns and with their exact types. QtTest stops on
    // an int given to a double column, hence 0.0 and not 0.
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");

    QTest::newRow("surface point on the prime meridian")
        << 6378.0 << 0.0 << false << QVector3D(6378, 0, 0) << 0.0 << 0.0 << 0.0;
    // On the axis x and y are both 0 and fix no longitude; 0 is expected. The altitude is 7000 -
    // 6378 = 622.
    QTest::newRow("north pole above the surface")
        << 6378.0 << 0.0 << false << QVector3D(0, 0, 7000) << 90.0 << 0.0 << 622.0;
    QTest::newRow("south pole") << 6378.0 << 0.0 << false << QVector3D(0, 0, -6378) << -90.0 << 0.0 << 0.0;
    // The length is sqrt(0.25 + 0.25 + 0.5) = 1, hence altitude 0. With x and y both negative the
    // quotient y/x alone would give 45; the signs are needed to reach -135.
    QTest::newRow("lat 45 lon -135 at radius sqrt 2")
        << 1.0 << 0.0 << false << QVector3D(-0.5f, -0.5f, float(std::sqrt(0.5))) << 45.0 << -135.0 << 0.0;
    // The offset is added to the point's own angle: 0 + 10 = 10. The point lies 1 from the centre,
    // so its altitude is negative: 1 - 6378 = -6377.
    QTest::newRow("offset 10 shifts the prime meridian")
        << 6378.0 << 10.0 << false << QVector3D(1, 0, 0) << 0.0 << 10.0 << -6377.0;
    // Reversed longitudes run the other way round: +y, at angle 90, becomes 360 - 90 = 270, and a
    // full turn is taken off to give -90.
    QTest::newRow("reversed sky: +y is longitude 270 folded to -90")
        << 1.0 << 0.0 << true << QVector3D(0, 1, 0) << 0.0 << -90.0 << 0.0;
    QTest::newRow("reversed sky: -y is longitude 90")
        << 1.0 << 0.0 << true << QVector3D(0, -1, 0) << 0.0 << 90.0 << 0.0;
    QTest::newRow("reversed sky: +x is longitude 360 folded to 0")
        << 1.0 << 0.0 << true << QVector3D(2, 0, 0) << 0.0 << 0.0 << 1.0;
    // With radius 0 the altitude is the whole length of the vector, sqrt(9 + 9), about 4.243. A
    // division by the radius would break this row.
    QTest::newRow("radius 0: the angles of a direction")
        << 0.0 << 0.0 << false << QVector3D(3, 3, 0) << 0.0 << 45.0 << std::sqrt(18.0);
}

void TestSphericalCoordSystem::toGeographic()
{
    QFETCH(double, radius);
    QFETCH(double, offset);
    QFETCH(bool, reversed);
    QFETCH(QVector3D, point);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);

    const SphericalCoordSystem sphere(radius, offset, reversed);
    const GeoPosition g = sphere.toGeographic(point);
    // Angles come from single-precision arctangents: about 1e-5 degrees.
    QVERIFY2(qAbs(g.latitude - latitude) < 1e-5, qPrintable(QString::number(g.latitude, 'g', 12)));
    QVERIFY2(qAbs(g.longitude - longitude) < 1e-5, qPrintable(QString::number(g.longitude, 'g', 12)));
    // Near 6378 neighbouring floats are about 0.0005 apart, so 1e-3 leaves room for about two
    // steps.
    QVERIFY2(qAbs(g.altitude - altitude) < 1e-3, qPrintable(QString::number(g.altitude, 'g', 12)));
}

void TestSphericalCoordSystem::toCartesian_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<QVector3D>("expected");

    QTest::newRow("equator at lon 90") << 6378.0 << 0.0 << false << 0.0 << 90.0 << 0.0 << QVector3D(0, 6378, 0);
    QTest::newRow("north pole with altitude")
        << 6378.0 << 0.0 << false << 90.0 << 0.0 << 622.0 << QVector3D(0, 0, 7000);
    // The cosine of 30 degrees, 0.866, goes to x and the sine, 0.5, to z.
    QTest::newRow("lat 30 lon 0 on the unit sphere")
        << 1.0 << 0.0 << false << 30.0 << 0.0 << 0.0 << QVector3D(float(std::sqrt(3.0) / 2), 0, 0.5f);
    // The offset is taken off here, 10 - 10 = 0, where toGeographic adds it. The two must stay
    // opposite for the round trip to close.
    QTest::newRow("offset 10: longitude 10 is the x axis")
        << 6378.0 << 10.0 << false << 0.0 << 10.0 << 0.0 << QVector3D(6378, 0, 0);
    QTest::newRow("reversed sky: longitude -90 is +y")
        << 1.0 << 0.0 << true << 0.0 << -90.0 << 0.0 << QVector3D(0, 1, 0);
}

void TestSphericalCoordSystem::toCartesian()
{
    QFETCH(double, radius);
    QFETCH(double, offset);
    QFETCH(bool, reversed);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);
    QFETCH(QVector3D, expected);

    const SphericalCoordSystem sphere(radius, offset, reversed);
    const QVector3D p = sphere.toCartesian(GeoPosition(latitude, longitude, altitude));
    // The tolerance grows with the radius: 0.001 on the unit sphere, 6.378 at radius 6378.
    QVERIFY2(fuzzyEqual(p, expected, 1e-3 * qMax(1.0, radius)), qPrintable(text(p)));
    // A GeoCoord is given no altitude, so its result can be compared only with rows on the
    // surface.
    if (altitude == 0.0) {
        // The surface overload goes through the same conversion.
        QVERIFY(fuzzyEqual(sphere.toCartesian(GeoCoord(latitude, longitude)), p, 0.0));
    }
}

void TestSphericalCoordSystem::roundTrip_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");

    QTest::newRow("mid latitudes east") << 0.0 << false << 48.85 << 2.35 << 0.035;
    QTest::newRow("southern hemisphere west") << 0.0 << false << -33.9 << -151.2 << 400.0;
    // Longitude 40 is 40 - 25 = 15 degrees from the x axis, and 25 is added on the way back.
    // Adding the offset both ways would return 90.
    QTest::newRow("offset 25") << 25.0 << false << 12.0 << 40.0 << 1.0;
    QTest::newRow("reversed sky east") << 0.0 << true << 30.0 << 120.0 << 0.0;
    QTest::newRow("reversed sky west") << 0.0 << true << 60.0 << -45.0 << 0.0;
    // The circle of latitude 89.9 has a radius of only about 11.1 out of 6371, so the longitude
    // must be recovered from small x and y.
    QTest::newRow("near the north pole") << 0.0 << false << 89.9 << 170.0 << 0.0;
}

void TestSphericalCoordSystem::roundTrip()
{
    QFETCH(double, offset);
    QFETCH(bool, reversed);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);

    // The altitude tolerance below follows this choice: 0.001 for the reversed rows, 6.371 for the
    // others.
    const double radius = reversed ? 1.0 : 6371.0;
    const SphericalCoordSystem sphere(radius, offset, reversed);
    const GeoPosition g = sphere.toGeographic(sphere.toCartesian(GeoPosition(latitude, longitude, altitude)));
    QVERIFY2(qAbs(g.latitude - latitude) < 1e-4, qPrintable(QString::number(g.latitude, 'g', 12)));
    QVERIFY2(qAbs(g.longitude - longitude) < 1e-4, qPrintable(QString::number(g.longitude, 'g', 12)));
    QVERIFY2(qAbs(g.altitude - altitude) < 1e-3 * radius, qPrintable(QString::number(g.altitude, 'g', 12)));
}

void TestSphericalCoordSystem::distance_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<GeoCoord>("a");
    QTest::addColumn<GeoCoord>("b");
    QTest::addColumn<double>("expected");

    QTest::newRow("quarter of the unit equator") << 1.0 << GeoCoord(0, 0) << GeoCoord(0, 90) << PI / 2;
    // All meridians meet at the pole, so the longitudes 40 and 0 must not matter: the distance is
    // a quarter circle, about 10007.5.
    QTest::newRow("equator to pole") << 6371.0 << GeoCoord(0, 40) << GeoCoord(90, 0) << 6371.0 * PI / 2;
    QTest::newRow("one degree of latitude") << 6371.0 << GeoCoord(10, 5) << GeoCoord(11, 5) << 6371.0 * PI / 180;
    QTest::newRow("same point") << 6371.0 << GeoCoord(12, 34) << GeoCoord(12, 34) << 0.0;
    // Rounding puts the haversine of this pair just above 1, whose square root has no arcsine.
    QTest::newRow("antipodes with the haversine rounded just above 1")
        << 6371.0 << GeoCoord(2.5, 0) << GeoCoord(-2.5, 180) << 6371.0 * PI;
    // A point picked beyond the map's top edge: latitude 90.1 is latitude 89.9 on the other
    // side, and the rounded haversine of the pair comes out just below 0.
    QTest::newRow("same point over the pole with the haversine rounded below 0")
        << 6371.0 << GeoCoord(90.1, 0) << GeoCoord(89.9, 180) << 0.0;
}

void TestSphericalCoordSystem::distance()
{
    QFETCH(double, radius);
    QFETCH(GeoCoord, a);
    QFETCH(GeoCoord, b);
    QFETCH(double, expected);

    const SphericalCoordSystem sphere(radius, 0.0, false);
    const double d = sphere.getDistance(a, b);
    QVERIFY2(std::isfinite(d), "not finite");
    // The tolerance is relative for long distances, about 0.02 for the antipodes at 20015, and an
    // absolute 1e-6 where 0 is expected.
    QVERIFY2(qAbs(d - expected) < 1e-6 * qMax(1.0, expected), qPrintable(QString::number(d, 'g', 15)));
}

void TestSphericalCoordSystem::intersectRay_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QVector3D>("origin");
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<bool>("far");
    QTest::addColumn<bool>("hits");
    QTest::addColumn<QVector3D>("expected");

    // The same value that the test puts into its output beforehand, so one comparison serves both
    // hits and misses.
    const QVector3D none(-99, -99, -99);
    // The line crosses the sphere at x = 1, 9 units ahead, and at x = -1, 11 units ahead. The far
    // flag picks between them.
    QTest::newRow("towards the sphere, nearer crossing")
        << 1.0 << QVector3D(10, 0, 0) << QVector3D(-1, 0, 0) << 0.0 << false << true << QVector3D(1, 0, 0);
    QTest::newRow("towards the sphere, farther crossing")
        << 1.0 << QVector3D(10, 0, 0) << QVector3D(-1, 0, 0) << 0.0 << true << true << QVector3D(-1, 0, 0);
    QTest::newRow("away from the sphere: crossings behind the origin")
        << 1.0 << QVector3D(10, 0, 0) << QVector3D(1, 0, 0) << 0.0 << false << false << none;
    QTest::newRow("passing beside the sphere")
        << 1.0 << QVector3D(10, 2, 0) << QVector3D(-1, 0, 0) << 0.0 << false << false << none;
    // The step along the ray is counted in lengths of the direction: 2.25 times -4 is -9, and 10 -
    // 9 = 1.
    QTest::newRow("direction need not be normalised")
        << 1.0 << QVector3D(10, 0, 0) << QVector3D(-4, 0, 0) << 0.0 << false << true << QVector3D(1, 0, 0);
    QTest::newRow("surface raised by the altitude")
        << 1.0 << QVector3D(10, 0, 0) << QVector3D(-1, 0, 0) << 1.0 << false << true << QVector3D(2, 0, 0);
    // From the centre the crossings are z = -1 behind and z = 1 ahead. Without the far flag the
    // answer is a miss; the crossing ahead is not taken instead.
    QTest::newRow("from inside: nearer crossing is behind")
        << 1.0 << QVector3D(0, 0, 0) << QVector3D(0, 0, 1) << 0.0 << false << false << none;
    QTest::newRow("from inside: farther crossing ahead")
        << 1.0 << QVector3D(0, 0, 0) << QVector3D(0, 0, 1) << 0.0 << true << true << QVector3D(0, 0, 1);
    // A chord at distance 3 from the centre of a sphere of radius 5 enters at x = 4.
    QTest::newRow("oblique chord of a 3-4-5 triangle")
        << 5.0 << QVector3D(100, 3, 0) << QVector3D(-1, 0, 0) << 0.0 << false << true << QVector3D(4, 3, 0);
    // The squared distance of the origin is 1.6e11, where neighbouring floats are 16384 apart. The
    // hit must still be within 0.64 of the surface.
    QTest::newRow("from far away towards the earth")
        << 6378.0 << QVector3D(400000, 0, 0) << QVector3D(-1, 0, 0) << 0.0 << false << true << QVector3D(6378, 0, 0);
    // A direction of length 0 gives no line to solve for and would lead to a division by zero, so
    // it has to count as a miss.
    QTest::newRow("null direction") << 1.0 << QVector3D(10, 0, 0) << QVector3D(0, 0, 0) << 0.0 << false << false
                                    << none;
}

void TestSphericalCoordSystem::intersectRay()
{
    QFETCH(double, radius);
    QFETCH(QVector3D, origin);
    QFETCH(QVector3D, direction);
    QFETCH(double, altitude);
    QFETCH(bool, far);
    QFETCH(bool, hits);
    QFETCH(QVector3D, expected);

    const SphericalCoordSystem sphere(radius, 0.0, false);
    QVector3D hit(-99, -99, -99);
    QCOMPARE(sphere.intersectRay(origin, direction, &hit, altitude, far), hits);
    // A miss leaves the output alone.
    QVERIFY2(fuzzyEqual(hit, expected, 1e-4 * qMax(1.0, radius)), qPrintable(text(hit)));
}

void TestSphericalCoordSystem::radii()
{
    // One radius is given, and both getters must return it: the body has no flattening.
    const SphericalCoordSystem sphere(1737.4, 0.0, false);
    QCOMPARE(sphere.getEquatorialRadius(), 1737.4);
    QCOMPARE(sphere.getPolarRadius(), 1737.4);
}

// Starts without a GUI application, so the test needs no display. The include after it brings in
// the code moc generates for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(TestSphericalCoordSystem)
#include "tst_SphericalCoordSystem.moc"
