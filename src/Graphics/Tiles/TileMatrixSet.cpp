#include "Graphics/Tiles/TileMatrixSet.h"

#include <cmath>
#include <limits>

namespace Orbiscan {
namespace Graphics {

TileMatrixSet::TileMatrixSet(QObject* parent)
    : QObject(parent)
{
}

TileMatrixSet::~TileMatrixSet() = default;

namespace {

// A double as an int only once it is known to be one: a conversion out of range is undefined.
int heldInt(double value)
{
    if (std::isnan(value))
        return std::numeric_limits<int>::min();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}

} // namespace

QPair<int, int> TileMatrixSet::getTileIndex(const QPointF& point, uint level) const
{
    const QPointF position = getTilePosition(point, level);
    return qMakePair(heldInt(std::floor(position.x())), heldInt(std::floor(position.y())));
}

QPair<int, int> TileMatrixSet::getTileCount(const QPointF& p1, const QPointF& p2, uint level) const
{
    const double span = getTileSpan(level);
    return qMakePair(heldInt(std::ceil((p2.x() - p1.x()) / span)), heldInt(std::ceil((p2.y() - p1.y()) / span)));
}

} // namespace Graphics
} // namespace Orbiscan
