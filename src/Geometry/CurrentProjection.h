#pragma once

namespace Orbiscan {
namespace Geometry {

class Projection;

/*!
 * The projection in force, process-wide; null until the project has built the scene, then
 * set once and never replaced. It owns nothing: the project keeps the projection (in the
 * mirrored views, the decorator around it) until the process ends. GUI thread only.
 */
extern Projection* currentProjection;

//! Stores the projection in force; the project calls it once.
void setCurrentProjection(Projection* projection);

} // namespace Geometry
} // namespace Orbiscan
