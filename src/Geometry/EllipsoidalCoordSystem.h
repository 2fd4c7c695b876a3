#pragma once

#include "Geometry/CoordSystem.h"

namespace Orbiscan {
namespace Geometry {

/*!
 * An oblate ellipsoid of revolution about the z axis, with equatorial radius a and polar
 * radius b (km); latitudes are geodetic. No longitude offset or reversal.
 */
class EllipsoidalCoordSystem : public CoordSystem
{
public:
    EllipsoidalCoordSystem(double equatorialRadius, double polarRadius);
    ~EllipsoidalCoordSystem() override;

    using CoordSystem::toCartesian;
    //! Bowring's method with one iteration.
    GeoPosition toGeographic(const QVector3D& point) const override;
    QVector3D toCartesian(const GeoPosition& position) const override;
    //! The haversine central angle times the mean radius of curvature at the mean latitude.
    double getDistance(const GeoCoord& a, const GeoCoord& b) const override;
    bool intersectRay(const QVector3D& origin, const QVector3D& direction, QVector3D* hit, double altitude,
                      bool far) const override;
    double getEquatorialRadius() const override;
    double getPolarRadius() const override;

    //! First eccentricity squared, 1 - b^2 / a^2.
    double getEccentricitySquared() const { return e2_; }
    double getFlattening() const { return f_; }

private:
    double a_;
    double b_;
    double e2_;
    double f_;
};

} // namespace Geometry
} // namespace Orbiscan
