#pragma once

#include <QPointF>

namespace Orbiscan {
namespace Geometry {

/*!
 * A geographic point in degrees: x is the latitude, y the longitude (in the azimuthal view,
 * x the elevation and y the azimuth). Kept a plain QPointF so that paths travel as
 * QVector<QPointF> without conversion.
 */
using GeoCoord = QPointF;

} // namespace Geometry
} // namespace Orbiscan
