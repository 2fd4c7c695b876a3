/*
 * Keeps one child item per polyline and reuses the children when the polylines change. The label,
 * the hit shape and the bounding rectangle are then derived from the same list, so a change to one
 * has to go through setPolygons() or clear() to keep them in step.
 */
#include "Graphics/PathItem.h"

#include "Graphics/CurveItem.h"

#include <QGraphicsPathItem>

namespace Orbiscan {
namespace Graphics {

namespace {
QPainterPath openPath(const QPolygonF& polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    return path;
}
} // namespace

PathItem::PathItem(QGraphicsItem* parent)
    : ShapeItem(parent)
    , boundingRect_(0, 0, 0, 0)
{
}

PathItem::~PathItem() = default;

int PathItem::type() const
{
    return Type;
}

QRectF PathItem::boundingRect() const
{
    return boundingRect_;
}

QPainterPath PathItem::shape() const
{
    return shapePath_;
}

void PathItem::clear()
{
    for (QGraphicsPathItem* child : qAsConst(children_))
        destroyChild(child);
    children_.clear();
    rebuildShape({});
}

void PathItem::setPolygons(const QList<QPolygonF>& polygons)
{
    // With 3 children and 5 polygons, 3 are reshaped and 2 added; with 5 children and 3 polygons,
    // 2 are taken off the end.
    const int reused = qMin(children_.size(), polygons.size());
    for (int i = 0; i < reused; ++i)
        children_[i]->setPath(openPath(polygons[i]));
    while (children_.size() > polygons.size())
        removeChildShape(children_.takeLast());
    for (int i = reused; i < polygons.size(); ++i)
        addChildShape(polygons[i]);

    // Placed once the children are settled, as the first one may just have been added.
    placeLabel(polygons, children_.isEmpty() ? nullptr : children_.first());
    rebuildShape(polygons);
}

QList<QPolygonF> PathItem::getPolygons() const
{
    // A child with an empty or single-point path yields no polygon, so the result can be shorter
    // than the list last set.
    QList<QPolygonF> polygons;
    for (const QGraphicsPathItem* child : children_)
        polygons.append(child->path().toSubpathPolygons());
    return polygons;
}

void PathItem::setLineWidth(float width)
{
    prepareGeometryChange();
    pen_.setWidthF(width);
    // A cosmetic pen keeps its width in pixels at every zoom.
    pen_.setCosmetic(true);
    applyPen();
}

void PathItem::setFillOpacity(int /*percent*/)
{
}

void PathItem::setFillStyle(bool /*filled*/)
{
}

void PathItem::addChildShape(const QPolygonF& polygon)
{
    // Set after construction: the constructor drops a path of a single point. A curve item
    // answers its bounding rectangle without stroking the path at every change.
    auto* child = new CurveItem(this);
    child->setPath(openPath(polygon));
    child->setPen(pen_);
    children_.append(child);
}

void PathItem::removeChildShape(QGraphicsItem* child)
{
    destroyChild(child);
}

void PathItem::applyPen()
{
    for (QGraphicsPathItem* child : qAsConst(children_))
        child->setPen(pen_);
}

void PathItem::rebuildShape(const QList<QPolygonF>& polygons)
{
    prepareGeometryChange();
    shapePath_ = QPainterPath();
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        // There and back: the shape follows the line without enclosing the area beside it.
        shapePath_.moveTo(polygon.first());
        for (int i = 1; i < polygon.size(); ++i)
            shapePath_.lineTo(polygon[i]);
        // Points A, B, C are traced A-B-C by the loop above and C-B-A here.
        for (int i = polygon.size() - 2; i >= 0; --i)
            shapePath_.lineTo(polygon[i]);
    }
    boundingRect_ = boundsOf(polygons);
}

} // namespace Graphics
} // namespace Orbiscan
