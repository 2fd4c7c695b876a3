/*
 * Checks the fast trigonometry and the vector turning of SphereRotation against plain references,
 * then the oblique polar and azimuthal maps against formulas written out here. The helpers form a
 * chain: turned() gives the reference vector, and plainPolar() and plainAzimuthal() carry it on to
 * the scene. unturned() goes the other way and finds the geographic points that land on special
 * places such as the zenith or the seam. orientationRows() supplies the same table to the three
 * tests that involve an orientation. References are computed in double or wider, because Qt's
 * quaternions and vectors hold single-precision values.
 */
#include "ProjectionChecks.h"

#include "Geometry/AzimuthalProjection.h"
#include "Geometry/PolarProjection.h"
#include "Geometry/SphereRotation.h"

#include <MathTools.h>

#include <QtTest>

#include <cmath>
#include <limits>

using Orbiscan::Geometry::AzimuthalProjection;
using Orbiscan::Geometry::GeoCoord;
using Orbiscan::Geometry::PolarProjection;
using Orbiscan::Geometry::SceneCoord;
using Orbiscan::Geometry::SphereRotation;

using namespace ProjectionChecks;

namespace {

// Holds a direction in double. x points to latitude 0, longitude 0, y to longitude 90 on the
// equator, and z to the north pole.
struct Vec
{
    double x, y, z;
};

// The plain formula: the unit vector from the library's sine and cosine, turned by the
// quaternion in double (v + 2 w (q x v) + 2 q x (q x v)).
Vec turned(const QQuaternion& orientation, const GeoCoord& geo)
{
    // The components are widened before squaring, so the length is not rounded to single
    // precision. Dividing by it lets a quaternion of any length but zero describe a pure turn: (2,
    // 0.6, -1.2, 0.4) has length of about 2.44.
    const double n =
        std::sqrt(double(orientation.scalar()) * orientation.scalar() + double(orientation.x()) * orientation.x() +
                  double(orientation.y()) * orientation.y() + double(orientation.z()) * orientation.z());
    const double w = orientation.scalar() / n;
    const double qx = orientation.x() / n;
    const double qy = orientation.y() / n;
    const double qz = orientation.z() / n;
    const double lat = rad(geo.x());
    const double lon = rad(geo.y());
    const Vec v{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    // t is twice the cross product of q and v; the result is then v + w t + q x t, which needs
    // only two cross products.
    const Vec t{2.0 * (qy * v.z - qz * v.y), 2.0 * (qz * v.x - qx * v.z), 2.0 * (qx * v.y - qy * v.x)};
    return Vec{v.x + w * t.x + (qy * t.z - qz * t.y), v.y + w * t.y + (qz * t.x - qx * t.z),
               v.z + w * t.z + (qx * t.y - qy * t.x)};
}

// The geographic point that the orientation turns onto the unit vector v (the inverse turn).
GeoCoord unturned(const QQuaternion& orientation, const Vec& v)
{
    // The conjugate is the inverse only for unit length. Dividing by the length below makes it
    // right for the other quaternions too.
    const QQuaternion inverse = orientation.conjugated();
    // Turn back in double through the same formula, with the inverse quaternion.
    const double n = std::sqrt(double(inverse.scalar()) * inverse.scalar() + double(inverse.x()) * inverse.x() +
                               double(inverse.y()) * inverse.y() + double(inverse.z()) * inverse.z());
    const double w = inverse.scalar() / n;
    const double qx = inverse.x() / n;
    const double qy = inverse.y() / n;
    const double qz = inverse.z() / n;
    const Vec t{2.0 * (qy * v.z - qz * v.y), 2.0 * (qz * v.x - qx * v.z), 2.0 * (qx * v.y - qy * v.x)};
    const Vec u{v.x + w * t.x + (qy * t.z - qz * t.y), v.y + w * t.y + (qz * t.x - qx * t.z),
                v.z + w * t.z + (qx * t.y - qy * t.x)};
    // Latitude comes from atan2 and not from an arcsine of z, which loses digits near the poles
    // and gives NaN when rounding lifts z above 1.
    return GeoCoord(std::atan2(u.z, std::hypot(u.x, u.y)) * 180.0 / PI, std::atan2(u.y, u.x) * 180.0 / PI);
}

// The polar map's point by the plain formula, and whether it lies on the turned equator.
SceneCoord plainPolar(const QQuaternion& orientation, const GeoCoord& geo, bool* onSeam)
{
    const Vec w = turned(orientation, geo);
    *onSeam = std::abs(w.z) < 1e-12;
    // A z of exactly zero goes to the south disc. On the turned equator the two formulas give x
    // values that add up to 2, so the matching rim point on the other disc is (2 - x, y).
    if (w.z > 0.0)
        return SceneCoord(0.5 + 0.5 * w.x, 0.5 - 0.5 * w.y);
    return SceneCoord(1.5 - 0.5 * w.x, 0.5 - 0.5 * w.y);
}

// The azimuthal map's point by the plain formula (elevation by the library's arctangent), and
// whether it lies at or next to the nadir, where the azimuth means nothing or turns with any
// rounding.
SceneCoord plainAzimuthal(const QQuaternion& orientation, const GeoCoord& geo, double scale, bool clamp, bool* atNadir)
{
    const Vec w = turned(orientation, geo);
    // The horizontal length is near zero at both the zenith and the nadir, so the sign of z is
    // needed to tell them apart.
    const double rho = std::hypot(w.x, w.y);
    *atNadir = rho < 1e-6 && w.z < 0.0;
    const double elevation = std::atan2(w.z, rho) * 180.0 / PI;
    // r is the distance from the centre as a fraction of the disc's radius. At scale 1 the zenith
    // gives 0, elevation 0 gives 0.5 and the nadir gives 1; a smaller scale spreads the points
    // outwards.
    double r = ((90.0 - elevation) / 180.0) / scale;
    // Points past the rim are either pulled back onto it or pushed far off the map: r = 1.2
    // becomes 1, or 11.2, which is 5.6 scene units from the centre.
    if (r > 1.0)
        r = clamp ? 1.0 : r + 10.0;
    // Straight up or down there is no azimuth, and the division would be 0 / 0. The fixed
    // direction does no harm at the zenith, where r is 0.
    const double sinB = rho > 0.0 ? -w.y / rho : 0.0;
    const double cosB = rho > 0.0 ? w.x / rho : 1.0;
    // The turned x axis points down the scene and the turned y axis to the left: the vector (0, 1,
    // 0) gives sinB = -1 and so x = 0.5 - 0.5 r.
    return SceneCoord(0.5 + 0.5 * r * sinB, 0.5 + 0.5 * r * cosB);
}

// Orientations off the pole, with points at the poles, on the turned equator (the polar map's
// seam), at the turned pole and its antipode (the azimuthal map's zenith and nadir), on the
// antimeridian and beyond the usual ranges.
void orientationRows()
{
    // Fills the table of the calling _data function: 7 orientations with 15 points each, 105 rows.
    QTest::addColumn<QQuaternion>("orientation");
    QTest::addColumn<GeoCoord>("geo");
    const QList<QPair<QString, QQuaternion>> orientations{
        {QStringLiteral("oblique 35"), QQuaternion::fromAxisAndAngle(QVector3D(1, 2, 3).normalized(), 35)},
        {QStringLiteral("tilted 50"), QQuaternion::fromAxisAndAngle(1, 2, 0.5f, 50)},
        {QStringLiteral("quarter turn about x"), QQuaternion::fromAxisAndAngle(1, 0, 0, 90)},
        {QStringLiteral("quarter turn about y"), QQuaternion::fromAxisAndAngle(0, 1, 0, -90)},
        {QStringLiteral("pole upside down"), QQuaternion::fromAxisAndAngle(1, 0, 0, 180)},
        {QStringLiteral("nearly untilted"), QQuaternion::fromAxisAndAngle(0.001f, 0, 1, 70)},
        {QStringLiteral("not normalised"), QQuaternion(2.0f, 0.6f, -1.2f, 0.4f)},
    };
    // The list is built anew for each orientation because the zenith, nadir and seam points depend
    // on it.
    for (const auto& o : orientations) {
        QList<QPair<QString, GeoCoord>> points{
            {QStringLiteral("north pole"), GeoCoord(90, 0)},
            {QStringLiteral("south pole"), GeoCoord(-90, 123)},
            {QStringLiteral("origin"), GeoCoord(0, 0)},
            {QStringLiteral("antimeridian"), GeoCoord(12.5, 180)},
            {QStringLiteral("west antimeridian"), GeoCoord(-40, -180)},
            {QStringLiteral("mid"), GeoCoord(37.25, -71.5)},
            {QStringLiteral("tiny"), GeoCoord(1e-9, -1e-9)},
            {QStringLiteral("beyond the pole"), GeoCoord(120, 10)},
            {QStringLiteral("longitude 400"), GeoCoord(-33, 400)},
            {QStringLiteral("zenith"), unturned(o.second, Vec{0, 0, 1})},
            {QStringLiteral("nadir"), unturned(o.second, Vec{0, 0, -1})},
        };
        // Directions with z = 0, turned back to geographic points. After the forward turn,
        // rounding can leave z slightly above or below zero, so either disc may be chosen.
        for (double a : {0.0, 77.0, 180.0, -135.0})
            points.append({QStringLiteral("seam at %1").arg(a),
                           unturned(o.second, Vec{std::cos(rad(a)), std::sin(rad(a)), 0.0})});
        for (const auto& p : points)
            QTest::newRow(qPrintable(o.first + QStringLiteral(", ") + p.first)) << o.second << p.second;
    }
}

// The reference angle: reduced by whole turns first (exact in degrees), so that the conversion
// of a large angle does not blur it, and converted in extended precision.
long double exactRadians(double degrees)
{
    // std::remainder is exact and gives an angle from -180 to 180: 400 becomes 40 and 270 becomes
    // -90. Sine and cosine do not change with whole turns.
    return std::remainder(static_cast<long double>(degrees), 360.0L) * 3.14159265358979323846264338327950288L / 180.0L;
}

} // namespace

class TestSphereRotation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sinCosDegrees_data();
    void sinCosDegrees();
    void sinCosDegreesQuarterTurnsExact();
    void sinCosDegreesNotFinite();
    void atan2Radians_data();
    void atan2Radians();
    void sweepAgainstTheLibrary();
    void turnedUnitVector_data();
    void turnedUnitVector();
    void polarObliqueAgreesWithThePlainFormula_data();
    void polarObliqueAgreesWithThePlainFormula();
    void azimuthalObliqueAgreesWithThePlainFormula_data();
    void azimuthalObliqueAgreesWithThePlainFormula();
};

