/*
 * Attaches a link end to the tree through its translation, the outermost node.
 */
#include "Geometry/ProjectableAnchor.h"

namespace Orbiscan {
namespace Geometry {

ProjectableAnchor::~ProjectableAnchor() = default;

void ProjectableAnchor::setParentTransform(Transform* parent)
{
    translation_.setParent(parent);
}

} // namespace Geometry
} // namespace Orbiscan
