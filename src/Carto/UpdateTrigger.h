#pragma once

namespace Orbiscan {
namespace Carto {

//! When an updatable is refreshed. Other values are refused at registration.
enum UpdateTrigger : int {
    ProjectionChangeTrigger = 0, //!< only when the projection changes
    TimeTrigger = 1              //!< with the time, at every painted tick
};

} // namespace Carto
} // namespace Orbiscan
