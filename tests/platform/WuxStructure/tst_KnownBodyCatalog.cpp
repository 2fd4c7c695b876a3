/*
 * Checks the catalogue's names, radii, positions and attitudes of the Sun, the Moon, the planets
 * and Pluto against figures obtained elsewhere. Positions are handled in kilometres, and attitudes
 * as 3x3 matrices whose columns are the body's axes in inertial axes. The helpers in the unnamed
 * namespaces turn text or Terrestrial Time into instants, evaluate the Almanac's formulas and read
 * reference rows from a CSV file. QtTest calls a function ending in _data first, then runs the
 * test of the same name once for each row it added. The test class has no fields, so no test hands
 * values to another.
 */
#include <CcsdsTimeSystem.h>
#include <CommonBody.h>
#include <CommonPosition.h>
#include <CommonQuaternion.h>
#include <KnownBodyCatalog.h>
#include <KnownBodyPosition.h>
#include <KnownBodyQuaternion.h>

#include <QtTest>

#include <erfa.h>

#include <cmath>
#include <memory>

// Golden values: published instants of equinoxes and solstices (USNO), the Astronomical
// Almanac's low-precision solar coordinates and GMST formula (0.01 degree), published
// perihelion and aphelion distances, and the Moon's perigee and apogee range.
namespace {
// Multiply by this to go from degrees to radians, divide by it to go back.
constexpr double deg = M_PI / 180.0;
// Kilometres in one astronomical unit, the scale between catalogue positions and the tables given
// in au.
constexpr double au = 149597870.7;

// Takes a date with or without a time of day; both forms occur below. The text must be Latin-1.
MyTime at(const char* text)
{
    return MyTime::fromCcsdsString(QLatin1String(text));
}

double julianDay(const MyTime& t)
{
    // 2433282.5 is the Julian Date of 1950-01-01 00:00, the zero of the day count. Noon on
    // 2000-01-01 is 18262.5 days later, which gives 2451545.0. The time scale stays that of the
    // argument, so callers needing TT must add the offset themselves.
    return 2433282.5 + t.toJD1950();
}

double wrap180(double a)
{
    // The remainder is taken to the nearest multiple of 360, so the result lies from -180 to 180:
    // 359.9 becomes -0.1. Angles on either side of the 0/360 seam therefore compare as close.
    return std::remainder(a, 360.0);
}

// Almanac: right ascension and declination of the Sun, degrees; GMST, degrees.
void almanacSun(const MyTime& t, double* ra, double* dec, double* gmst)
{
    // UTC serves for both TT and UT1 here. The 69 s to TT move the Sun by under 0.001 degree, and
    // UT1 stays within 0.9 s of UTC, or 0.004 degree of rotation; both vanish in the tolerances
    // used.
    const double n = julianDay(t) - 2451545.0;
    // Mean longitude in degrees, left unreduced because it only ends up in sines and cosines.
    const double l = 280.460 + 0.9856474 * n;
    // Mean anomaly, converted to radians at once since the next line takes its sine.
    const double g = (357.528 + 0.9856003 * n) * deg;
    // The two sine terms turn the mean longitude into the true one; the larger shifts the Sun by
    // up to 1.915 degrees.
    const double lambda = (l + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * deg;
    // Obliquity of date: in 2024, n is near 8900 and this gives about 23.435 degrees, which agrees
    // with the solstice rows of subSolarPoint_data.
    const double eps = (23.439 - 0.0000004 * n) * deg;
    *ra = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda)) / deg;
    *dec = std::asin(std::sin(eps) * std::sin(lambda)) / deg;
    *gmst = 280.46061837 + 360.98564736629 * n;
}

