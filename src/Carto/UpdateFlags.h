#pragma once

namespace Orbiscan {
namespace Carto {

//! Bits of the update flags of an updatable: which passes the updater runs on it.
enum UpdateFlag : int {
    NoPass = 0,
    GeometryPass = 1, //!< positions, frames, transforms
    GraphicsPass = 2, //!< projection into the scene, items
    BothPasses = GeometryPass | GraphicsPass
};

} // namespace Carto
} // namespace Orbiscan
