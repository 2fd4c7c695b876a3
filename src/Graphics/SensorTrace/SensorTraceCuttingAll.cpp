/*
 * Lets a section go on until the colour changes or it would span more than a ninth of the trace
 * duration.
 */
#include "Graphics/SensorTrace/SensorTraceCuttingAll.h"

#include "Graphics/SensorTrace/SensorTracePolygonDelegate.h"

namespace Orbiscan {
namespace Graphics {

SensorTraceCuttingAll::SensorTraceCuttingAll(QGraphicsItem* trace, int opacityPercent, const MyDuration& traceDuration)
    : SensorTraceSectionDelegate(trace, opacityPercent, traceDuration)
{
    // A 90-minute trace gets a limit of 10 minutes; a footprint exactly 10 minutes after the start
    // still joins.
    maximumSpan_ = traceDuration / 9.0;
}

bool SensorTraceCuttingAll::needsNewSection(const QColor& colour, const MyTime& time)
{
    if (colour != current_->getColor())
        return true;
    return maximumSpan_ != MyDuration::_infinity__ && MyDuration(current_->getStartTime(), time) > maximumSpan_;
}

} // namespace Graphics
} // namespace Orbiscan
