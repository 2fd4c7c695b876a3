/*
 * Computes where the Sun's bodies are and how they are turned, from ERFA routines and fixed tables
 * of terms. relative calls heliocentric for each end and subtracts; heliocentric either
 * interpolates between cached grid values (Earth, Moon, the Sun's offset for Pluto) or evaluates a
 * planet directly at the time asked for. bodyToInertial is a separate path that shares only the
 * time conversion: the Earth uses a matrix kept for a day, the other bodies use rotationAngles.
 * ERFA positions arrive in astronomical units and are scaled to km here. An unusable body or time
 * gives a zero position or an identity matrix, not an error.
 */
#include "KnownBodyEphemeris.h"

#include "CcsdsTimeSystem.h"

#include <erfa.h>

#include <cmath>

namespace {
constexpr double auKm = 149597870.7;
constexpr double degToRad = M_PI / 180.0;
constexpr double j2000 = 2451545.0;
// Indexed by Series_t, so the order must follow that enum. Changing a step changes both the
// interpolation error and the meaning of the cached keys.
constexpr double seriesStep[3] = {86400.0, 21600.0, 864000.0}; // seconds: the Earth, the Moon, the Sun
// Must stay even for interpolate to have as many nodes before the wanted time as after it.
constexpr int interpolationNodes = 8;
// Limit for each series separately, not for the three together.
constexpr size_t maxCachedNodes = 512;

// Linear part of a rotation model: each angle is its value at J2000 plus a rate. Pole rates are
// per century but the meridian rate is per day, so the two time arguments of rotationAngles must
// not be swapped.
struct RotationModel
{
    double ra0, raT;   // pole right ascension, deg and deg per century
    double dec0, decT; // pole declination
    double w0, wd;     // prime meridian, deg and deg per day
};

// IAU WGCCRE 2015 rotation models: the mean terms here, the periodic terms in rotationAngles.
const RotationModel models[KnownBodyCatalog::eBodyCount] = {
    {286.13, 0.0, 63.87, 0.0, 84.176, 14.1844000},                                   // Sun
    {281.0103, -0.0328, 61.4155, -0.0049, 329.5988, 6.1385108},                      // Mercury
    {272.76, 0.0, 67.16, 0.0, 160.20, -1.4813688},                                   // Venus
    {0.0, 0.0, 90.0, 0.0, 0.0, 0.0},                                                 // Earth: not used
    {317.269202, -0.10927547, 54.432516, -0.05827105, 176.049863, 350.891982443297}, // Mars
    {268.056595, -0.006499, 64.495303, 0.002413, 284.95, 870.5360000},               // Jupiter
    {40.589, -0.036, 83.537, -0.004, 38.90, 810.7939024},                            // Saturn
    {257.311, 0.0, -15.175, 0.0, 203.81, -501.1600928},                              // Uranus
    {299.36, 0.0, 43.46, 0.0, 249.978, 541.1397757},                                 // Neptune
    {132.993, 0.0, -6.163, 0.0, 302.695, 56.3625225},                                // Pluto
    {269.9949, 0.0031, 66.5392, 0.0130, 38.3213, 13.17635815},                       // Moon
};

double sinDeg(double a)
{
    return std::sin(a * degToRad);
}

double cosDeg(double a)
{
    return std::cos(a * degToRad);
}

// Pole (ra, dec) and prime meridian (w) of a body, degrees, at d days and T centuries from J2000 TT.
void rotationAngles(KnownBodyCatalog::Body_t body, double d, double t, double* ra, double* dec, double* w)
{
    // The row is picked by the enum value, so the table must keep the order of Body_t.
    const RotationModel& m = models[body];
    *ra = m.ra0 + m.raT * t;
    *dec = m.dec0 + m.decT * t;
    *w = m.w0 + m.wd * d;
    // Adds periodic terms to the linear angles. Bodies that reach the default keep the linear part
    // alone; the Earth never gets here, because bodyToInertial returns first.
    switch (body) {
    case KnownBodyCatalog::eMercury: {
        // The later arguments are whole multiples of this one, less full turns: three times
        // 174.7910857 is 524.3732571, which less 360 is 164.3732571.
        const double m1 = 174.7910857 + 4.092335 * d;
        *w += 0.01067257 * sinDeg(m1) - 0.00112309 * sinDeg(349.5821714 + 8.184670 * d) -
              0.00011040 * sinDeg(164.3732571 + 12.277005 * d) - 0.00002539 * sinDeg(339.1643429 + 16.369340 * d) -
              0.00000571 * sinDeg(153.9554286 + 20.461675 * d);
        break;
    }
    case KnownBodyCatalog::eMars: {
        *ra += 0.000068 * sinDeg(198.991226 + 19139.4819985 * t) + 0.000238 * sinDeg(226.292679 + 38280.8511281 * t) +
               0.000052 * sinDeg(249.663391 + 57420.7251593 * t) + 0.000009 * sinDeg(266.183510 + 76560.6367950 * t) +
               0.419057 * sinDeg(79.398797 + 0.5042615 * t);
        *dec += 0.000051 * cosDeg(122.433576 + 19139.9407476 * t) + 0.000141 * cosDeg(43.058401 + 38280.8753272 * t) +
                0.000031 * cosDeg(57.663379 + 57420.7517205 * t) + 0.000005 * cosDeg(79.476401 + 76560.6495004 * t) +
                1.591274 * cosDeg(166.325722 + 0.5042615 * t);
        *w += 0.000145 * sinDeg(129.071773 + 19140.0328244 * t) + 0.000157 * sinDeg(36.352167 + 38281.0473591 * t) +
              0.000040 * sinDeg(56.668646 + 57420.9295360 * t) + 0.000001 * sinDeg(67.364003 + 76560.2552215 * t) +
              0.000001 * sinDeg(104.792680 + 95700.4387578 * t) + 0.584542 * sinDeg(95.391654 + 0.5042615 * t);
        break;
    }
    case KnownBodyCatalog::eJupiter: {
        // Jupiter's five terms move only the pole; the meridian angle keeps its linear value.
        const double ja = 99.360714 + 4850.4046 * t, jb = 175.895369 + 1191.9605 * t, jc = 300.323162 + 262.5475 * t;
        const double jd = 114.012305 + 6070.2476 * t, je = 49.511251 + 64.3000 * t;
        *ra += 0.000117 * sinDeg(ja) + 0.000938 * sinDeg(jb) + 0.001432 * sinDeg(jc) + 0.000030 * sinDeg(jd) +
               0.002150 * sinDeg(je);
        *dec += 0.000050 * cosDeg(ja) + 0.000404 * cosDeg(jb) + 0.000617 * cosDeg(jc) - 0.000013 * cosDeg(jd) +
                0.000926 * cosDeg(je);
        break;
    }
    case KnownBodyCatalog::eNeptune: {
        // One angle drives all three corrections: sine for right ascension and meridian, cosine
        // for declination.
        const double n = 357.85 + 52.316 * t;
        *ra += 0.70 * sinDeg(n);
        *dec -= 0.51 * cosDeg(n);
        *w -= 0.48 * sinDeg(n);
        break;
    }
    case KnownBodyCatalog::eMoon: {
        // Entry 0 is unused filler, so that the terms below can index from 1 to 13. These
        // arguments run in days, unlike those of Mars, Jupiter and Neptune, which run in
        // centuries.
        const double e[14] = {0.0,
                              125.045 - 0.0529921 * d,
                              250.089 - 0.1059842 * d,
                              260.008 + 13.0120009 * d,
                              176.625 + 13.3407154 * d,
                              357.529 + 0.9856003 * d,
                              311.589 + 26.4057084 * d,
                              134.963 + 13.0649930 * d,
                              276.617 + 0.3287146 * d,
                              34.226 + 1.7484877 * d,
                              15.134 - 0.1589763 * d,
                              119.743 + 0.0036096 * d,
                              239.961 + 0.1643573 * d,
                              25.053 + 12.9590088 * d};
        *ra += -3.8787 * sinDeg(e[1]) - 0.1204 * sinDeg(e[2]) + 0.0700 * sinDeg(e[3]) - 0.0172 * sinDeg(e[4]) +
               0.0072 * sinDeg(e[6]) - 0.0052 * sinDeg(e[10]) + 0.0043 * sinDeg(e[13]);
        *dec += 1.5419 * cosDeg(e[1]) + 0.0239 * cosDeg(e[2]) - 0.0278 * cosDeg(e[3]) + 0.0068 * cosDeg(e[4]) -
                0.0029 * cosDeg(e[6]) + 0.0009 * cosDeg(e[7]) + 0.0008 * cosDeg(e[10]) - 0.0009 * cosDeg(e[13]);
        *w += -1.4e-12 * d * d + 3.5610 * sinDeg(e[1]) + 0.1208 * sinDeg(e[2]) - 0.0642 * sinDeg(e[3]) +
              0.0158 * sinDeg(e[4]) + 0.0252 * sinDeg(e[5]) - 0.0066 * sinDeg(e[6]) - 0.0047 * sinDeg(e[7]) -
              0.0046 * sinDeg(e[8]) + 0.0028 * sinDeg(e[9]) + 0.0052 * sinDeg(e[10]) + 0.0040 * sinDeg(e[11]) +
              0.0019 * sinDeg(e[12]) - 0.0044 * sinDeg(e[13]);
        break;
    }
    default:
        break;
    }
}

// Turns a vector by a radians about z, counterclockwise, with the axes held still: for a of 90
// degrees, x goes to y. ERFA's own eraRz turns the axes instead, so its sign is opposite and it
// cannot simply replace this.
void rotZ(double a, double r[3][3])
{
    const double c = std::cos(a), s = std::sin(a);
    double m[3][3] = {{c, -s, 0.0}, {s, c, 0.0}, {0.0, 0.0, 1.0}};
    eraCr(m, r);
}

// The same convention about x: for a of 90 degrees, y goes to z.
void rotX(double a, double r[3][3])
{
    const double c = std::cos(a), s = std::sin(a);
    double m[3][3] = {{1.0, 0.0, 0.0}, {0.0, c, -s}, {0.0, s, c}};
    eraCr(m, r);
}

// Pluto from Standish's mean elements for 1800-2050 (ecliptic and equinox J2000), about the
// solar system's barycentre.
void pluto(double t, double out[3])
{
    // Elements are linear in t, centuries from J2000: semi-major axis in astronomical units,
    // angles in degrees until converted.
    const double a = 39.48211675 - 0.00031596 * t;
    const double e = 0.24882730 + 0.00005170 * t;
    const double inc = (17.14001206 + 0.00004818 * t) * degToRad;
    const double meanLongitude = 238.92903833 + 145.20780515 * t;
    const double perihelion = 224.06891629 - 0.04062942 * t;
    const double node = (110.30393684 - 0.01183482 * t) * degToRad;
    // The perihelion element is a longitude measured through the node, so the node is taken off to
    // get the angle within the orbit: at t = 0, 224.069 - 110.304 = 113.765 degrees.
    const double omega = perihelion * degToRad - node;
    // Mean anomaly brought into -pi to pi, where the starting guess below is close. At t = 0 it is
    // 238.929 - 224.069 = 14.860 degrees.
    const double m = std::remainder((meanLongitude - perihelion) * degToRad, 2.0 * M_PI);
    double ecc = m + e * std::sin(m);
    for (int i = 0; i < 20; ++i) {
        // Newton's step for Kepler's equation, ecc - e sin(ecc) = m. With e near 0.249 the divisor
        // stays above 0.75, so it cannot reach zero; the loop is also capped at 20 steps.
        const double d = (ecc - e * std::sin(ecc) - m) / (1.0 - e * std::cos(ecc));
        ecc -= d;
        if (std::fabs(d) < 1e-14)
            break;
    }
    // Position in the orbit's plane with the focus as origin and x towards perihelion. At
    // perihelion ecc is 0, so at t = 0 xp would be a(1 - e), about 29.66 astronomical units.
    const double xp = a * (std::cos(ecc) - e);
    const double yp = a * std::sqrt(1.0 - e * e) * std::sin(ecc);
    const double co = std::cos(omega), so = std::sin(omega), cn = std::cos(node), sn = std::sin(node);
    const double ci = std::cos(inc), si = std::sin(inc);
    // Turns the plane's coordinates by omega, inclination and node into ecliptic axes.
    const double x = (co * cn - so * sn * ci) * xp + (-so * cn - co * sn * ci) * yp;
    const double y = (co * sn + so * cn * ci) * xp + (-so * sn + co * cn * ci) * yp;
    const double z = so * si * xp + co * si * yp;
    const double eps = 84381.406 / 3600.0 * degToRad; // J2000 obliquity
    out[0] = x * auKm;
    // Tilts the ecliptic axes about x by the obliquity, about 23.439 degrees, into equatorial
    // ones; x is shared by both and needs no change.
    out[1] = (y * std::cos(eps) - z * std::sin(eps)) * auKm;
    out[2] = (y * std::sin(eps) + z * std::cos(eps)) * auKm;
}
} // namespace

