#pragma once

#include <QPointF>

namespace Orbiscan {
namespace Geometry {

//! A point in scene units; the scene rectangle of a projection is (0, 0, width, height), y down.
using SceneCoord = QPointF;

} // namespace Geometry
} // namespace Orbiscan
