/*
 * Keeps a list of polygon children in step with the polygons it is given, along with a path and
 * rectangle built from the same polygons for hit tests and bounds. The item owns the master pen
 * and brush; each setter changes the master and then copies it to every child.
 */
#include "Graphics/SurfaceItem.h"

#include "Graphics/SurfacePolygonItem.h"

#include <QGraphicsPolygonItem>

namespace Orbiscan {
namespace Graphics {

SurfaceItem::SurfaceItem(QGraphicsItem* parent)
    : ShapeItem(parent)
    , brush_(Qt::cyan, Qt::SolidPattern)
    , boundingRect_(0, 0, 0, 0)
{
}

SurfaceItem::~SurfaceItem() = default;

int SurfaceItem::type() const
{
    return Type;
}

QRectF SurfaceItem::boundingRect() const
{
    return boundingRect_;
}

QPainterPath SurfaceItem::shape() const
{
    return shapePath_;
}

void SurfaceItem::clear()
{
    for (QGraphicsPolygonItem* child : qAsConst(children_))
        destroyChild(child);
    children_.clear();
    // No children, nothing to hit: the shape goes with them.
    prepareGeometryChange();
    shapePath_ = QPainterPath();
    boundingRect_ = QRectF(0, 0, 0, 0);
}

void SurfaceItem::setPolygons(const QList<QPolygonF>& polygons)
{
    // Children and polygons pair up by index, which lets getPolygons return them in the given
    // order. With 3 children and 5 polygons, 3 are refilled and 2 added; with 5 and 2, the last 3
    // are deleted.
    const int reused = qMin(children_.size(), polygons.size());
    for (int i = 0; i < reused; ++i)
        children_[i]->setPolygon(polygons[i]);
    while (children_.size() > polygons.size())
        removeChildShape(children_.takeLast());
    for (int i = reused; i < polygons.size(); ++i)
        addChildShape(polygons[i]);

    // Comes after the children are updated, since the label is centred on the first child's new
    // rectangle.
    placeLabel(polygons, children_.isEmpty() ? nullptr : children_.first());

    // Must precede the change of boundingRect_, so that the scene can still find the item by its
    // old area.
    prepareGeometryChange();
    shapePath_ = QPainterPath();
    for (const QPolygonF& polygon : polygons)
        shapePath_.addPolygon(polygon);
    boundingRect_ = boundsOf(polygons);
}

QList<QPolygonF> SurfaceItem::getPolygons() const
{
    QList<QPolygonF> polygons;
    polygons.reserve(children_.size());
    for (const QGraphicsPolygonItem* child : children_)
        polygons.append(child->polygon());
    return polygons;
}

void SurfaceItem::setLineWidth(float width)
{
    pen_.setWidthF(width);
    // A cosmetic pen keeps its width in pixels at any zoom.
    pen_.setCosmetic(true);
    applyPen();
}

void SurfaceItem::setFillColor(const QColor& color)
{
    ShapeItem::setFillColor(color);
    QColor shown = shownColor(color);
    // Opacity belongs to setFillOpacity: the alpha of the colour passed in is dropped, so
    // recolouring or highlighting leaves the transparency alone.
    shown.setAlpha(brush_.color().alpha());
    brush_.setColor(shown);
    applyBrush();
}

void SurfaceItem::setFillOpacity(int percent)
{
    // Compared unsigned, so a negative percentage is as out of range as one above 100.
    if (static_cast<unsigned int>(percent) > 100u)
        percent = 100;
    // Only the brush's alpha changes, not the stored fill colour: 25 gives 0.25, while -5 has
    // become 100 and gives an opaque fill.
    QColor color = brush_.color();
    color.setAlphaF(percent / 100.0);
    brush_.setColor(color);
    applyBrush();
}

void SurfaceItem::setFillStyle(bool filled)
{
    // The brush keeps its colour and alpha without a pattern, so filling again restores them.
    brush_.setStyle(filled ? Qt::SolidPattern : Qt::NoBrush);
    applyBrush();
}

void SurfaceItem::addChildShape(const QPolygonF& polygon)
{
    // A surface polygon answers its bounding rectangle without stroking the outline.
    auto* child = new SurfacePolygonItem(polygon);
    // applyPen and applyBrush reach only children already in the list, so a new one takes the
    // current pen and brush here.
    child->setPen(pen_);
    child->setBrush(brush_);
    children_.append(child);
    addToGroup(child);
}

void SurfaceItem::removeChildShape(QGraphicsItem* child)
{
    destroyChild(child);
}

void SurfaceItem::applyPen()
{
    for (QGraphicsPolygonItem* child : qAsConst(children_))
        child->setPen(pen_);
}

void SurfaceItem::applyBrush()
{
    for (QGraphicsPolygonItem* child : qAsConst(children_))
        child->setBrush(brush_);
}

} // namespace Graphics
} // namespace Orbiscan
