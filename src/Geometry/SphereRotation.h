#pragma once

#include "Geometry/GeoCoord.h"

#include <QQuaternion>
#include <QVector3D>

#include <cmath>

namespace Orbiscan {
namespace Geometry {

/*!
 * A rotation of the unit sphere applied to geographic points (degrees), as the trackball
 * maps (polar, azimuthal) turn the body or the sky before drawing it. Built once from the
 * orientation whenever it changes, so that the per-point work is one 3 x 3 product. The
 * vectors are single precision, the angles read back in double; the maps' per-point path
 * (turnedUnitVector) works in double throughout.
 */
class SphereRotation
{
public:
    //! The identity.
    SphereRotation();
    //! The rotation of a unit quaternion (normalised here, so any non-zero one will do).
    explicit SphereRotation(const QQuaternion& rotation);

    //! A vector turned by the rotation.
    QVector3D rotateVector(const QVector3D& v) const;
    //! A vector turned back by the inverse rotation.
    QVector3D rotateVectorBack(const QVector3D& v) const;

    //! (cos lat cos lon, cos lat sin lon, sin lat).
    static QVector3D unitVector(const GeoCoord& geo);
    //! (atan2(z, sqrt(x^2 + y^2)), atan2(y, x)) in degrees; any length will do.
    static GeoCoord toGeoCoord(const QVector3D& v);

    /*!
     * The trackball increment that turns the unit vector from onto the unit vector to: the
     * angle acos(from . to) about from x to. False, turn untouched, when the two are parallel
     * or not finite (a drag of zero length): there is then no axis to turn about.
     */
    static bool turnBetween(const QVector3D& from, const QVector3D& to, QQuaternion* turn);

    /*!
     * Whether the rotation only turns about the polar axis (or is the identity): the latitude
     * then stays, and the longitude turns by the angle whose cosine and sine are polarCos and
     * polarSin. Decided once, at construction, so that the maps take their short path per point.
     */
    bool isAboutPolarAxis() const { return aboutPolarAxis_; }
    double polarCos() const { return polarCos_; }
    double polarSin() const { return polarSin_; }

    /*!
     * The unit vector of a geographic point turned by the rotation, in double precision: the
     * map's per-point path. Agrees with rotateVector(unitVector(geo)) within that path's single
     * precision; quarter turns of the input give exact zeros and ones.
     */
    void turnedUnitVector(const GeoCoord& geo, double* x, double* y, double* z) const
    {
        double sinLat;
        double cosLat;
        double sinLon;
        double cosLon;
        sinCosDegrees(geo.x(), &sinLat, &cosLat);
        sinCosDegrees(geo.y(), &sinLon, &cosLon);
        const double ux = cosLat * cosLon;
        const double uy = cosLat * sinLon;
        *x = d_[0][0] * ux + d_[0][1] * uy + d_[0][2] * sinLat;
        *y = d_[1][0] * ux + d_[1][1] * uy + d_[1][2] * sinLat;
        *z = d_[2][0] * ux + d_[2][1] * uy + d_[2][2] * sinLat;
    }

    /*!
     * The sine and cosine of an angle in degrees, within 5e-16 of the exact values, at a
     * fraction of the cost of std::sin and std::cos: the angle is brought into [-45, 45] by
     * whole quarter turns, which is exact in degrees, and the two short series are summed
     * there. NaN and infinities give NaN; angles beyond 1e15 degrees go through the
     * library.
     */
    static void sinCosDegrees(double degrees, double* s, double* c)
    {
        if (!(std::abs(degrees) < 1e15)) {
            const double radians = degrees * (3.14159265358979323846 / 180.0);
            *s = std::sin(radians);
            *c = std::cos(radians);
            return;
        }
        const long long quarter = static_cast<long long>(degrees * (1.0 / 90.0) + std::copysign(0.5, degrees));
        const double t = (degrees - 90.0 * double(quarter)) * (3.14159265358979323846 / 180.0);
        const double t2 = t * t;
        // Taylor series to the 15th and 16th power: the first term left out is below 5e-17
        // for |t| <= pi / 4. Summed by pairs of terms (Estrin) rather than one term after the
        // other, which keeps the chain of dependent products short.
        const double t4 = t2 * t2;
        const double t8 = t4 * t4;
        const double sinT =
            t + t * t2 *
                    ((-1.0 / 6.0 + t2 * (1.0 / 120.0)) + t4 * (-1.0 / 5040.0 + t2 * (1.0 / 362880.0)) +
                     t8 * ((-1.0 / 39916800.0 + t2 * (1.0 / 6227020800.0)) + t4 * (-1.0 / 1307674368000.0)));
        const double cosT = 1.0 + t2 * ((-0.5 + t2 * (1.0 / 24.0)) + t4 * (-1.0 / 720.0 + t2 * (1.0 / 40320.0)) +
                                        t8 * ((-1.0 / 3628800.0 + t2 * (1.0 / 479001600.0)) +
                                              t4 * (-1.0 / 87178291200.0 + t2 * (1.0 / 20922789888000.0))));
        switch (quarter & 3) {
        case 0:
            *s = sinT;
            *c = cosT;
            break;
        case 1:
            *s = cosT;
            *c = -sinT;
            break;
        case 2:
            *s = -sinT;
            *c = -cosT;
            break;
        default:
            *s = -cosT;
            *c = sinT;
            break;
        }
    }

    /*!
     * atan2(y, x) in radians, within 5e-16 of std::atan2, signed zeros included, at a fraction
     * of its cost: the ratio of the smaller to the larger magnitude is brought below
     * tan(pi / 12) by the addition formula, where a short polynomial holds. Two zeros and any
     * NaN or infinity go through the library.
     */
    static double atan2Radians(double y, double x)
    {
        const double ay = std::abs(y);
        const double ax = std::abs(x);
        const bool steep = ay > ax;
        const double big = steep ? ay : ax;
        const double small = steep ? ax : ay;
        if (!(big > 0.0) || !(big < 1e300))
            return std::atan2(y, x);
        constexpr double pi = 3.14159265358979323846;
        constexpr double sqrt3 = 1.7320508075688772935;
        constexpr double tanPi12 = 0.26794919243112270;
        double t = small / big;
        double base = 0.0;
        if (t > tanPi12) {
            t = (t * sqrt3 - 1.0) / (sqrt3 + t);
            base = pi / 6.0;
        }
        // atan(t) / t as a polynomial in t^2, fitted on |t| <= tan(pi / 12); error below 5e-17.
        // Summed by pairs of terms (Estrin), as in sinCosDegrees.
        const double s = t * t;
        const double s2 = s * s;
        const double s4 = s2 * s2;
        const double p = (-0.33333333333329851 + s * 0.19999999998709081) +
                         s2 * (-0.14285714100838393 + s * 0.11111097799068237) +
                         s4 * ((-0.090903683852284436 + s * 0.076793252645830631) +
                               s2 * (-0.064828319653832817 + s * 0.044377155556110798));
        double a = base + (t + t * s * p);
        if (steep)
            a = pi / 2.0 - a;
        if (x < 0.0)
            a = pi - a;
        return std::copysign(a, y);
    }

private:
    float m_[3][3];
    //! The same rotation in double precision, from the quaternion normalised in double.
    double d_[3][3];
    bool aboutPolarAxis_ = true;
    double polarCos_ = 1.0;
    double polarSin_ = 0.0;
};

} // namespace Geometry
} // namespace Orbiscan