// The day starts as NaN, which equals nothing, so the first Earth request computes the matrix and
// the identity set here is never used as a result.
KnownBodyEphemeris::KnownBodyEphemeris()
    : cachedDay_(std::nan(""))
{
    eraIr(celestialToIntermediate_);
}

const std::array<double, 3>& KnownBodyEphemeris::node(Series_t series, long long k) const
{
    auto& cache = nodes_[series];
    auto it = cache.find(k);
    if (it != cache.end())
        return it->second;
    // A full cache is emptied outright. That ends every reference handed out earlier for this
    // series, so a caller must finish with one node before asking for the next.
    if (cache.size() >= maxCachedNodes)
        cache.clear();
    const double seconds = static_cast<double>(k) * seriesStep[series];
    // floor, not truncation, keeps the seconds within the day non-negative before the epoch: Moon
    // node -1 is -21600 s, which becomes day -1 and 64800 s.
    const double day = std::floor(seconds / 86400.0);
    const MyTime t(DaySec{static_cast<qint64>(day), seconds - day * 86400.0});
    double tt1 = 0.0, tt2 = 0.0, ut1 = 0.0, ut2 = 0.0;
    CcsdsTimeSystem::toErfaDates(t, &tt1, &tt2, &ut1, &ut2);
    double pv[2][3];
    if (series == eEarthSeries) {
        double pvb[2][3];
        eraEpv00(tt1, tt2, pv, pvb);
    } else if (series == eSunBarycentricSeries) {
        double pvh[2][3], pvb[2][3];
        eraEpv00(tt1, tt2, pvh, pvb);
        for (int i = 0; i < 3; ++i)
            pv[0][i] = pvb[0][i] - pvh[0][i]; // the Earth's barycentric minus its heliocentric
    } else {
        eraMoon98(tt1, tt2, pv);
    }
    std::array<double, 3> value{pv[0][0] * auKm, pv[0][1] * auKm, pv[0][2] * auKm};
    return cache.emplace(k, value).first->second;
}

