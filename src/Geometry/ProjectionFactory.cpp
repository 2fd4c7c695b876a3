/*
 * Compares a name with those of four projections and returns a new object for the one that
 * matches, or null. The decorator call accepts that result as it stands, null included, so the two
 * calls can be chained without a test between them.
 */
#include "Geometry/ProjectionFactory.h"

#include "Geometry/AzimuthalProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Geometry/PolarProjection.h"
#include "Geometry/ReverseLongitudeProjectionDecorator.h"

namespace Orbiscan {
namespace Geometry {

Projection* ProjectionFactory::createProjection(const QString& name, const ProjectionParameters& parameters) const
{
    if (name == EquirectangularProjection::NAME)
        return new EquirectangularProjection();
    if (name == MercatorProjection::NAME)
        return new MercatorProjection();
    if (name == PolarProjection::NAME)
        return new PolarProjection();
    if (name == AzimuthalProjection::NAME) {
        auto* azimuthal = new AzimuthalProjection();
        azimuthal->setClampToHorizon(parameters.projectionOnHorizon);
        // The aperture is half the field of view: the default of 360 degrees gives 180.
        azimuthal->setAperture(parameters.fieldOfView / 2.0);
        return azimuthal;
    }
    return nullptr;
}

Projection* ProjectionFactory::createReverseLongitudeDecorator(Projection* projection) const
{
    // A projection the factory could not make stays missing, for the caller to report.
    if (!projection)
        return nullptr;
    return new ReverseLongitudeProjectionDecorator(projection);
}

} // namespace Geometry
} // namespace Orbiscan
