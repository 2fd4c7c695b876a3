/*
 * Converts between Cartesian points around a sphere's centre and latitude, longitude and altitude
 * above its radius, and computes surface distances and ray crossings for the same sphere. Angles
 * are degrees outside and radians inside. toGeographic adds the longitude offset and then mirrors,
 * while toCartesian mirrors and then subtracts the offset; the two must keep these opposite orders
 * to undo each other.
 */
#include "Geometry/SphericalCoordSystem.h"

#include <MathTools.h>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Geometry {

namespace {

constexpr double degToRad = PI / 180.0;
constexpr double radToDeg = 180.0 / PI;

} // namespace

SphericalCoordSystem::SphericalCoordSystem(double radius, double longitudeOffset, bool reverseLongitude)
    : radius_(radius)
    , longitudeOffset_(longitudeOffset)
    , reverseLongitude_(reverseLongitude)
{
}

SphericalCoordSystem::~SphericalCoordSystem() = default;

GeoPosition SphericalCoordSystem::toGeographic(const QVector3D& point) const
{
    const float x = point.x();
    const float y = point.y();
    const float z = point.z();
    const double latitude = double(std::atan2(z, std::sqrt(x * x + y * y))) * radToDeg;
    double longitude = double(std::atan2(y, x)) * radToDeg + longitudeOffset_;
    if (reverseLongitude_) {
        // Mirrors the longitude: 30 becomes 330, then -30. Each test shifts by one turn at most,
        // which reaches [-180, 180] for sums from -180 to 900 before mirroring.
        longitude = 360.0 - longitude;
        if (longitude > 180.0) {
            longitude -= 360.0;
        }
        if (longitude < -180.0) {
            longitude += 360.0;
        }
    }
    // At the centre the distance is 0, so the altitude is -radius_.
    const double distance = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    return GeoPosition(latitude, longitude, distance - radius_);
}

QVector3D SphericalCoordSystem::toCartesian(const GeoPosition& position) const
{
    // No wrapping is needed here, since the sine and cosine below repeat every 360 degrees.
    const double longitude = reverseLongitude_ ? 360.0 - position.longitude : position.longitude;
    const double lambda = (longitude - longitudeOffset_) * degToRad;
    const double phi = position.latitude * degToRad;
    // With radius 0 the altitude alone gives the vector its length, so a direction needs a
    // non-zero altitude.
    const double r = radius_ + position.altitude;
    return QVector3D(float(r * std::cos(phi) * std::cos(lambda)), float(r * std::cos(phi) * std::sin(lambda)),
                     float(r * std::sin(phi)));
}

double SphericalCoordSystem::getDistance(const GeoCoord& a, const GeoCoord& b) const
{
    const double lat1 = a.x() * degToRad;
    const double lat2 = b.x() * degToRad;
    const double sinDLat = std::sin((lat2 - lat1) / 2.0);
    // A difference of a full turn changes only the sign, which squaring removes, so 179 and -179
    // count as 2 degrees apart. From (0, 0) to (0, 90), h is 0.5 and the result a quarter of the
    // circumference.
    const double sinDLon = std::sin((b.y() - a.y()) * degToRad / 2.0);
    // Rounding can push the haversine just past 1 for antipodal points.
    const double h = std::clamp(sinDLat * sinDLat + std::cos(lat1) * std::cos(lat2) * sinDLon * sinDLon, 0.0, 1.0);
    return 2.0 * radius_ * std::asin(std::sqrt(h));
}

bool SphericalCoordSystem::intersectRay(const QVector3D& origin, const QVector3D& direction, QVector3D* hit,
                                        double altitude, bool far) const
{
    const double s = (radius_ + altitude) * (radius_ + altitude);
    const double od =
        double(origin.x()) * direction.x() + double(origin.y()) * direction.y() + double(origin.z()) * direction.z();
    const double dd = double(direction.x()) * direction.x() + double(direction.y()) * direction.y() +
                      double(direction.z()) * direction.z();
    const double oo =
        double(origin.x()) * origin.x() + double(origin.y()) * origin.y() + double(origin.z()) * origin.z();
    // Solves dd t^2 + 2 od t + (oo - s) = 0, so the direction need not have unit length. For
    // radius 1, altitude 0, origin (3, 0, 0) and direction (-1, 0, 0), od is -3 and root 1: t is 2
    // for the near crossing and 4 for the far one. From inside the sphere the near t is negative,
    // so only far finds a hit.
    const double root = std::sqrt(od * od - dd * (oo - s));
    const double t = (-od + (far ? root : -root)) / dd;
    // A miss gives NaN, a null direction no finite t; a crossing behind the origin does not count.
    if (!std::isfinite(t) || t < 0.0) {
        return false;
    }
    // A null hit asks only whether the ray crosses; on a miss hit stays untouched.
    if (hit != nullptr) {
        *hit = QVector3D(float(origin.x() + t * direction.x()), float(origin.y() + t * direction.y()),
                         float(origin.z() + t * direction.z()));
    }
    return true;
}

double SphericalCoordSystem::getEquatorialRadius() const
{
    return radius_;
}

double SphericalCoordSystem::getPolarRadius() const
{
    return radius_;
}

} // namespace Geometry
} // namespace Orbiscan
