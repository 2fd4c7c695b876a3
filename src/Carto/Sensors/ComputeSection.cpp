/*
 * Builds the ring by asking the derived class for its count and then for the direction of each
 * whole index in ascending order.
 */
#include "Carto/Sensors/ComputeSection.h"

namespace Orbiscan {
namespace Carto {

ComputeSection::~ComputeSection() = default;

QVector<QVector3D> ComputeSection::computeDirections()
{
    const unsigned count = getCount();
    QVector<QVector3D> directions;
    directions.reserve(static_cast<int>(count));
    for (unsigned i = 0; i < count; ++i) {
        directions.append(direction(i));
    }
    return directions;
}

} // namespace Carto
} // namespace Orbiscan
