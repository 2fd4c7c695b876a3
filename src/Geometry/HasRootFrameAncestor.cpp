/*
 * Climbs the parent links of a project part and stops at the first ancestor that is a frame
 * holding the root.
 */
#include "Geometry/HasRootFrameAncestor.h"

#include "Geometry/ProjectableFrame.h"

#include <CommonProjectPart.h>

namespace Orbiscan {
namespace Geometry {

bool hasRootFrameAncestor(const CommonProjectPart* part)
{
    for (const CommonProjectPart* ancestor = part != nullptr ? part->getParentPart() : nullptr; ancestor != nullptr;
         ancestor = ancestor->getParentPart()) {
        // Ancestors that are not frames cast to null and are stepped over.
        const auto* frame = dynamic_cast<const ProjectableFrame*>(ancestor);
        if (frame != nullptr && frame->isRoot()) {
            return true;
        }
    }
    return false;
}

} // namespace Geometry
} // namespace Orbiscan
