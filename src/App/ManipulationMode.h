#pragma once

#include <QMetaType>

namespace Orbiscan {
namespace App {

/*!
 * What a left click or drag on the map does. The view serves modes 0 and 1 with the point
 * editor and modes 2 to 4 with the measures handler; any other value leaves it without a
 * handler (the view then only pans, zooms and follows).
 */
enum ManipulationMode : int {
    NormalMode = 0,         //!< pan, follow a clicked item, temporary points
    EditMode = 1,           //!< create points
    SingleMeasureMode = 2,  //!< one distance measure
    ChainedMeasureMode = 3, //!< measures end to end
    CentralMeasureMode = 4  //!< measures from one central point
};

} // namespace App
} // namespace Orbiscan

Q_DECLARE_METATYPE(Orbiscan::App::ManipulationMode)
