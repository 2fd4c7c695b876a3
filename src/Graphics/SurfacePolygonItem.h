#pragma once

#include <QGraphicsPolygonItem>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

namespace Orbiscan {
namespace Graphics {

/*
 * One filled polygon of a surface item. The framework's polygon item strokes the outline to find
 * its bounding rectangle whenever the polygon changes while the pen has a width; this one grows
 * the polygon's rectangle by the pen's reach instead, and strokes the outline only when a hit test
 * asks for the shape, kept until the polygon or the pen changes.
 */
class SurfacePolygonItem : public QGraphicsPolygonItem
{
public:
    explicit SurfacePolygonItem(const QPolygonF& polygon);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;

private:
    // Checked against the item's polygon and pen at every use: a copy shares the data of the
    // polygon it was taken from, so the check costs nothing while the polygon stays the same.
    mutable QPolygonF rectPolygon_;
    mutable QRectF polygonRect_;
    mutable bool rectValid_ = false;
    mutable QPolygonF shapePolygon_;
    mutable QPen shapePen_;
    mutable QPainterPath shape_;
    mutable bool shapeValid_ = false;
};

} // namespace Graphics
} // namespace Orbiscan
