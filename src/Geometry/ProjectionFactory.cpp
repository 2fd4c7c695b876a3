#include "ProjectionFactory.h"

#include "EquirectangularProjection.h"
#include "MercatorProjection.h"

namespace Orbiscan {
namespace Geometry {

Projection* ProjectionFactory::createProjection(const QString& name, const ProjectionParameters&) const
{
    if (name == EquirectangularProjection::NAME)
        return new EquirectangularProjection();
    if (name == MercatorProjection::NAME)
        return new MercatorProjection();
    return nullptr;
}

} // namespace Geometry
} // namespace Orbiscan
