#pragma once

namespace Orbiscan {
namespace Geometry {

class CoordSystem;

/*!
 * Builds the shape model that an entity installs when it becomes the scene reference. Each
 * function returns a new coordinate system that the caller owns.
 */
class CoordSystemFactory
{
public:
    //! Polar to equatorial radius ratio of the bodies flagged as ellipsoidal (that of WGS-84).
    static constexpr double polarRatio = 0.9966471893352525;

    //! An ellipsoid of equatorial radius \a radius when \a ellipsoidal, else a sphere of that radius.
    static CoordSystem* createBodyCoordSystem(double radius, bool ellipsoidal);
    //! The local sky of a station: unit sphere, elevation as latitude, azimuth as reversed longitude.
    static CoordSystem* createZenithStationCoordSystem();
    //! A purely directional sky around a component (sphere of radius 0).
    static CoordSystem* createComponentCoordSystem();
    //! A purely directional sky around a sensor (sphere of radius 0).
    static CoordSystem* createSensorCoordSystem();
};

} // namespace Geometry
} // namespace Orbiscan
