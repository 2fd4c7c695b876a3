/*
 * Takes root-frame points to the scene by way of latitude and longitude, and supplies the default
 * hasPlace; toScene needs a current coordinate system and projection already set.
 */
#include "Geometry/Projectable.h"

#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"

namespace Orbiscan {
namespace Geometry {

Projectable::~Projectable() = default;

bool Projectable::hasPlace() const
{
    return true;
}

SceneCoord Projectable::toScene(const QVector3D& point)
{
    const GeoPosition g = currentCoordSystem->toGeographic(point);
    return currentProjection->project(GeoCoord(g.latitude, g.longitude));
}

} // namespace Geometry
} // namespace Orbiscan
