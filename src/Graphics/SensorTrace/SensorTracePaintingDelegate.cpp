#include "Graphics/SensorTrace/SensorTracePaintingDelegate.h"

#include "Graphics/GraphicsProcessValues.h"

#include <QtGlobal>

namespace Orbiscan {
namespace Graphics {

SensorTracePaintingDelegate::SensorTracePaintingDelegate(QGraphicsItem* trace, int opacityPercent)
    : QGraphicsObject(trace)
    , trace_(trace)
    , opacity_(qBound(0, opacityPercent, 100))
{
    // The window lives in the shell, above this layer: its signals are reached by signature.
    // Without a window (tests, tools) the trace only follows its owner's calls.
    if (mainWindowInstance) {
        connect(mainWindowInstance, SIGNAL(sigClearTrace()), this, SLOT(slotClearTrace()));
        connect(mainWindowInstance, SIGNAL(sigReverseTime(bool)), this, SLOT(slotEnableTrace(bool)));
    }
}

QRectF SensorTracePaintingDelegate::boundingRect() const
{
    return QRectF();
}

void SensorTracePaintingDelegate::slotClearTrace()
{
}

void SensorTracePaintingDelegate::slotEnableTrace(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
        slotClearTrace();
}

} // namespace Graphics
} // namespace Orbiscan
