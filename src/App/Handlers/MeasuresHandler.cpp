#include "App/Handlers/MeasuresHandler.h"

namespace Orbiscan {
namespace App {

MeasuresHandler::MeasuresHandler() = default;

MeasuresHandler::~MeasuresHandler() = default;

void MeasuresHandler::setActive(bool /*active*/)
{
}

Geometry::SceneCoord MeasuresHandler::getLastPickedPoint()
{
    return Geometry::SceneCoord(0.0, 0.0);
}

void MeasuresHandler::clearMeasures()
{
}

} // namespace App
} // namespace Orbiscan
