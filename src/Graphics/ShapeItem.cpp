/*
 * Holds what the filled and line shapes share: the name label, the pen, the stored colours and the
 * highlight flag. A colour setter keeps the colour as given and passes it through shownColor on
 * its way to the label or pen, so a highlight change only replays the stored colours. Pen changes
 * end in applyPen, where the derived item hands the pen to its children.
 */
#include "Graphics/ShapeItem.h"

#include "Graphics/StackingOrder.h"

#include <QGraphicsScene>

#include <limits>

namespace Orbiscan {
namespace Graphics {

namespace {
const QChar nameSeparator = QLatin1Char('|');
}

ShapeItem::ShapeItem(QGraphicsItem* parent)
    : QGraphicsItemGroup(parent)
    , pen_(QBrush(Qt::magenta, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{
    // Parented directly rather than with addToGroup, so the label stays out of the rectangle the
    // group caches for its children.
    label_.setParentItem(this);
    label_.setZValue(StackingOrder::shapeLabel);
    label_.setFlag(QGraphicsItem::ItemIgnoresTransformations);
}

// The label is a member: it leaves the group before the group's children are deleted.
ShapeItem::~ShapeItem() = default;

void ShapeItem::setText(const QString& fullName)
{
    // "A|B" shows "B" and "A|" shows nothing. The split keeps empty parts, so last() has an
    // element even for an empty name.
    label_.setText(fullName.split(nameSeparator).last());
}

void ShapeItem::setTextColor(const QColor& color)
{
    textColor_ = color;
    label_.setColor(shownColor(color));
}

QColor ShapeItem::getTextColor() const
{
    return textColor_;
}

void ShapeItem::setTextPointSize(int pointSize)
{
    label_.setPointSize(pointSize);
}

void ShapeItem::setTextVisible(bool visible)
{
    label_.setVisible(visible);
}

void ShapeItem::setLineColor(const QColor& color)
{
    lineColor_ = color;
    pen_.setColor(shownColor(color));
    applyPen();
}

QColor ShapeItem::getLineColor() const
{
    return lineColor_;
}

void ShapeItem::setFillColor(const QColor& color)
{
    // Only stored here; a derived item that fills its shapes overrides this and recolours its
    // brush.
    fillColor_ = color;
}

QColor ShapeItem::getFillColor() const
{
    return fillColor_;
}

void ShapeItem::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    // Set before the replay below, because shownColor reads it. The setters are virtual, so
    // derived brushes follow too.
    highlighted_ = highlighted;
    // A colour never set has nothing to invert: the item keeps its default pen and brush.
    if (fillColor_.isValid())
        setFillColor(fillColor_);
    if (lineColor_.isValid())
        setLineColor(lineColor_);
    if (textColor_.isValid())
        setTextColor(textColor_);
}

bool ShapeItem::isHighlighted() const
{
    return highlighted_;
}

QString ShapeItem::getText() const
{
    return label_.getText();
}

void ShapeItem::setColor(const QColor& color)
{
    setTextColor(color.lighter(150));
    setLineColor(color);
    setFillColor(color);
}

void ShapeItem::setLineStyle(Qt::PenStyle style)
{
    lineStyle_ = style;
    // A hidden outline stays hidden: the style is just remembered until setOutlineVisible(true)
    // applies it.
    if (pen_.style() != Qt::NoPen)
        setPenStyle(style);
}

void ShapeItem::setOutlineVisible(bool visible)
{
    setPenStyle(visible ? lineStyle_ : Qt::NoPen);
}

void ShapeItem::setPenStyle(Qt::PenStyle style)
{
    pen_.setStyle(style);
    applyPen();
}

QColor ShapeItem::shownColor(const QColor& color) const
{
    if (!highlighted_ || !color.isValid())
        return color;
    // Opaque red (255, 0, 0) shows as cyan (0, 255, 255).
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue(), color.alpha());
}

void ShapeItem::destroyChild(QGraphicsItem* child)
{
    // Leaving the group only moves the child to the group's parent, so it is still in the scene
    // and has to be removed there as well.
    removeFromGroup(child);
    if (QGraphicsScene* s = child->scene())
        s->removeItem(child);
    delete child;
}

void ShapeItem::placeLabel(const QList<QPolygonF>& polygons, const QGraphicsItem* firstChild)
{
    if (polygons.isEmpty() || !firstChild) {
        label_.hide();
        return;
    }
    label_.setPos(firstChild->mapRectToParent(firstChild->boundingRect()).center());
}

QRectF ShapeItem::boundsOf(const QList<QPolygonF>& polygons)
{
    // Limits start inside out, so the first point replaces all four; (2, 5) and (-1, 7) give left
    // -1, top 5, width 3, height 2.
    qreal left = std::numeric_limits<qreal>::max();
    qreal top = left;
    qreal right = std::numeric_limits<qreal>::lowest();
    qreal bottom = right;
    bool any = false;
    for (const QPolygonF& polygon : polygons) {
        for (const QPointF& p : polygon) {
            left = qMin(left, p.x());
            right = qMax(right, p.x());
            top = qMin(top, p.y());
            bottom = qMax(bottom, p.y());
            any = true;
        }
    }
    // Tests for points, not polygons: a list of empty polygons would otherwise return the
    // inside-out limits.
    if (!any)
        return QRectF(0, 0, 0, 0);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace Graphics
} // namespace Orbiscan
