#pragma once

class MyTime;

namespace Orbiscan {
namespace Carto {
class Updatable;
}

namespace Geometry {

/*!
 * Runs the geometry pass of the entity that owns a node of the tree. The geometry only holds
 * owners as pointers; the mission model, which knows their interface, defines this function,
 * so that the dependency between the two folders keeps pointing one way.
 */
void runOwnerGeometryPass(Carto::Updatable* owner, const MyTime& time);

} // namespace Geometry
} // namespace Orbiscan
