#pragma once

#include "TimedTextureLayer.h"
#include <MyDuration.h>

namespace Structure {
namespace Layers {

/*!
 * \brief Timed textures that repeat (type 3): the intervals are given within the first cycle
 * [start, start + period), and any time is folded into that cycle before the look-up.
 */
class CyclicTimedTextureLayer : public TimedTextureLayer
{
public:
    CyclicTimedTextureLayer(CommonProject* project, const QString& name, const MyTime& start, const MyDuration& period);

    int getLayerType() const override;
    const MyTime& getCycleStart() const { return start_; }
    const MyDuration& getCyclePeriod() const { return period_; }

protected:
    //! \a time folded into the first cycle; invalid when the period is not positive.
    MyTime lookupTime(const MyTime& time) const override;

private:
    MyTime start_;
    MyDuration period_;
};

} // namespace Layers
} // namespace Structure
