#pragma once

#include "Geometry/GeoCoord.h"
#include "Geometry/GeoPosition.h"

#include <QVector3D>

namespace Orbiscan {
namespace Geometry {

/*!
 * The shape model of the body the map is drawn for: cartesian points of the body frame
 * (km) to latitude, longitude (degrees) and altitude (km) and back, surface distances and
 * ray intersections. The entity that builds one keeps it; the current coordinate system is
 * only a pointer to it.
 *
 * Subclasses that replace one toCartesian overload should bring the other into scope with
 * `using CoordSystem::toCartesian;`.
 */
class CoordSystem
{
public:
    CoordSystem() = default;
    CoordSystem(const CoordSystem&) = default;
    CoordSystem& operator=(const CoordSystem&) = default;
    virtual ~CoordSystem();

    //! Finite for every finite point; the centre, which has no direction, is at latitude and
    //! longitude 0 (and a body of radius 0 is a point: every direction, altitude the distance).
    virtual GeoPosition toGeographic(const QVector3D& point) const = 0;
    virtual QVector3D toCartesian(const GeoPosition& position) const = 0;
    //! The surface point (altitude 0); goes through the other overload.
    virtual QVector3D toCartesian(const GeoCoord& coord) const;
    //! Great-circle distance along the surface, in the unit of the radius (km).
    virtual double getDistance(const GeoCoord& a, const GeoCoord& b) const = 0;
    /*!
     * Intersection of the ray origin + t direction (t >= 0) with the surface raised by
     * altitude; far picks the farther crossing. False, hit untouched, when it misses.
     */
    virtual bool intersectRay(const QVector3D& origin, const QVector3D& direction, QVector3D* hit, double altitude,
                              bool far) const = 0;
    virtual double getEquatorialRadius() const = 0;
    virtual double getPolarRadius() const = 0;
};

} // namespace Geometry
} // namespace Orbiscan