void TestSphereRotation::sinCosDegrees_data()
{
    // The values lie on and close beside multiples of 45 degrees, below zero, and many turns out.
    // 3.6e10 + 12.25 is 1e8 whole turns plus 12.25 and is exact in double, so a correct reduction
    // leaves exactly 12.25. The row names carry 17 digits to keep close neighbours apart.
    QTest::addColumn<double>("degrees");
    for (double d :
         {0.0,   1e-12,  -1e-9,  0.5,    30.0,   44.999999, 45.0,        45.000001,      60.0,       89.9999999,
          100.0, 134.99, 135.0,  179.0,  181.0,  225.0,     269.5,       315.0,          359.99999,  400.0,
          -17.0, -45.0,  -135.0, -180.0, -359.0, 1234.5678, -98765.4321, 3.6e10 + 12.25, -1e14 + 0.5})
        QTest::newRow(qPrintable(QString::number(d, 'g', 17))) << d;
}

void TestSphereRotation::sinCosDegrees()
{
    QFETCH(double, degrees);
    double s;
    double c;
    SphereRotation::sinCosDegrees(degrees, &s, &c);
    const long double radians = exactRadians(degrees);
    // radians is a long double, so the reference is computed in extended precision where the
    // platform has it. The tolerance is a little over two steps of a double at 1.
    QVERIFY2(std::abs(s - std::sin(radians)) <= 5e-16, qPrintable(QString::number(double(s - std::sin(radians)))));
    QVERIFY2(std::abs(c - std::cos(radians)) <= 5e-16, qPrintable(QString::number(double(c - std::cos(radians)))));
}

