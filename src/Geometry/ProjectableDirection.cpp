#include "Geometry/ProjectableDirection.h"

namespace Orbiscan {
namespace Geometry {

ProjectableDirection::ProjectableDirection(Transform* parent, const QVector3D& direction)
    : ProjectableLightWeight(parent, direction)
{
}

ProjectableDirection::~ProjectableDirection() = default;

SceneCoord ProjectableDirection::getScenePosition() const
{
    // Read afresh at each call: a track brings the nodes on the way to each of its instants.
    return toScene(translation_.directionToRoot(translation_.getOffset()));
}

} // namespace Geometry
} // namespace Orbiscan
