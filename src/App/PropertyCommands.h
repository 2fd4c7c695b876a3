#pragma once

#include "App/BrokerCommandTable.h"

namespace Orbiscan {
namespace App {

/*!
 * \brief The property commands ("CMD PROP"): window, view, mission display and clock
 * properties, the restore commands the broker plays back among them. All raise a signal but
 * "TargetFramerate", which sets the clock's rate itself.
 */
class PropertyCommands : public BrokerCommandTable
{
public:
    PropertyCommands();

    //! The largest window width and height taken: the window system allocates a backing store
    //! that large, and screenshots grab it.
    static constexpr int maximumWindowSize = 16384;
};

} // namespace App
} // namespace Orbiscan
