/*
 * Supplies neutral defaults for a handler of map events: the event operations decline and the
 * cancel reports nothing dropped, so a derived class overrides just what it needs. The view and
 * updater pointers stay null until init, so code using them must run later or test them.
 */
#include "App/Handlers/ManipulationHandler.h"

namespace Orbiscan {
namespace App {

ManipulationHandler::ManipulationHandler()
    : QObject(nullptr)
{
}

ManipulationHandler::~ManipulationHandler() = default;

void ManipulationHandler::init(QGraphicsView* view, Carto::Updater* updater)
{
    view_ = view;
    updater_ = updater;
}

bool ManipulationHandler::onKeyPressEvent(QKeyEvent* /*event*/)
{
    return false;
}

bool ManipulationHandler::onKeyReleaseEvent(QKeyEvent* /*event*/)
{
    return false;
}

bool ManipulationHandler::onMouseMoveEvent(QMouseEvent* /*event*/)
{
    return false;
}

bool ManipulationHandler::onMousePressEvent(QMouseEvent* /*event*/)
{
    return false;
}

bool ManipulationHandler::onMouseReleaseEvent(QMouseEvent* /*event*/)
{
    return false;
}

Qt::CursorShape ManipulationHandler::getCursorShape()
{
    return Qt::ArrowCursor;
}

bool ManipulationHandler::cancelCurrentAction()
{
    return false;
}

} // namespace App
} // namespace Orbiscan