// At quarter turns the results must be 0, 1 or -1 themselves. QCOMPARE is relative for doubles, so
// against 0 it accepts nothing but zero; the usual 6e-17 for the cosine of 90 degrees would fail.
void TestSphereRotation::sinCosDegreesQuarterTurnsExact()
{
    const struct
    {
        double degrees, s, c;
    } cases[] = {{0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {-90, -1, 0}, {360, 0, 1}, {-540, 0, -1}};
    for (const auto& k : cases) {
        double s;
        double c;
        SphereRotation::sinCosDegrees(k.degrees, &s, &c);
        // Adding 0.0 turns a negative zero into a positive one, so the sign of a zero result plays
        // no part here.
        QCOMPARE(s + 0.0, k.s);
        QCOMPARE(c + 0.0, k.c);
    }
}

void TestSphereRotation::sinCosDegreesNotFinite()
{
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        // Preset to an ordinary number, so that an output left unwritten fails the NaN checks.
        double s = 0.0;
        double c = 0.0;
        SphereRotation::sinCosDegrees(d, &s, &c);
        QVERIFY(std::isnan(s));
        QVERIFY(std::isnan(c));
    }
    // Beyond the range of the exact reduction the library answers.
    double s;
    double c;
    // At this size neighbouring doubles are far more than a turn apart, so only the range is
    // checked; a NaN would fail it as well.
    SphereRotation::sinCosDegrees(1e300, &s, &c);
    QVERIFY(std::abs(s) <= 1.0 && std::abs(c) <= 1.0);
}

