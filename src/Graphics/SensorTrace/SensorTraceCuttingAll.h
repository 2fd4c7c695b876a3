#pragma once

#include "Graphics/SensorTrace/SensorTraceSectionDelegate.h"

namespace Orbiscan {
namespace Graphics {

/*
 * Sections of at most a ninth of the trace duration, one colour each: the trace drops its
 * oldest part in steps of that size.
 */
class SensorTraceCuttingAll : public SensorTraceSectionDelegate
{
public:
    SensorTraceCuttingAll(QGraphicsItem* trace, int opacityPercent, const MyDuration& traceDuration);

    bool needsNewSection(const QColor& colour, const MyTime& time) override;
};

} // namespace Graphics
} // namespace Orbiscan
