/*
 * Draws a filled polygon in one colour, without an outline, into the off-screen buffers. The
 * rectangle is stored beside the polygon, so setPolygon() must be given one that encloses the new
 * shape.
 */
#include "Graphics/SensorTrace/PolygonItem.h"

#include "Graphics/SensorTrace/SensorTraceItemOffscreenDelegate.h"
#include "Graphics/StackingOrder.h"

#include <QPainter>

namespace Orbiscan {
namespace Graphics {

PolygonItem::PolygonItem(const QPolygonF& polygon, QGraphicsItem* parent)
    : OffscreenItem(parent)
    , polygon_(polygon)
    , rect_(polygon.boundingRect())
{
    setZValue(StackingOrder::tracesLinksAndTracks);
}

void PolygonItem::setPolygon(const QPolygonF& polygon, const QRectF& rect)
{
    // Announced before the members change, while the old rectangle can still be read for
    // repainting the area left behind.
    prepareGeometryChange();
    // The delegate's rectangle is the union of its footprints', so it changes with this one.
    if (auto* delegate = qobject_cast<SensorTraceItemOffscreenDelegate*>(parentObject()))
        delegate->prepareFootprintGeometryChange();
    polygon_ = polygon;
    rect_ = rect;
}

void PolygonItem::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void PolygonItem::paintOffscreen(QPainter* painter)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(color_, Qt::SolidPattern));
    painter->drawPolygon(polygon_, Qt::OddEvenFill);
}

} // namespace Graphics
} // namespace Orbiscan
