#pragma once

namespace Orbiscan {
namespace Geometry {

class CoordSystem;

/*!
 * The coordinate system in force, process-wide; null until the scene reference installs the
 * one of the map. It owns nothing: the entity that built the system keeps it. GUI thread only.
 */
extern CoordSystem* currentCoordSystem;

//! Stores the coordinate system in force; does not take ownership.
void setCurrentCoordSystem(CoordSystem* coordSystem);

} // namespace Geometry
} // namespace Orbiscan