// The Sun's direction in the Earth's fixed frame: latitude and longitude of the sub-solar point.
void subSolar(const MyTime& t, double* lat, double* lon)
{
    const KnownBodyCatalog& kbc = KnownBodyCatalog::instance();
    // The factory returns a base pointer, while positionAt and matrixAt are called on the derived
    // types, hence the unchecked casts here and in the other tests. No parent object is passed, so
    // the unique_ptr is the sole owner.
    std::unique_ptr<KnownBodyPosition> sun(static_cast<KnownBodyPosition*>(
        kbc.newCatalogPosition(nullptr, KnownBodyCatalog::eSun, KnownBodyCatalog::eEarth)));
    std::unique_ptr<KnownBodyQuaternion> earth(
        static_cast<KnownBodyQuaternion*>(kbc.newCatalogQuaternion(nullptr, KnownBodyCatalog::eEarth)));
    // Both must be taken at the same instant: the Earth turns a quarter of a degree per minute, so
    // a small mismatch would show up in the longitude.
    double s[3], r[3][3];
    sun->positionAt(t, s);
    earth->matrixAt(t, r);
    double f[3];
    // Component i is the dot product of column i, a body axis, with the Sun's vector. Using rows
    // instead would apply the opposite rotation.
    for (int i = 0; i < 3; ++i)
        f[i] = r[0][i] * s[0] + r[1][i] * s[1] + r[2][i] * s[2]; // transpose: inertial to fixed
    // Only the latitude needs the length, because asin expects a unit vector's z component; atan2
    // works on the ratio alone.
    const double n = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    *lat = std::asin(f[2] / n) / deg;
    *lon = std::atan2(f[1], f[0]) / deg;
}
} // namespace

// QtTest runs the private slots as tests, in the order of declaration, and pairs each with its
// _data slot by name. A renamed test must keep that pairing, or its QFETCH calls find no columns.
class TestKnownBodyCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void radii();
    void subSolarPoint_data();
    void subSolarPoint();
    void earthRotation_data();
    void earthRotation();
    void moonDistance();
    void moonShowsOneFace();
    void distancesFromTheSun_data();
    void distancesFromTheSun();
    void catalogValuesAsQuaternions();
    void bodiesRelativeToTheirParent();
    void moonAndEarthFromEachOther_data();
    void moonAndEarthFromEachOther();
    void gridMatchesTheSeries();
    void rotationAgainstIndependentModels_data();
    void rotationAgainstIndependentModels();
    void plutoAgainstIndependentEphemeris_data();
    void plutoAgainstIndependentEphemeris();
};

// The rows fix two rules of name lookup: case does not matter, and the whole name must match, so
// "Earth2" is refused although it begins with a known name.
void TestKnownBodyCatalog::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("earth");
    QTest::newRow("Earth") << "Earth" << true << true;
    QTest::newRow("earth in lower case") << "earth" << true << true;
    QTest::newRow("EARTH in upper case") << "EARTH" << true << true;
    QTest::newRow("Moon") << "MOON" << true << false;
    QTest::newRow("Sun") << "sun" << true << false;
    QTest::newRow("Pluto") << "Pluto" << true << false;
    QTest::newRow("Neptune") << "neptune" << true << false;
    QTest::newRow("a dwarf planet not in the list") << "Ceres" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("Earth with a suffix") << "Earth2" << false << false;
}

void TestKnownBodyCatalog::names()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(bool, earth);
    QCOMPARE(KnownBodyCatalog::instance().isKnownBody(name), known);
    QCOMPARE(KnownBodyCatalog::instance().isNamedEarth(name), earth);
}

void TestKnownBodyCatalog::radii()
{
    const KnownBodyCatalog& kbc = KnownBodyCatalog::instance();
    QCOMPARE(kbc.getEquatorialRadius(KnownBodyCatalog::eEarth), 6378.1366);
    // Compared through the inverse, the form in which flattening is usually published; 0.01 in
    // 298.257 is about 3 parts in 100,000.
    QVERIFY(std::fabs(1.0 / kbc.getFlattening(KnownBodyCatalog::eEarth) - 298.257) < 0.01);
    QCOMPARE(kbc.getEquatorialRadius(KnownBodyCatalog::eMoon), 1737.4);
    QCOMPARE(kbc.getEquatorialRadius(KnownBodyCatalog::eSun), 695700.0);
    // An unknown body gives a radius of zero and, on the next line, a null position. Callers have
    // to test for these.
    QCOMPARE(kbc.getEquatorialRadius(KnownBodyCatalog::eUnknown), 0.0);
    QVERIFY(!kbc.newCatalogPosition(nullptr, KnownBodyCatalog::eUnknown, KnownBodyCatalog::eSun));
}

