#include "Geometry/ProjectableDirection.h"

#include "Geometry/GeometricalPath.h"

namespace Orbiscan {
namespace Geometry {

ProjectableDirection::ProjectableDirection(Transform* parent, const QVector3D& direction)
    : ProjectableLightWeight(parent, direction)
{
}

ProjectableDirection::~ProjectableDirection() = default;

SceneCoord ProjectableDirection::getScenePosition() const
{
    // Taken afresh at each call: a track brings the nodes on the way to each of its instants.
    const GeometricalPath path(translation_.getParent());
    return toScene(path.transformDirection(translation_.getOffset()));
}

} // namespace Geometry
} // namespace Orbiscan
