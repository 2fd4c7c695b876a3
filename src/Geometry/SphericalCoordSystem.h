#pragma once

#include "Geometry/CoordSystem.h"

namespace Orbiscan {
namespace Geometry {

/*!
 * A sphere of a given radius (km). The longitude offset turns the prime meridian; the
 * reversed flag mirrors longitudes, as the sky above a station is seen from below. With
 * radius 0 the geographic coordinates are the angles of a direction.
 */
class SphericalCoordSystem : public CoordSystem
{
public:
    SphericalCoordSystem(double radius, double longitudeOffset, bool reverseLongitude);
    ~SphericalCoordSystem() override;

    using CoordSystem::toCartesian;
    GeoPosition toGeographic(const QVector3D& point) const override;
    QVector3D toCartesian(const GeoPosition& position) const override;
    double getDistance(const GeoCoord& a, const GeoCoord& b) const override;
    bool intersectRay(const QVector3D& origin, const QVector3D& direction, QVector3D* hit, double altitude,
                      bool far) const override;
    double getEquatorialRadius() const override;
    double getPolarRadius() const override;

    double getLongitudeOffset() const { return longitudeOffset_; }
    bool isLongitudeReversed() const { return reverseLongitude_; }

private:
    double radius_;
    double longitudeOffset_;
    bool reverseLongitude_;
};

} // namespace Geometry
} // namespace Orbiscan
