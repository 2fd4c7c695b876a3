/*
 * Links the translation to its parent and sets its offset at construction, then ignores later
 * calls to hang it elsewhere.
 */
#include "Geometry/ProjectableLightWeight.h"

namespace Orbiscan {
namespace Geometry {

ProjectableLightWeight::ProjectableLightWeight(Transform* parent, const QVector3D& position)
{
    translation_.setParent(parent);
    translation_.setOffset(position);
}

ProjectableLightWeight::~ProjectableLightWeight() = default;

void ProjectableLightWeight::setParentTransform(Transform*)
{
}

} // namespace Geometry
} // namespace Orbiscan