// Weighs eight neighbouring nodes by their Lagrange polynomials, component by component.
void KnownBodyEphemeris::interpolate(Series_t series, const MyTime& utc, double out[3]) const
{
    const double h = seriesStep[series];
    const double s = (static_cast<double>(utc.getDaySec().day) * 86400.0 + utc.getDaySec().sec) / h;
    // Puts the wanted time between the fourth and fifth nodes, where the polynomial is most
    // accurate. For s = 10.25, k0 is 7, x is 3.25 and nodes 7 to 14 are used.
    const long long k0 = static_cast<long long>(std::floor(s)) - (interpolationNodes / 2 - 1);
    const double x = s - static_cast<double>(k0); // in steps from the first node
    out[0] = out[1] = out[2] = 0.0;
    for (int i = 0; i < interpolationNodes; ++i) {
        double w = 1.0;
        for (int j = 0; j < interpolationNodes; ++j)
            if (j != i)
                w *= (x - j) / (i - j);
        // The reference is used up before the next call to node, which may clear the cache.
        const std::array<double, 3>& v = node(series, k0 + i);
        for (int c = 0; c < 3; ++c)
            out[c] += w * v[c];
    }
}

void KnownBodyEphemeris::heliocentric(KnownBodyCatalog::Body_t body, const MyTime& utc, double out[3]) const
{
    // Zeroed first, so that the Sun, an unknown body and an invalid time all return the origin.
    out[0] = out[1] = out[2] = 0.0;
    if (body <= KnownBodyCatalog::eSun || body >= KnownBodyCatalog::eBodyCount || !utc.isValid())
        return;
    if (body == KnownBodyCatalog::eEarth || body == KnownBodyCatalog::eMoon) {
        interpolate(eEarthSeries, utc, out);
        if (body == KnownBodyCatalog::eMoon) {
            double moon[3];
            interpolate(eMoonSeries, utc, moon);
            for (int i = 0; i < 3; ++i)
                out[i] += moon[i];
        }
        return;
    }
    double tt1 = 0.0, tt2 = 0.0, ut1 = 0.0, ut2 = 0.0;
    CcsdsTimeSystem::toErfaDates(utc, &tt1, &tt2, &ut1, &ut2);
    double pv[2][3];
    switch (body) {
    case KnownBodyCatalog::ePluto: {
        // The mean elements give Pluto about the solar system's barycentre: take away the Sun's
        // barycentric position.
        pluto(((tt1 - j2000) + tt2) / 36525.0, out);
        double sun[3];
        interpolate(eSunBarycentricSeries, utc, sun);
        for (int i = 0; i < 3; ++i)
            out[i] -= sun[i];
        return;
    }
    default: {
        static const int planet[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        // ERFA counts planets from 1 for Mercury to 8 for Neptune, and the table passes the enum
        // value through unchanged, so those enum values must hold. Number 3 there is the
        // Earth-Moon barycentre; the Earth itself has returned above.
        eraPlan94(tt1, tt2, planet[body], pv);
        break;
    }
    }
    for (int i = 0; i < 3; ++i)
        out[i] = pv[0][i] * auKm;
}

void KnownBodyEphemeris::relative(KnownBodyCatalog::Body_t body, KnownBodyCatalog::Body_t parent, const MyTime& utc,
                                  double out[3]) const
{
    const bool moonFromEarth = body == KnownBodyCatalog::eMoon && parent == KnownBodyCatalog::eEarth;
    const bool earthFromMoon = body == KnownBodyCatalog::eEarth && parent == KnownBodyCatalog::eMoon;
    if ((moonFromEarth || earthFromMoon) && utc.isValid()) {
        // The heliocentric Moon is the Earth plus this series: the Earth's would only cancel out.
        interpolate(eMoonSeries, utc, out);
        if (earthFromMoon)
            for (int i = 0; i < 3; ++i)
                out[i] = -out[i];
        return;
    }
    heliocentric(body, utc, out);
    // The Sun, or no parent, needs no subtraction because positions already start at the Sun. The
    // Sun relative to a planet comes out as the planet's position negated.
    if (parent > KnownBodyCatalog::eSun) {
        double p[3];
        heliocentric(parent, utc, p);
        for (int i = 0; i < 3; ++i)
            out[i] -= p[i];
    }
}

void KnownBodyEphemeris::bodyToInertial(KnownBodyCatalog::Body_t body, const MyTime& utc, double r[3][3])
{
    eraIr(r);
    if (body <= KnownBodyCatalog::eUnknown || body >= KnownBodyCatalog::eBodyCount || !utc.isValid())
        return;
    double tt1 = 0.0, tt2 = 0.0, ut1 = 0.0, ut2 = 0.0;
    CcsdsTimeSystem::toErfaDates(utc, &tt1, &tt2, &ut1, &ut2);
    if (body == KnownBodyCatalog::eEarth) {
        // Precession-nutation moves by a fraction of an arcsecond in a day: computed once per day.
        const double day = std::floor(tt1 + tt2 + 0.5);
        // The day is the nearest whole Julian date, so the matrix is at most half a day from the
        // time asked: 2451544.6 and 2451545.3 both use 2451545.
        if (!(day == cachedDay_)) {
            eraC2i06a(day, 0.0, celestialToIntermediate_);
            cachedDay_ = day;
        }
        double rpom[3][3];
        // The identity stands for no polar motion.
        eraIr(rpom);
        double c2t[3][3];
        // Only the rotation angle is computed afresh on each call, since it turns a full circle in
        // about a day.
        eraC2tcio(celestialToIntermediate_, eraEra00(ut1, ut2), rpom, c2t);
        eraTr(c2t, r); // terrestrial to celestial
        return;
    }
    // J2000 comes off one part before the other is added, because a whole Julian date in one
    // double resolves only about 40 microseconds.
    const double d = (tt1 - j2000) + tt2;
    double ra = 0.0, dec = 0.0, w = 0.0;
    rotationAngles(body, d, d / 36525.0, &ra, &dec, &w);
    // Body-fixed to inertial: Rz(ra + 90) Rx(90 - dec) Rz(W).
    double a[3][3], b[3][3], c[3][3], ab[3][3];
    rotZ((ra + 90.0) * degToRad, a);
    rotX((90.0 - dec) * degToRad, b);
    // Whole turns are dropped before the conversion to radians: Jupiter one day after J2000 has w
    // = 1155.486, which becomes 75.486 degrees.
    rotZ(std::remainder(w, 360.0) * degToRad, c);
    eraRxr(a, b, ab);
    eraRxr(ab, c, r);
}
