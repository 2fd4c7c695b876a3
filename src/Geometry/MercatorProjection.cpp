/*
 * Converts between degrees and a unit square with the Mercator formulas, y growing from the north
 * edge to the south. Single points and arrays share projectPoint, so both give the same result,
 * and unproject reverses the formula using the cached centre longitude.
 */
#include "Geometry/MercatorProjection.h"

#include <MathTools.h>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Geometry {

const QString MercatorProjection::NAME = QStringLiteral("Mercator");
const double MercatorProjection::LATITUDE_LIMIT = std::atan(std::sinh(PI));

MercatorProjection::MercatorProjection()
    : CylindricalProjection(NAME, 1.0, 1.0)
{
}

MercatorProjection::~MercatorProjection() = default;

inline SceneCoord MercatorProjection::projectPoint(const GeoCoord& geo) const
{
    const double lat = geo.x();
    const double s = shiftedLongitude(geo.y());
    // A longitude within a hair of the full turn goes to the left edge instead of the right; a
    // shifted value of 90 gives 0.25.
    const double x = s > 359.9999 ? 0.0 : s / 360.0;
    double phi;
    if (lat < -89.9999)
        phi = -PI / 2.0;
    else if (lat > 89.9999)
        phi = PI / 2.0;
    else
        phi = lat / 180.0 * PI;
    // The clamp keeps y within 0 to 1 and the divisor below away from zero, which it would reach
    // at the north pole.
    phi = std::min(std::max(phi, -LATITUDE_LIMIT), LATITUDE_LIMIT);
    // ln(1 / cos + tan) = ln((1 + sin) / (1 - sin)) / 2: one transcendental call fewer.
    const double sinPhi = std::sin(phi);
    // The equator gives 0.5. At 30 degrees the sine is 0.5, the logarithm term about 0.549 and y
    // about 0.413.
    const double y = (PI - 0.5 * std::log((1.0 + sinPhi) / (1.0 - sinPhi))) / (2.0 * PI);
    return SceneCoord(x, y);
}

SceneCoord MercatorProjection::project(const GeoCoord& geo) const
{
    return projectPoint(geo);
}

void MercatorProjection::projectPoints(const GeoCoord* geo, int count, SceneCoord* scene) const
{
    for (int i = 0; i < count; ++i)
        scene[i] = projectPoint(geo[i]);
}

GeoCoord MercatorProjection::unproject(const SceneCoord& scene) const
{
    // atan(sinh(v)) = 2 atan(exp(v)) - pi / 2, the cheaper form of the same function.
    const double lat = (2.0 * std::atan(std::exp(PI - 2.0 * PI * scene.y())) - PI / 2.0) * 180.0 / PI;
    return GeoCoord(lat, 360.0 * scene.x() - 180.0 - cachedCentreLongitude());
}

} // namespace Geometry
} // namespace Orbiscan
