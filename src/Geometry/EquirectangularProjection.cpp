#include "Geometry/EquirectangularProjection.h"

namespace Orbiscan {
namespace Geometry {

const QString EquirectangularProjection::NAME = QStringLiteral("Equirectangular");

EquirectangularProjection::EquirectangularProjection()
    : CylindricalProjection(NAME, 2.0, 1.0)
{
}

EquirectangularProjection::~EquirectangularProjection() = default;

inline SceneCoord EquirectangularProjection::projectPoint(const GeoCoord& geo) const
{
    const double lat = geo.x();
    const double s = shiftedLongitude(geo.y());
    // The antimeridian itself belongs to the left edge. A product instead of the division by
    // 180: within one rounding of it, at a quarter of its latency.
    constexpr double perDegree = 1.0 / 180.0;
    const double x = s > 359.9999 ? 0.0 : s * perDegree;
    const double y = lat < -89.9999 ? 1.0 : lat > 89.9999 ? 0.0 : (90.0 - lat) * perDegree;
    return SceneCoord(x, y);
}

SceneCoord EquirectangularProjection::project(const GeoCoord& geo) const
{
    return projectPoint(geo);
}

void EquirectangularProjection::projectPoints(const GeoCoord* geo, int count, SceneCoord* scene) const
{
    for (int i = 0; i < count; ++i)
        scene[i] = projectPoint(geo[i]);
}

GeoCoord EquirectangularProjection::unproject(const SceneCoord& scene) const
{
    return GeoCoord(90.0 - 180.0 * scene.y(), 180.0 * scene.x() - 180.0 - cachedCentreLongitude());
}

} // namespace Geometry
} // namespace Orbiscan
