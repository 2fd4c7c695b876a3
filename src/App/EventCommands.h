#pragma once

#include "App/BrokerCommandTable.h"

namespace Orbiscan {
namespace App {

/*!
 * \brief The event commands ("CMD EVENT"): load, reload and unload an event file. The file
 * names pass unchanged; the event display opens them.
 */
class EventCommands : public BrokerCommandTable
{
public:
    EventCommands();
};

} // namespace App
} // namespace Orbiscan