void TestKnownBodyCatalog::subSolarPoint_data()
{
    QTest::addColumn<MyTime>("time");
    QTest::addColumn<double>("latitude"); // published: 0 at an equinox, the obliquity at a solstice
    // Instants to the minute are ample: near an equinox the Sun's declination changes by about 0.4
    // degree a day, or 0.0003 degree a minute.
    QTest::newRow("March equinox 2024") << at("2024-03-20T03:06:00") << 0.0;
    QTest::newRow("June solstice 2024") << at("2024-06-20T20:51:00") << 23.436;
    QTest::newRow("September equinox 2024") << at("2024-09-22T12:44:00") << 0.0;
    QTest::newRow("December solstice 2024") << at("2024-12-21T09:21:00") << -23.436;
}

void TestKnownBodyCatalog::subSolarPoint()
{
    QFETCH(MyTime, time);
    QFETCH(double, latitude);
    double lat = 0.0, lon = 0.0;
    subSolar(time, &lat, &lon);
    // At an equinox 0.1 degree corresponds to about six hours of the Sun's motion in declination,
    // so a wrong day fails here.
    QVERIFY2(std::fabs(lat - latitude) < 0.1, qPrintable(QString::number(lat)));
    double ra = 0.0, dec = 0.0, gmst = 0.0;
    almanacSun(time, &ra, &dec, &gmst);
    QVERIFY2(std::fabs(lat - dec) < 0.1, qPrintable(QString::number(lat - dec)));
    // The sub-solar longitude is the Sun's right ascension less the sidereal time. The latter is
    // never reduced: at the March equinox it is about 3,193,065 degrees, so ra - gmst is a huge
    // negative number that wraps to about 135.4, the expected longitude.
    QVERIFY2(std::fabs(wrap180(lon - (ra - gmst))) < 0.1, qPrintable(QString::number(wrap180(lon - (ra - gmst)))));
}

void TestKnownBodyCatalog::earthRotation_data()
{
    QTest::addColumn<MyTime>("time");
    // Near J2000 the EME2000 axes and those of date agree within 0.01 degree.
    QTest::newRow("J2000.0") << at("2000-01-01T12:00:00");
    // Six hours add 90.25 degrees to the sidereal time, so this row tells a wrong sense or rate of
    // rotation from a mere offset at the epoch. The formula gives 370.71 degrees and atan2 gives
    // 10.71, which wrap180 treats as equal.
    QTest::newRow("a quarter-day later") << at("2000-01-01T18:00:00");
    // Keep new rows close to 2000. The matrix refers to fixed EME2000 axes but the formula to the
    // moving equinox; in two months they part by about 0.002 degree, by 2024 by about 0.3, far
    // beyond the 0.02 allowed.
    QTest::newRow("two months later") << at("2000-03-01T03:30:00");
}

void TestKnownBodyCatalog::earthRotation()
{
    QFETCH(MyTime, time);
    std::unique_ptr<KnownBodyQuaternion> earth(static_cast<KnownBodyQuaternion*>(
        KnownBodyCatalog::instance().newCatalogQuaternion(nullptr, KnownBodyCatalog::eEarth)));
    double r[3][3];
    earth->matrixAt(time, r);
    // Column 0: the Greenwich meridian's direction; its right ascension is the sidereal time.
    const double greenwich = std::atan2(r[1][0], r[0][0]) / deg;
    double ra = 0.0, dec = 0.0, gmst = 0.0;
    almanacSun(time, &ra, &dec, &gmst);
    QVERIFY2(std::fabs(wrap180(greenwich - gmst)) < 0.02, qPrintable(QString::number(wrap180(greenwich - gmst))));
    // Column 2: the pole.
    QVERIFY(r[2][2] > std::cos(0.02 * deg));
}

