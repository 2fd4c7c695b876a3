#include "Projectable.h"

#include "CoordSystem.h"
#include "CurrentCoordSystem.h"
#include "CurrentProjection.h"
#include "Projection.h"

namespace Orbiscan {
namespace Geometry {

Projectable::~Projectable() = default;

SceneCoord Projectable::toScene(const QVector3D& point)
{
    const GeoPosition g = currentCoordSystem->toGeographic(point);
    return currentProjection->project(GeoCoord(g.latitude, g.longitude));
}

} // namespace Geometry
} // namespace Orbiscan
