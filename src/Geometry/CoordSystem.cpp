/*
 * Reduces surface coordinates to full positions, so that a subclass need supply just one
 * conversion formula.
 */
#include "Geometry/CoordSystem.h"

namespace Orbiscan {
namespace Geometry {

CoordSystem::~CoordSystem() = default;

QVector3D CoordSystem::toCartesian(const GeoCoord& coord) const
{
    return toCartesian(GeoPosition(coord.x(), coord.y(), 0.0));
}

} // namespace Geometry
} // namespace Orbiscan
