#include "Geometry/EllipsoidalCoordSystem.h"

#include <MathTools.h>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Geometry {

namespace {

constexpr double degToRad = PI / 180.0;
constexpr double radToDeg = 180.0 / PI;

} // namespace

EllipsoidalCoordSystem::EllipsoidalCoordSystem(double equatorialRadius, double polarRadius)
    : a_(equatorialRadius)
    , b_(polarRadius)
    // A point body (no equatorial radius) has no flattening: it is a sphere of radius 0. The
    // ratio, not the squares, so that no radius overflows.
    , e2_(equatorialRadius > 0.0 ? 1.0 - (polarRadius / equatorialRadius) * (polarRadius / equatorialRadius) : 0.0)
    , f_(1.0 - std::sqrt(1.0 - e2_))
{
}

EllipsoidalCoordSystem::~EllipsoidalCoordSystem() = default;

GeoPosition EllipsoidalCoordSystem::toGeographic(const QVector3D& point) const
{
    const double x = point.x();
    const double y = point.y();
    const double z = point.z();
    const double p = std::sqrt(x * x + y * y);
    const double r = std::sqrt(x * x + y * y + z * z);
    if (r == 0.0) {
        // The centre has no direction: like the sphere, latitude and longitude 0, on the equator.
        return GeoPosition(0.0, 0.0, -a_);
    }
    // Two-argument arctangents keep the quadrant, so that points on the polar axis (p = 0)
    // come out at latitude +/-90 instead of dividing by zero.
    // The sines and cosines of the two angles are their sides over the hypotenuse: every track
    // sample and icon of a constellation goes through here, and two arctangents are enough.
    const double su = (1.0 - f_ + e2_ * a_ / r) * z;
    const double hu = std::sqrt(su * su + p * p);
    const double sinU = su / hu;
    const double cosU = p / hu;
    const double sy = z * (1.0 - f_) + e2_ * a_ * sinU * sinU * sinU;
    const double sx = (1.0 - f_) * (p - e2_ * a_ * cosU * cosU * cosU);
    const double phi = std::atan2(sy, sx);
    const double lambda = std::atan2(y, x);
    const double h = std::sqrt(sx * sx + sy * sy);
    const double sinPhi = h > 0.0 ? sy / h : std::sin(phi);
    const double cosPhi = h > 0.0 ? sx / h : std::cos(phi);
    const double altitude = p * cosPhi + z * sinPhi - a_ * std::sqrt(1.0 - e2_ * sinPhi * sinPhi);
    return GeoPosition(phi * radToDeg, lambda * radToDeg, altitude);
}

QVector3D EllipsoidalCoordSystem::toCartesian(const GeoPosition& position) const
{
    const double phi = position.latitude * degToRad;
    const double lambda = position.longitude * degToRad;
    const double sinPhi = std::sin(phi);
    const double n = a_ / std::sqrt(1.0 - e2_ * sinPhi * sinPhi);
    const double h = position.altitude;
    return QVector3D(float(std::cos(phi) * std::cos(lambda) * (n + h)),
                     float(std::cos(phi) * std::sin(lambda) * (n + h)), float((n * (1.0 - e2_) + h) * sinPhi));
}

double EllipsoidalCoordSystem::getDistance(const GeoCoord& a, const GeoCoord& b) const
{
    const double lat1 = a.x() * degToRad;
    const double lat2 = b.x() * degToRad;
    const double sinDLat = std::sin((lat2 - lat1) / 2.0);
    const double sinDLon = std::sin((b.y() - a.y()) * degToRad / 2.0);
    // Rounding can push the haversine just past 1 for antipodal points.
    const double h = std::clamp(sinDLat * sinDLat + std::cos(lat1) * std::cos(lat2) * sinDLon * sinDLon, 0.0, 1.0);
    const double angle = 2.0 * std::asin(std::sqrt(h));
    const double sinMean = std::sin((lat1 + lat2) / 2.0);
    const double w = 1.0 - e2_ * sinMean * sinMean;
    const double meridional = a_ * (1.0 - e2_) / std::pow(w, 1.5);
    const double normal = a_ / std::sqrt(w);
    return angle * std::sqrt(meridional * normal);
}

bool EllipsoidalCoordSystem::intersectRay(const QVector3D& origin, const QVector3D& direction, QVector3D* hit,
                                          double altitude, bool far) const
{
    const double ox = origin.x();
    const double oy = origin.y();
    const double oz = origin.z();
    const double dx = direction.x();
    const double dy = direction.y();
    const double dz = direction.z();
    const double aa = (a_ + altitude) * (a_ + altitude);
    const double cc = (b_ + altitude) * (b_ + altitude);
    // c (x^2 + y^2) + a z^2 = a c along origin + t direction.
    const double qa = cc * (dx * dx + dy * dy) + aa * dz * dz;
    const double halfQb = cc * (ox * dx + oy * dy) + aa * oz * dz;
    const double qc = cc * (ox * ox + oy * oy - aa) + aa * oz * oz;
    const double root = std::sqrt(halfQb * halfQb - qa * qc);
    const double t = far ? -(halfQb - root) / qa : -(halfQb + root) / qa;
    // A miss gives NaN, a null direction no finite t; a crossing behind the origin does not count.
    if (!std::isfinite(t) || t < 0.0) {
        return false;
    }
    if (hit != nullptr) {
        *hit = QVector3D(float(ox + t * dx), float(oy + t * dy), float(oz + t * dz));
    }
    return true;
}

double EllipsoidalCoordSystem::getEquatorialRadius() const
{
    return a_;
}

double EllipsoidalCoordSystem::getPolarRadius() const
{
    return b_;
}

} // namespace Geometry
} // namespace Orbiscan
