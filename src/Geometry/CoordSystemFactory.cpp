/*
 * Turns each kind of scene reference into constructor arguments for one of two shape models,
 * spherical or ellipsoidal.
 */
#include "Geometry/CoordSystemFactory.h"

#include "Geometry/EllipsoidalCoordSystem.h"
#include "Geometry/SphericalCoordSystem.h"

namespace Orbiscan {
namespace Geometry {

CoordSystem* CoordSystemFactory::createBodyCoordSystem(double radius, bool ellipsoidal)
{
    if (ellipsoidal) {
        // Only the polar radius is scaled: an equatorial 6378.137 gives about 6356.752.
        return new EllipsoidalCoordSystem(radius, radius * polarRatio);
    }
    return new SphericalCoordSystem(radius, 0.0, false);
}

CoordSystem* CoordSystemFactory::createZenithStationCoordSystem()
{
    // The true flag reverses longitude, so that it reads as azimuth.
    return new SphericalCoordSystem(1.0, 0.0, true);
}

CoordSystem* CoordSystemFactory::createComponentCoordSystem()
{
    return new SphericalCoordSystem(0.0, 0.0, false);
}

CoordSystem* CoordSystemFactory::createSensorCoordSystem()
{
    return new SphericalCoordSystem(0.0, 0.0, false);
}

} // namespace Geometry
} // namespace Orbiscan
