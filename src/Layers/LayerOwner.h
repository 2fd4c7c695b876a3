#pragma once

class CommonBody;
class QObject;

namespace Orbiscan {
namespace Carto {
class Body;
}
namespace Layers {

// What the layer factory needs of the body it builds layers for, without including the
// mission model: both are defined with the body in Carto.

//! The body's description in the project (name, built-in texture, catalogue, project).
const CommonBody* layerOwnerDescription(const Carto::Body* owner);
//! The body as a QObject, for connecting its sigUpdateTexture(MyTime) by signature.
QObject* layerOwnerObject(Carto::Body* owner);

} // namespace Layers
} // namespace Orbiscan
