/*
 * Registers three commands with the inherited table, pairing a name and its argument kinds with a
 * lambda that forwards the texts, read from index 3 on, as a signal of the TimeLoop.
 */
#include "App/EventCommands.h"

#include "App/TimeLoop.h"

namespace Orbiscan {
namespace App {

EventCommands::EventCommands()
    : BrokerCommandTable(QStringLiteral("CMD EVENT"))
{
    using A = BrokerArguments;
    add(QStringLiteral("LoadFile"), 5, {A::Text, A::Text},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigEventLoadFile(a.text(3), a.text(4)); });
    add(QStringLiteral("ReloadFile"), 4, {A::Text},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigEventReloadFile(a.text(3)); });
    add(QStringLiteral("UnloadFile"), 4, {A::Text},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigEventUnloadFile(a.text(3)); });
}

} // namespace App
} // namespace Orbiscan
