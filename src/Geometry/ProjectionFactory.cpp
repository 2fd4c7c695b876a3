#include "ProjectionFactory.h"

#include "Projection.h"

namespace Orbiscan {
namespace Geometry {

Projection* ProjectionFactory::createProjection(const QString&, const ProjectionParameters&) const
{
    return nullptr;
}

} // namespace Geometry
} // namespace Orbiscan
