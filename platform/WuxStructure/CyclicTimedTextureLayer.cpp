/*
 * Folds a requested time into the first cycle, so that textures timed within that cycle serve
 * later and earlier times too.
 */
#include "CyclicTimedTextureLayer.h"

#include <cmath>

namespace Structure {
namespace Layers {

CyclicTimedTextureLayer::CyclicTimedTextureLayer(CommonProject* project, const QString& name, const MyTime& start,
                                                 const MyDuration& period)
    : TimedTextureLayer(project, name)
    , start_(start)
    , period_(period)
{
}

int CyclicTimedTextureLayer::getLayerType() const
{
    return eCyclicTimedTexture;
}

MyTime CyclicTimedTextureLayer::lookupTime(const MyTime& time) const
{
    // A zero period would make fmod return NaN, so it yields an invalid time here.
    if (!time.isValid() || !start_.isValid() || period_.isInfinite() || !(MyDuration::_zero__ < period_))
        return MyTime();
    const long double period = period_.toSecondsExact();
    const long double offset = (time - start_).toSecondsExact();
    long double folded = std::fmod(offset, period);
    // fmod keeps the offset's sign: with a 10 s period, an offset of -3 s stays -3 and becomes 7.
    if (folded < 0)
        folded += period;
    return start_ + MyDuration::fromSeconds(folded);
}

} // namespace Layers
} // namespace Structure
