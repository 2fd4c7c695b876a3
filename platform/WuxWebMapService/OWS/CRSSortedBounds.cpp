/*
 * Keeps a rectangle as west, south, east, north and uses NaN edges as its invalid state, so that
 * clamp can report a miss, or an invalid operand, as a value that isValid and hasArea both reject.
 */
#include "OWS/CRSSortedBounds.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace OWS {

CRSSortedBounds::CRSSortedBounds()
    : v_{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
         std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()}
{
}

CRSSortedBounds::CRSSortedBounds(double minX, double minY, double maxX, double maxY)
    : v_{minX, minY, maxX, maxY}
{
}

bool CRSSortedBounds::isValid() const
{
    for (double v : v_)
        if (!std::isfinite(v))
            return false;
    return v_[0] <= v_[2] && v_[1] <= v_[3];
}

bool CRSSortedBounds::hasArea() const
{
    return isValid() && v_[0] < v_[2] && v_[1] < v_[3];
}

CRSSortedBounds CRSSortedBounds::clamp(const CRSSortedBounds& other) const
{
    if (!isValid() || !other.isValid())
        return CRSSortedBounds();
    // Along x, 0 to 10 and 10 to 20 meet in 10 to 10, valid but without area; 0 to 10 and 12 to 20
    // give 12 to 10, which isValid rejects.
    const CRSSortedBounds result(std::max(v_[0], other.v_[0]), std::max(v_[1], other.v_[1]),
                                 std::min(v_[2], other.v_[2]), std::min(v_[3], other.v_[3]));
    return result.isValid() ? result : CRSSortedBounds();
}

bool CRSSortedBounds::operator==(const CRSSortedBounds& other) const
{
    // NaN equals nothing, so two default-constructed rectangles compare unequal.
    return std::equal(std::begin(v_), std::end(v_), std::begin(other.v_));
}

} // namespace OWS
