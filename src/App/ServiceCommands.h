#pragma once

#include "App/BrokerCommandTable.h"

namespace Orbiscan {
namespace App {

/*!
 * \brief The service commands ("CMD SERVICE"): flash text, screenshot, activation, region
 * creation, and the broker's save and synchronisation requests. "SaveState", "SaveWindow" and
 * "SynchroRequested" have no key of their own; "SaveState" is answered by the closing line
 * once every receiver has sent its restore lines.
 */
class ServiceCommands : public BrokerCommandTable
{
public:
    ServiceCommands();
};

} // namespace App
} // namespace Orbiscan