void TestSphereRotation::atan2Radians_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("x");
    const double inf = std::numeric_limits<double>::infinity();
    // The tangent of 15 degrees, about 0.268, is tried as it is, slightly raised, and with the
    // arguments swapped.
    const double tanPi12 = std::tan(PI / 12.0);
    // Besides the quadrants, the pairs cover signed zeros, infinities and extreme ratios. By the
    // standard's rules (0, -1) gives pi but (-0, -1) gives -pi, and (inf, -inf) gives three
    // quarters of pi.
    const QList<QPair<double, double>> cases{
        {0.0, 1.0},
        {1.0, 0.0},
        {0.0, -1.0},
        {-0.0, -1.0},
        {-0.0, 1.0},
        {1.0, 1.0},
        {-1.0, 1.0},
        {1.0, -1.0},
        {-1.0, -1.0},
        {tanPi12, 1.0},
        {tanPi12 + 1e-12, 1.0},
        {1.0, tanPi12},
        {0.3, 0.7},
        {-3.0, -4.0},
        {4.0, -3.0},
        {1e-300, 1.0},
        {1.0, 1e-300},
        {1e-8, -1.0},
        {-1e-8, -1.0},
        {2.5e200, 1e200},
        {0.0, 0.0},
        {-0.0, -0.0},
        {1.0, inf},
        {inf, 1.0},
        {inf, -inf},
        {0.999999, 1e-17},
        {7.0, 7.000001},
        {0.2679, 0.9999},
        {1e-3, 0.9999995},
    };
    for (const auto& k : cases)
        QTest::newRow(qPrintable(QStringLiteral("(%1, %2)").arg(k.first).arg(k.second))) << k.first << k.second;
}

void TestSphereRotation::atan2Radians()
{
    QFETCH(double, y);
    QFETCH(double, x);
    const double got = SphereRotation::atan2Radians(y, x);
    const double want = std::atan2(y, x);
    // The tolerance is absolute. Near pi, the largest result, doubles are about 4.4e-16 apart, so
    // the answer may be off by one step there.
    QVERIFY2(std::abs(got - want) <= 5e-16, qPrintable(QString::number(got - want)));
    // The sign of zero survives: it picks the side of the negative x axis.
    QCOMPARE(std::signbit(got), std::signbit(want));
    // A NaN in either argument must come through as NaN, whatever the row.
    QVERIFY(std::isnan(SphereRotation::atan2Radians(std::nan(""), 1.0)));
    QVERIFY(std::isnan(SphereRotation::atan2Radians(1.0, std::nan(""))));
}

void TestSphereRotation::sweepAgainstTheLibrary()
{
    // A dense sweep over a few turns and over every direction, well off the table's points.
    double worstSinCos = 0.0;
    double worstAtan2 = 0.0;
    for (int i = 0; i <= 200000; ++i) {
        // Four turns in steps of 0.0072 degrees; the small extra term, which changes with i,
        // shifts the angles off the regular grid.
        const double degrees = -720.0 + 1440.0 * i / 200000.0 + 1e-7 * (i % 7);
        double s;
        double c;
        SphereRotation::sinCosDegrees(degrees, &s, &c);
        const long double radians = exactRadians(degrees);
        // Only the largest error is kept and checked once after the loop, so a failure reports the
        // worst case instead of the first.
        worstSinCos =
            std::max(worstSinCos, double(std::max(std::abs(s - std::sin(radians)), std::abs(c - std::cos(radians)))));
        const double angle = -PI + 2.0 * PI * i / 200000.0;
        // The radius runs from 0.001 to 12.001, since the angle must not depend on the length of
        // the vector.
        const double radius = 1e-3 + (i % 13);
        const double y = radius * std::sin(angle);
        const double x = radius * std::cos(angle);
        // The reference takes the same rounded y and x, not the angle they came from, so the
        // rounding of sine and cosine here does not count as an error.
        worstAtan2 = std::max(worstAtan2, std::abs(SphereRotation::atan2Radians(y, x) - std::atan2(y, x)));
    }
    QVERIFY2(worstSinCos <= 5e-16, qPrintable(QString::number(worstSinCos)));
    QVERIFY2(worstAtan2 <= 5e-16, qPrintable(QString::number(worstAtan2)));
}

