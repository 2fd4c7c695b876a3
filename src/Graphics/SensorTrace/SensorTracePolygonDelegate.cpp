/*
 * Grows one swath from successive footprints and paints its ribbons in one colour. Once the
 * current builder has split at the seam, the next footprint makes its continuation current; the
 * old builder is then kept as finished, or stays linked to the new one if the two alternate.
 */
#include "Graphics/SensorTrace/SensorTracePolygonDelegate.h"

#include "Graphics/SensorTrace/SwathBuilder.h"

#include <QPainter>

namespace Orbiscan {
namespace Graphics {

SensorTracePolygonDelegate::SensorTracePolygonDelegate(const QLineF& startEdge)
    : current_(new SwathBuilder(startEdge))
{
}

SensorTracePolygonDelegate::~SensorTracePolygonDelegate()
{
    qDeleteAll(finished_);
    // Also deletes the continuation, which first loses any link back to this builder, so an
    // alternating pair is freed only once.
    delete current_;
}

void SensorTracePolygonDelegate::addFootprint(const QPolygonF& footprint, const MyTime&, const QVector2D& direction)
{
    if (current_->isSplit()) {
        // Taking the continuation also releases it, so deleting the old builder later does not
        // delete the new one.
        SwathBuilder* next = current_->takeContinuation();
        if (next->continuation() == current_) {
            // The two take turns along the seam: this one stays reachable from the next.
            current_->setSplit(false);
        } else {
            finished_.append(current_);
        }
        current_ = next;
    }
    current_->addFootprint(footprint, direction);
}

QRectF SensorTracePolygonDelegate::boundingRect() const
{
    QRectF r;
    for (const SwathBuilder* b : finished_)
        r |= b->polygon().boundingRect();
    r |= current_->polygon().boundingRect();
    // A split is acted on only at the next footprint; until then the continuation can be reached
    // only through the current builder.
    if (current_->continuation())
        r |= current_->continuation()->polygon().boundingRect();
    return r;
}

void SensorTracePolygonDelegate::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(color_, Qt::SolidPattern));
    for (const SwathBuilder* b : finished_)
        painter->drawPolygon(b->polygon(), Qt::OddEvenFill);
    painter->drawPolygon(current_->polygon(), Qt::OddEvenFill);
    if (current_->continuation())
        painter->drawPolygon(current_->continuation()->polygon(), Qt::OddEvenFill);
    painter->restore();
}

} // namespace Graphics
} // namespace Orbiscan
