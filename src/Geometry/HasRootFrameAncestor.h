#pragma once

class CommonProjectPart;

namespace Orbiscan {
namespace Geometry {

/*!
 * Whether one of the parent parts of \a part (its parent, grandparent and so on up to the
 * top of the project tree) is a frame that holds the root of the geometrical tree. The part
 * itself is not looked at; a null part has no ancestors.
 */
bool hasRootFrameAncestor(const CommonProjectPart* part);

} // namespace Geometry
} // namespace Orbiscan
