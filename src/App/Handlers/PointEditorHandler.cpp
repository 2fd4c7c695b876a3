#include "App/Handlers/PointEditorHandler.h"

namespace Orbiscan {
namespace App {

PointEditorHandler::PointEditorHandler() = default;

PointEditorHandler::~PointEditorHandler() = default;

void PointEditorHandler::setActive(bool /*active*/)
{
}

Geometry::SceneCoord PointEditorHandler::getLastPickedPoint()
{
    return Geometry::SceneCoord(0.0, 0.0);
}

} // namespace App
} // namespace Orbiscan
