#pragma once

namespace Orbiscan {
namespace Carto {

//! The view the program runs in, as the "--mode" option names it.
enum UpdatableMode : int {
    SurfaceMode = 0, //!< "surface"
    SensorMode = 1,  //!< "sensor"
    SkyMode = 2,     //!< "sky"
    NadirMode = 3,   //!< "nadir"
    ZenithMode = 4   //!< "zenith"
};

} // namespace Carto
} // namespace Orbiscan