void TestKnownBodyCatalog::moonDistance()
{
    std::unique_ptr<KnownBodyPosition> moon(static_cast<KnownBodyPosition*>(
        KnownBodyCatalog::instance().newCatalogPosition(nullptr, KnownBodyCatalog::eMoon, KnownBodyCatalog::eEarth)));
    // Start values outside the possible range, so the first sample replaces both.
    double nearest = 1e9, farthest = 0.0;
    const MyTime start = at("2024-01-01");
    // The Moon goes from perigee to perigee in about 27.6 days, so 40 days hold at least one
    // perigee and one apogee. Distance is nearly stationary at both, which makes 3-hour steps fine
    // enough.
    for (int k = 0; k < 40 * 8; ++k) { // 40 days, every 3 hours
        double p[3];
        moon->positionAt(start + MyDuration(3.0 * k, MyDuration::HOUR), p);
        const double d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    // Perigees lie between 356,400 and 370,400 km, apogees between 404,000 and 406,700 km.
    QVERIFY2(nearest > 356000.0 && nearest < 370500.0, qPrintable(QString::number(nearest)));
    // The limits test the extremes themselves, not just a plausible range: an orbit with too
    // little eccentricity would stay above 370,500 km or below 404,000 km and fail.
    QVERIFY2(farthest > 404000.0 && farthest < 407000.0, qPrintable(QString::number(farthest)));
}

void TestKnownBodyCatalog::moonShowsOneFace()
{
    const KnownBodyCatalog& kbc = KnownBodyCatalog::instance();
    // The Earth as seen from the Moon, not the reverse: the prime meridian has to point along this
    // vector, and the opposite sign would give a cosine near -1.
    std::unique_ptr<KnownBodyPosition> earth(static_cast<KnownBodyPosition*>(
        kbc.newCatalogPosition(nullptr, KnownBodyCatalog::eEarth, KnownBodyCatalog::eMoon)));
    std::unique_ptr<KnownBodyQuaternion> moon(
        static_cast<KnownBodyQuaternion*>(kbc.newCatalogQuaternion(nullptr, KnownBodyCatalog::eMoon)));
    // Ten samples, days 0 to 27, spread over a full turn of the Moon. A wrong rotation rate would
    // drift out of the limit along the way.
    for (int day = 0; day < 30; day += 3) {
        const MyTime t = at("2024-01-01") + MyDuration(double(day), MyDuration::DAY);
        double e[3], r[3][3];
        earth->positionAt(t, e);
        moon->matrixAt(t, r);
        const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        // The prime meridian faces the Earth within the librations (under 8 degrees).
        const double c = (r[0][0] * e[0] + r[1][0] * e[1] + r[2][0] * e[2]) / n;
        QVERIFY2(c > std::cos(10.0 * deg), qPrintable(QString::number(std::acos(c) / deg)));
    }
}

void TestKnownBodyCatalog::distancesFromTheSun_data()
{
    // The body travels as an int and is cast back to Body_t in the test.
    QTest::addColumn<int>("body");
    QTest::addColumn<double>("perihelion"); // au
    QTest::addColumn<double>("aphelion");
    QTest::newRow("Mercury") << int(KnownBodyCatalog::eMercury) << 0.3075 << 0.4667;
    QTest::newRow("Venus") << int(KnownBodyCatalog::eVenus) << 0.7184 << 0.7282;
    QTest::newRow("Earth") << int(KnownBodyCatalog::eEarth) << 0.9832 << 1.0168;
    QTest::newRow("Mars") << int(KnownBodyCatalog::eMars) << 1.3814 << 1.6660;
    QTest::newRow("Jupiter") << int(KnownBodyCatalog::eJupiter) << 4.950 << 5.459;
    QTest::newRow("Saturn") << int(KnownBodyCatalog::eSaturn) << 9.041 << 10.124;
    QTest::newRow("Uranus") << int(KnownBodyCatalog::eUranus) << 18.33 << 20.11;
    QTest::newRow("Neptune") << int(KnownBodyCatalog::eNeptune) << 29.81 << 30.33;
    QTest::newRow("Pluto") << int(KnownBodyCatalog::ePluto) << 29.65 << 49.31;
}

void TestKnownBodyCatalog::distancesFromTheSun()
{
    QFETCH(int, body);
    QFETCH(double, perihelion);
    QFETCH(double, aphelion);
    std::unique_ptr<KnownBodyPosition> p(
        static_cast<KnownBodyPosition*>(KnownBodyCatalog::instance().newCatalogPosition(
            nullptr, static_cast<KnownBodyCatalog::Body_t>(body), KnownBodyCatalog::eSun)));
    // The first two dates fall close to the Earth's perihelion and aphelion of 2024, so they press
    // on both of its limits. For the slow outer planets the dates sample only a small part of the
    // orbit.
    for (const char* when : {"2024-01-04T00:00:00", "2024-07-05T00:00:00", "2010-06-01T00:00:00"}) {
        double v[3];
        p->positionAt(at(when), v);
        const double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / au;
        QVERIFY2(d > perihelion && d < aphelion, qPrintable(QStringLiteral("%1 au at %2").arg(d).arg(when)));
    }
}

void TestKnownBodyCatalog::catalogValuesAsQuaternions()
{
    // The float quaternion turns the body's axes as the double matrix does.
    const MyTime t = at("2024-05-05T05:05:05");
    // Runs from eSun up to but not including eBodyCount, so a body added between them is covered
    // as well and must have an attitude, because q is used without a null check.
    for (int b = KnownBodyCatalog::eSun; b < KnownBodyCatalog::eBodyCount; ++b) {
        std::unique_ptr<KnownBodyQuaternion> q(static_cast<KnownBodyQuaternion*>(
            KnownBodyCatalog::instance().newCatalogQuaternion(nullptr, static_cast<KnownBodyCatalog::Body_t>(b))));
        double r[3][3];
        q->matrixAt(t, r);
        const QQuaternion value = q->getValueAt(t);
        QVERIFY(std::fabs(value.length() - 1.0f) < 1e-6f);
        for (int axis = 0; axis < 3; ++axis) {
            // Turning unit axis j must reproduce column j of the matrix. Checking all three axes
            // catches a conjugated quaternion, which has the right length but turns the other way.
            const QVector3D e(axis == 0, axis == 1, axis == 2);
            const QVector3D turned = value.rotatedVector(e);
            const QVector3D expected(float(r[0][axis]), float(r[1][axis]), float(r[2][axis]));
            QVERIFY((turned - expected).length() < 1e-5f);
        }
    }
}

void TestKnownBodyCatalog::moonAndEarthFromEachOther_data()
{
    QTest::addColumn<QString>("date");
    QTest::newRow("2024-01-01") << QStringLiteral("2024-01-01");
    QTest::newRow("between grid nodes") << QStringLiteral("2024-03-20T03:06:00");
    QTest::newRow("1990-06-15T17:45:00") << QStringLiteral("1990-06-15T17:45:00");
    QTest::newRow("2049-12-31T23:59:59") << QStringLiteral("2049-12-31T23:59:59");
}

void TestKnownBodyCatalog::moonAndEarthFromEachOther()
{
    QFETCH(QString, date);
    const MyTime t = at(qPrintable(date));
    // Four separate objects, one per pair of body and centre, so the test compares independent
    // requests for the same instant.
    const KnownBodyPosition moonFromEarth(nullptr, KnownBodyCatalog::eMoon, KnownBodyCatalog::eEarth);
    const KnownBodyPosition earthFromMoon(nullptr, KnownBodyCatalog::eEarth, KnownBodyCatalog::eMoon);
    const KnownBodyPosition moonFromSun(nullptr, KnownBodyCatalog::eMoon, KnownBodyCatalog::eSun);
    const KnownBodyPosition earthFromSun(nullptr, KnownBodyCatalog::eEarth, KnownBodyCatalog::eSun);
    double me[3], em[3], ms[3], es[3];
    moonFromEarth.positionAt(t, me);
    earthFromMoon.positionAt(t, em);
    moonFromSun.positionAt(t, ms);
    earthFromSun.positionAt(t, es);
    for (int i = 0; i < 3; ++i) {
        // The difference of the two heliocentric positions, to their rounding (about 1e-8 km).
        QVERIFY2(std::abs(me[i] - (ms[i] - es[i])) < 1e-6, qPrintable(QString::number(me[i] - (ms[i] - es[i]))));
        // Swapping body and centre must only change the sign.
        QCOMPARE(em[i], -me[i]);
    }
    // The checks above would also pass if the Moon and the Earth were given the same place; the
    // distance rules that out.
    const double distance = std::sqrt(me[0] * me[0] + me[1] * me[1] + me[2] * me[2]);
    QVERIFY(distance > 356000.0 && distance < 407000.0);
}

void TestKnownBodyCatalog::bodiesRelativeToTheirParent()
{
    CommonBody earth(nullptr);
    earth.setName(QStringLiteral("Earth"));
    // Named in lower case on purpose of the lookup: the body must be found whatever the case.
    // Being a child of the Earth is what makes its position relative to the Earth instead of the
    // Sun.
    auto* moon = new CommonBody(nullptr);
    moon->setName(QStringLiteral("moon"));
    earth.addChildEntity(moon);
    const MyTime t = at("2024-01-01");
    std::unique_ptr<CommonPosition> earthPosition(earth.newCatalogPosition());
    std::unique_ptr<CommonPosition> moonPosition(moon->newCatalogPosition());
    QVERIFY(earthPosition && moonPosition);
    const double toSun = double(earthPosition->getValueAt(t).length()) / au; // no parent body: from the Sun
    QVERIFY(toSun > 0.9832 && toSun < 1.0168);
    const double toEarth = double(moonPosition->getValueAt(t).length());
    QVERIFY(toEarth > 356000.0 && toEarth < 407000.0);
    std::unique_ptr<CommonQuaternion> attitude(earth.newCatalogQuaternion());
    QVERIFY(attitude != nullptr);
    CommonBody unknown(nullptr);
    unknown.setName(QStringLiteral("Ceres"));
    // A name the catalogue does not know yields null for both position and attitude, even though
    // the body itself is valid.
    QVERIFY(!unknown.newCatalogPosition());
    QVERIFY(!unknown.newCatalogQuaternion());
    QVERIFY(earth.getKBC().isNamedEarth(earth.getShortName()));
}

void TestKnownBodyCatalog::gridMatchesTheSeries()
{
    // The Earth's and the Moon's series are sampled on a grid and interpolated: compare with
    // ERFA's series evaluated at the very instant (TT = UTC + 69.184 s in 2024).
    std::unique_ptr<KnownBodyPosition> moon(static_cast<KnownBodyPosition*>(
        KnownBodyCatalog::instance().newCatalogPosition(nullptr, KnownBodyCatalog::eMoon, KnownBodyCatalog::eEarth)));
    std::unique_ptr<KnownBodyPosition> earth(static_cast<KnownBodyPosition*>(
        KnownBodyCatalog::instance().newCatalogPosition(nullptr, KnownBodyCatalog::eEarth, KnownBodyCatalog::eSun)));
    // Offsets of up to nearly two days at uneven hours, so the instants fall at varied places
    // between samples of the grid.
    for (double hours : {0.0, 1.37, 5.99, 13.5, 47.25}) {
        const MyTime t = at("2024-03-01") + MyDuration(hours, MyDuration::HOUR);
        // 69.184 s is 32.184 s plus the 37 leap-second offset of 2024; dates under another offset
        // need another value. A double near 2,460,000 days resolves about 40 microseconds, in
        // which the Earth moves roughly a metre, well inside the 10 m tolerance.
        const double tt = julianDay(t) + 69.184 / 86400.0;
        double pv[2][3], pvb[2][3], p[3], e[3];
        eraMoon98(tt, 0.0, pv);
        moon->positionAt(t, p);
        // ERFA writes the heliocentric state to the third argument and the barycentric one to the
        // fourth. So pvb holds the Earth relative to the Sun, as the catalogue request does, and
        // pv no longer holds the Moon.
        eraEpv00(tt, 0.0, pvb, pv);
        earth->positionAt(t, e);
        for (int i = 0; i < 3; ++i) {
            // Fills pv with the Moon again, because eraEpv00 has overwritten it. Without this the
            // Moon would be compared with the Earth's barycentric position. Index 0 is position in
            // au, index 1 velocity.
            eraMoon98(tt, 0.0, pv);
            QVERIFY2(std::fabs(p[i] - pv[0][i] * au) < 0.01, qPrintable(QString::number(p[i] - pv[0][i] * au)));
            QVERIFY2(std::fabs(e[i] - pvb[0][i] * au) < 0.01, qPrintable(QString::number(e[i] - pvb[0][i] * au)));
        }
    }
}

namespace {
// Rows of tests/data/ephemeris/reference.csv (written by generate_reference.js beside it).
struct ReferenceRow
{
    QString kind, body;
    // tt is in days from J2000 TT. The meaning of a, b and c depends on kind: pole right
    // ascension, pole declination and prime meridian in degrees for "rotation", x, y and z in au
    // for "helio".
    double tt, a, b, c;
};

QVector<ReferenceRow> referenceRows()
{
    QVector<ReferenceRow> rows;
    // The macro must expand to a string literal, as it is joined to the path at compile time. If
    // the file cannot be opened the list stays empty, and addReferenceRows then adds columns but
    // no rows.
    QFile f(QStringLiteral(ORBISCAN_TEST_DATA "/ephemeris/reference.csv"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!f.atEnd()) {
        const QStringList cells = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(','));
        // Blank lines, notes starting with # and the header line are passed over, as is a line
        // without exactly six cells.
        if (cells.size() != 6 || cells[0].startsWith(QLatin1Char('#')) || cells[0] == QLatin1String("kind"))
            continue;
        rows.push_back(
            {cells[0], cells[1], cells[2].toDouble(), cells[3].toDouble(), cells[4].toDouble(), cells[5].toDouble()});
    }
    return rows;
}

// The UTC instant of \a tt days from J2000 TT.
MyTime fromTt(double tt)
{
    // This is the TT clock reading held in a MyTime, not yet the true instant; toUtc takes off the
    // offset. For tt = 0 the reading 12:00:00 becomes 11:58:55.816 UTC, 64.184 s earlier.
    const MyTime tag = at("2000-01-01T12:00:00") + MyDuration(0, tt * 86400.0);
    return CcsdsTimeSystem::toUtc(tag, CcsdsTimeSystem::TT);
}

// Shared by two _data functions: declares the columns and adds only rows of the given kind. Body
// and day, to two decimals, form the row's name in the test report.
void addReferenceRows(const char* kind)
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<double>("tt");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    for (const ReferenceRow& r : referenceRows())
        if (r.kind == QLatin1String(kind))
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(r.body).arg(r.tt, 0, 'f', 2)))
                << r.body << r.tt << r.a << r.b << r.c;
}
} // namespace

