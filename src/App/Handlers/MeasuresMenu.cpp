/*
 * Extends QMenu with a signal sent when the pointer leaves, after the base's own handling.
 */
#include "App/Handlers/MeasuresMenu.h"

namespace Orbiscan {
namespace App {

MeasuresMenu::MeasuresMenu(QWidget* parent)
    : QMenu(parent)
{
}

void MeasuresMenu::leaveEvent(QEvent* event)
{
    QMenu::leaveEvent(event);
    emit sigMenuLeft();
}

} // namespace App
} // namespace Orbiscan
