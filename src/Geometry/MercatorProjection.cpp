#include "MercatorProjection.h"

#include "MathTools.h"

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Geometry {

const QString MercatorProjection::NAME = QStringLiteral("Mercator");
const double MercatorProjection::LATITUDE_LIMIT = std::atan(std::sinh(PI));

MercatorProjection::MercatorProjection() : CylindricalProjection(NAME, 1.0, 1.0)
{
}

MercatorProjection::~MercatorProjection() = default;

SceneCoord MercatorProjection::project(const GeoCoord& geo) const
{
    const double lat = geo.x();
    const double s = shiftedLongitude(geo.y());
    const double x = s > 359.9999 ? 0.0 : s / 360.0;
    double phi;
    if (lat < -89.9999)
        phi = -PI / 2.0;
    else if (lat > 89.9999)
        phi = PI / 2.0;
    else
        phi = lat / 180.0 * PI;
    phi = std::min(std::max(phi, -LATITUDE_LIMIT), LATITUDE_LIMIT);
    // ln(1 / cos + tan), written with one sine and one cosine.
    const double y = (PI - std::log((1.0 + std::sin(phi)) / std::cos(phi))) / (2.0 * PI);
    return SceneCoord(x, y);
}

GeoCoord MercatorProjection::unproject(const SceneCoord& scene) const
{
    const double lat = std::atan(std::sinh(PI - 2.0 * PI * scene.y())) * 180.0 / PI;
    return GeoCoord(lat, 360.0 * scene.x() - 180.0 - cachedCentreLongitude());
}

} // namespace Geometry
} // namespace Orbiscan