void TestSphereRotation::turnedUnitVector_data()
{
    orientationRows();
}

void TestSphereRotation::turnedUnitVector()
{
    QFETCH(QQuaternion, orientation);
    QFETCH(GeoCoord, geo);
    // The quaternion is passed as the row gives it, so the row that is not normalised must still
    // yield a unit vector.
    const SphereRotation rotation(orientation);
    double x;
    double y;
    double z;
    rotation.turnedUnitVector(geo, &x, &y, &z);
    const Vec want = turned(orientation, geo);
    QVERIFY2(std::abs(x - want.x) <= 1e-14 && std::abs(y - want.y) <= 1e-14 && std::abs(z - want.z) <= 1e-14,
             qPrintable(QStringLiteral("(%1, %2, %3)").arg(x - want.x).arg(y - want.y).arg(z - want.z)));
    // And within single precision of the turn of single-precision vectors.
    const QVector3D single = rotation.rotateVector(SphereRotation::unitVector(geo));
    // The single-precision path is good to about 1e-7 per operation, hence the much wider
    // tolerance than the 1e-14 above.
    QVERIFY(std::abs(x - single.x()) <= 1e-6 && std::abs(y - single.y()) <= 1e-6 && std::abs(z - single.z()) <= 1e-6);
}

void TestSphereRotation::polarObliqueAgreesWithThePlainFormula_data()
{
    orientationRows();
}

void TestSphereRotation::polarObliqueAgreesWithThePlainFormula()
{
    QFETCH(QQuaternion, orientation);
    QFETCH(GeoCoord, geo);
    PolarProjection p;
    p.setOrientation(orientation);
    bool onSeam = false;
    // The map keeps the orientation normalised in single precision.
    const SceneCoord want = plainPolar(p.orientation(), geo, &onSeam);
    const SceneCoord got = p.project(geo);
    // On the seam either disc's rim point is right.
    const bool ok = near(got, want, 1e-12) || (onSeam && near(got, SceneCoord(2.0 - want.x(), want.y()), 1e-12));
    QVERIFY2(ok, qPrintable(text(got) + QStringLiteral(" for ") + text(want)));
}

void TestSphereRotation::azimuthalObliqueAgreesWithThePlainFormula_data()
{
    orientationRows();
}

void TestSphereRotation::azimuthalObliqueAgreesWithThePlainFormula()
{
    QFETCH(QQuaternion, orientation);
    QFETCH(GeoCoord, geo);
    // Each row runs through four settings, both apertures with and without clamping, and each gets
    // a new map so that nothing carries over.
    for (double aperture : {90.0, 60.0}) {
        for (bool clamp : {true, false}) {
            AzimuthalProjection p;
            p.setOrientation(orientation);
            p.setAperture(aperture);
            p.setClampToHorizon(clamp);
            bool atNadir = false;
            // The scale is read from the map after the aperture is set, so the reference need not
            // know how one follows from the other.
            const SceneCoord want = plainAzimuthal(p.orientation(), geo, p.getScale(), clamp, &atNadir);
            const SceneCoord got = p.project(geo);
            if (atNadir) {
                // The azimuth of the nadir is any: only the distance from the centre is fixed.
                const double r = std::hypot(got.x() - 0.5, got.y() - 0.5);
                // This still tells clamped from pushed out: the distance is 0.5 when clamped and
                // more than 5 when not.
                QVERIFY2(std::abs(r - std::hypot(want.x() - 0.5, want.y() - 0.5)) <= 1e-9, qPrintable(text(got)));
            } else {
                // Just outside the 1e-6 limit around the nadir, a rounding of 1e-16 in the vector
                // turns the azimuth by about 1e-10, which the 1e-9 here leaves room for.
                QVERIFY2(near(got, want, 1e-9), qPrintable(text(got) + QStringLiteral(" for ") + text(want)));
            }
        }
    }
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the full class definition.
QTEST_MAIN(TestSphereRotation)
#include "tst_SphereRotation.moc"
