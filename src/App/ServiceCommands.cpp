#include "App/ServiceCommands.h"

#include "App/TimeLoop.h"

namespace Orbiscan {
namespace App {

ServiceCommands::ServiceCommands()
    : BrokerCommandTable(QStringLiteral("CMD SERVICE"))
{
    using A = BrokerArguments;
    add(QStringLiteral("FlashText"), 4, {A::Text},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigFlashText(a.text(3)); });
    addWithoutKey(QStringLiteral("SaveState"), [](TimeLoop& loop, const BrokerArguments&) {
        // The receivers run during the emission, so their restore lines are on the wire first.
        emit loop.sigSendSaveStateCommandsRequired();
        loop.sendMessage(QStringLiteral("CMD SERVICE SaveStateFinished"));
    });
    addWithoutKey(QStringLiteral("SaveWindow"),
                  [](TimeLoop& loop, const BrokerArguments&) { emit loop.sigSendSaveWindowRequired(); });
    addWithoutKey(QStringLiteral("SynchroRequested"),
                  [](TimeLoop& loop, const BrokerArguments&) { emit loop.sigSynchroRequested(); });
    // The path passes unchanged: the main window makes it safe.
    add(QStringLiteral("TakeScreenshot"), 4, {A::Text},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigTakeScreenshot(a.text(3)); });
    add(QStringLiteral("ActivateWindow"), 3, {},
        [](TimeLoop& loop, const BrokerArguments&) { emit loop.sigActivateWindow(); });
    // Coordinates are split at single blanks, empty parts kept; the project reads and checks them.
    add(QStringLiteral("CreateROI"), 6, {A::Text, A::Text, A::Text}, [](TimeLoop& loop, const BrokerArguments& a) {
        emit loop.sigCreateROI(a.text(3), a.text(4), a.text(5).trimmed().split(QLatin1Char(' ')));
    });
}

} // namespace App
} // namespace Orbiscan
