/*
 * Gathers footprints into time sections and drops closed ones that have aged out. A valid
 * footprint first carries out any cut left by a missing one, then starts the section if it is
 * unstarted, then may open another through needsNewSection, and is finally added to the current
 * swath. Closing and clearing both put a fresh section in place, so the other methods can use
 * current_ without a null test.
 */
#include "Graphics/SensorTrace/SensorTraceSectionDelegate.h"

#include "Graphics/SensorTrace/PolygonItem.h"
#include "Graphics/SensorTrace/SensorTracePolygonDelegate.h"
#include "Graphics/SensorTrace/SwathBuilder.h"

#include <QPainter>

namespace Orbiscan {
namespace Graphics {

namespace {

SensorTracePolygonDelegate* newSection(const QLineF& edge)
{
    auto* section = new SensorTracePolygonDelegate(edge);
    // The invalid start time marks a section that has no footprint yet; addFootprint tests for it.
    section->setStartTime(MyTime::_invalid__);
    return section;
}

} // namespace

SensorTraceSectionDelegate::SensorTraceSectionDelegate(QGraphicsItem* trace, int opacityPercent,
                                                       const MyDuration& traceDuration)
    : SensorTracePaintingDelegate(trace, opacityPercent)
    , current_(newSection(QLineF()))
    , traceDuration_(traceDuration)
    , maximumSpan_(MyDuration::_infinity__)
{
}

SensorTraceSectionDelegate::~SensorTraceSectionDelegate()
{
    qDeleteAll(closed_);
    delete current_;
}

bool SensorTraceSectionDelegate::addFootprint(PolygonItem* item, const MyTime& time, const QVector2D& direction)
{
    const QPolygonF polygon = item->getPolygon();
    const QColor colour = item->getColor();
    if (polygon.isEmpty() || colour == QColor(QColor::Invalid)) {
        // The cut waits for the next valid footprint, so several missing ones in a row cause a
        // single cut.
        pendingCut_ = true;
        return true;
    }
    // The scene must learn of the change before sections grow or expire, while the old rectangle
    // still holds.
    prepareGeometryChange();
    if (pendingCut_) {
        pendingCut_ = false;
        closeSection(time, false);
    }
    // Must precede needsNewSection, which may compare against the section's colour and start time.
    if (!current_->getStartTime().isValid()) {
        current_->setColor(colour);
        current_->setStartTime(time);
    }
    if (needsNewSection(colour, time)) {
        closeSection(time, true);
        current_->setColor(colour);
        current_->setStartTime(time);
    }
    current_->addFootprint(polygon, time, direction);
    // Sections are appended as they close, so the oldest is first. With a duration of 90 minutes,
    // one closed at minute 10 survives a footprint at minute 100 and goes with the next later one.
    while (!closed_.isEmpty() && MyDuration(closed_.first()->getEndTime(), time) > traceDuration_)
        delete closed_.takeFirst();
    return true;
}

void SensorTraceSectionDelegate::closeSection(const MyTime& time, bool continueEdge)
{
    current_->setEndTime(time);
    closed_.append(current_);
    // The last edge is read while current_ still points to the section just closed.
    current_ = newSection(continueEdge ? current_->getCurrentBuilder()->lastEdge() : QLineF());
}

void SensorTraceSectionDelegate::slotClearTrace()
{
    prepareGeometryChange();
    qDeleteAll(closed_);
    closed_.clear();
    delete current_;
    current_ = newSection(QLineF());
}

QRectF SensorTraceSectionDelegate::boundingRect() const
{
    QRectF r;
    for (const SensorTracePolygonDelegate* section : closed_)
        r |= section->boundingRect();
    return r | current_->boundingRect();
}

void SensorTraceSectionDelegate::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    painter->setOpacity(opacity_ / 100.0);
    for (SensorTracePolygonDelegate* section : closed_)
        section->paint(painter, option, widget);
    current_->paint(painter, option, widget);
    painter->restore();
}

} // namespace Graphics
} // namespace Orbiscan
