/*
 * Turns each footprint into a polygon item under the off-screen delegate, then lets the painting
 * delegate decide whether to keep it. The answer is held in dropLast_: while true, the trace
 * deletes the item when the next footprint comes; once false, the item is the painting delegate's
 * to delete. Replacing or clearing the delegate relies on this split.
 */
#include "Graphics/SensorTrace/SensorTrace.h"

#include "Graphics/SensorTrace/PolygonItem.h"
#include "Graphics/SensorTrace/SensorTraceCoverageItemDelegate.h"
#include "Graphics/SensorTrace/SensorTraceCuttingAll.h"
#include "Graphics/SensorTrace/SensorTraceItemOffscreenDelegate.h"
#include "Graphics/StackingOrder.h"

#include <CommonSensorProp.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QVector2D>

namespace Orbiscan {
namespace Graphics {

namespace {

int traceOpacity(const CommonSensorProp* prop)
{
    return prop ? prop->getTraceOpacity() : 100;
}

} // namespace

SensorTrace::SensorTrace(int mode, CommonSensorProp* prop)
    : QGraphicsItem(nullptr)
    , prop_(prop)
    , mode_(mode)
{
    // Made once and before setMode(), as the footprints are its children whichever painting
    // delegate is in use.
    offscreenDelegate_ = new SensorTraceItemOffscreenDelegate(this, traceOpacity(prop_));
    setMode(mode);
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    setZValue(StackingOrder::sensorTracesAndSurfaces);
}

SensorTrace::~SensorTrace()
{
    // First the painting delegate, which deletes the footprints it kept: the off-screen delegate,
    // their parent, would otherwise delete them before it.
    delete paintingDelegate_;
    paintingDelegate_ = nullptr;
}

void SensorTrace::setMode(int mode)
{
    mode_ = mode;
    if (paintingDelegate_) {
        delete paintingDelegate_;
        paintingDelegate_ = nullptr;
        // A footprint it kept went with it.
        if (!dropLast_)
            lastItem_ = nullptr;
    }
    const MyDuration duration = prop_ ? prop_->getTraceDuration() : MyDuration::_zero__;
    if (!(duration > MyDuration::_zero__))
        return;
    if (mode == 1)
        paintingDelegate_ = new SensorTraceCuttingAll(this, traceOpacity(prop_), duration);
    else
        paintingDelegate_ = new SensorTraceCoverageItemDelegate(this, traceOpacity(prop_), duration);
}

void SensorTrace::addFootprint(const QPolygonF& footprint, const MyTime& time, const QVector2D& direction)
{
    // Announced before the old item goes and the new one comes, since both alter the union of the
    // footprints' rectangles.
    offscreenDelegate_->prepareFootprintGeometryChange();
    if (dropLast_) {
        delete lastItem_;
        lastItem_ = nullptr;
    }
    const QColor colour = prop_ ? prop_->getTraceColor(time) : QColor();
    // Without a valid colour the item gets an empty polygon: it shows nothing, yet still takes the
    // place of the previous droppable one.
    lastItem_ = new PolygonItem(colour.isValid() ? footprint : QPolygonF(), offscreenDelegate_);
    lastItem_->setColor(colour);
    dropLast_ = true;
    if (paintingDelegate_)
        dropLast_ = paintingDelegate_->addFootprint(lastItem_, time, direction);
}

// This may delete the item lastItem_ points to without resetting the pointer, so lastItem_ may be
// used only while dropLast_ is true.
void SensorTrace::clearTrace()
{
    if (paintingDelegate_)
        paintingDelegate_->slotClearTrace();
}

QRectF SensorTrace::boundingRect() const
{
    return QRectF();
}

void SensorTrace::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

} // namespace Graphics
} // namespace Orbiscan
