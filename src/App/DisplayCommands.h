#pragma once

#include "App/BrokerCommandTable.h"

namespace Orbiscan {
namespace App {

/*!
 * \brief The display commands ("CMD STRUCT"): switches and display values of entities, bodies,
 * sensors, layers, clusters and links. Token 3 names the target, passed on unchanged: the
 * parser holds no project, the receivers look the names up.
 */
class DisplayCommands : public BrokerCommandTable
{
public:
    DisplayCommands();
};

} // namespace App
} // namespace Orbiscan