void TestKnownBodyCatalog::rotationAgainstIndependentModels_data()
{
    addReferenceRows("rotation");
}

void TestKnownBodyCatalog::rotationAgainstIndependentModels()
{
    QFETCH(QString, body);
    QFETCH(double, tt);
    QFETCH(double, a); // pole right ascension, degrees
    QFETCH(double, b); // pole declination
    QFETCH(double, c); // prime meridian
    const KnownBodyCatalog& kbc = KnownBodyCatalog::instance();
    std::unique_ptr<KnownBodyQuaternion> q(
        static_cast<KnownBodyQuaternion*>(kbc.newCatalogQuaternion(nullptr, kbc.bodyOf(body))));
    QVERIFY(q);
    double r[3][3];
    q->matrixAt(fromTt(tt), r);
    // Pole: the body's z axis in inertial axes.
    const double pole[3] = {std::cos(b * deg) * std::cos(a * deg), std::cos(b * deg) * std::sin(a * deg),
                            std::sin(b * deg)};
    const double dot = pole[0] * r[0][2] + pole[1] * r[1][2] + pole[2] * r[2][2];
    // Rounding can push the dot product just above 1, where acos gives NaN, hence the min. Near 1,
    // acos resolves about 1.5e-8 radian, or 0.003 arcseconds, still well below the limit of 0.05.
    const double poleError = std::acos(std::min(1.0, dot)) / deg * 3600.0;
    // Prime meridian: from the node of the body's equator (ra + 90 degrees) to its x axis.
    const double node[3] = {-std::sin(a * deg), std::cos(a * deg), 0.0};
    // Pole cross node: the direction in the body's equator 90 degrees ahead of the node, in the
    // sense of increasing prime meridian angle.
    const double east[3] = {pole[1] * node[2] - pole[2] * node[1], pole[2] * node[0] - pole[0] * node[2],
                            pole[0] * node[1] - pole[1] * node[0]};
    double xn = 0.0, xe = 0.0;
    // Projects the body's x axis, column 0, on these two directions; atan2 of the pair then gives
    // its angle from the node.
    for (int i = 0; i < 3; ++i) {
        xn += node[i] * r[i][0];
        xe += east[i] * r[i][0];
    }
    const double w = std::atan2(xe, xn) / deg;
    // w lies within -180 to 180 while the reference angle may use another range: -90 against 270
    // differs by -360, which wraps to 0.
    const double meridianError = std::fabs(wrap180(w - c)) * 3600.0;
    // The same models: only rounding separates them.
    QVERIFY2(poleError < 0.05, qPrintable(QStringLiteral("pole off by %1\"").arg(poleError)));
    QVERIFY2(meridianError < 0.05, qPrintable(QStringLiteral("prime meridian off by %1\"").arg(meridianError)));
}

