/*
 * Answers a polygon item's bounding rectangle and shape from two mutable caches, refreshed on
 * demand inside the const calls. Each cache has its own key, so a new pen outdates the shape but
 * not the polygon's rectangle.
 */
#include "Graphics/SurfacePolygonItem.h"

#include "Graphics/CurveItem.h"

namespace Orbiscan {
namespace Graphics {

SurfacePolygonItem::SurfacePolygonItem(const QPolygonF& polygon)
    : QGraphicsPolygonItem(polygon)
{
}

QRectF SurfacePolygonItem::boundingRect() const
{
    const QPolygonF current = polygon();
    if (!rectValid_ || !(rectPolygon_ == current)) {
        rectPolygon_ = current;
        polygonRect_ = current.boundingRect();
        rectValid_ = true;
    }
    // A hairline adds nothing, as for the framework's polygon item.
    const QPen& p = pen();
    if (p.style() == Qt::NoPen || p.widthF() <= 0)
        return polygonRect_;
    // The reach is added outside the cache, so a pen change shows at once: a 10 by 10 rectangle
    // with reach 2 comes back 14 by 14.
    const qreal reach = CurveItem::penReach(*this, p);
    return polygonRect_.adjusted(-reach, -reach, reach, reach);
}

QPainterPath SurfacePolygonItem::shape() const
{
    const QPolygonF current = polygon();
    const QPen currentPen = pen();
    if (!shapeValid_ || !(shapePolygon_ == current) || !(shapePen_ == currentPen)) {
        shape_ = QGraphicsPolygonItem::shape();
        shapePolygon_ = current;
        shapePen_ = currentPen;
        shapeValid_ = true;
    }
    return shape_;
}

} // namespace Graphics
} // namespace Orbiscan