void TestKnownBodyCatalog::plutoAgainstIndependentEphemeris_data()
{
    addReferenceRows("helio");
}

void TestKnownBodyCatalog::plutoAgainstIndependentEphemeris()
{
    QFETCH(QString, body);
    QFETCH(double, tt);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    const KnownBodyCatalog& kbc = KnownBodyCatalog::instance();
    std::unique_ptr<KnownBodyPosition> p(
        static_cast<KnownBodyPosition*>(kbc.newCatalogPosition(nullptr, kbc.bodyOf(body), KnownBodyCatalog::eSun)));
    double s[3];
    p->positionAt(fromTt(tt), s);
    // The reference vector is brought to kilometres so that both lengths can be compared directly.
    const double ref[3] = {a * au, b * au, c * au};
    const double ns = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    const double nr = std::sqrt(ref[0] * ref[0] + ref[1] * ref[1] + ref[2] * ref[2]);
    const double dot = (s[0] * ref[0] + s[1] * ref[1] + s[2] * ref[2]) / (ns * nr);
    const double angle = std::acos(std::min(1.0, dot)) / deg * 3600.0;
    // Relative error in distance, kept apart from the direction error because the angle is blind
    // to length: 1.5e-4 at 30 au is 0.0045 au.
    const double range = std::fabs(ns / nr - 1.0);
    // Mean elements against an integration: within 10" and 1e-4 of the range over 1960-2050.
    QVERIFY2(angle < 15.0, qPrintable(QStringLiteral("direction off by %1\"").arg(angle)));
    QVERIFY2(range < 1.5e-4, qPrintable(QStringLiteral("range off by %1").arg(range)));
}

// Supplies a main function with a QCoreApplication and no window system, so the tests run without
// a display. The .moc file has to be included because a class with Q_OBJECT is defined in this
// .cpp.
QTEST_GUILESS_MAIN(TestKnownBodyCatalog)
#include "tst_KnownBodyCatalog.moc"
