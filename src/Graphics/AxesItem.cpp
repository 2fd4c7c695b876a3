/*
 * Shows three axis ends as coloured crosses with labels, all children of one item without contents
 * of its own. The owner passes the ends in scene coordinates to updatePositions, which puts each
 * cross and its label on the same point. Until that first call they all sit at this item's origin.
 */
#include "Graphics/AxesItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

namespace Orbiscan {
namespace Graphics {

namespace {
constexpr qreal crossHalfSize = 7;
// A percentage for QColor::lighter, which multiplies the HSV value by 1.5. Pure red is already at
// full value, so the excess comes off its saturation and gives a paler red.
const int labelLightness = 150;
} // namespace

AxesItem::AxeItem::AxeItem(const QColor& color, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , color_(color)
{
    // Only the drawing ignores the zoom; the position still follows the parent and the view.
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
}

QColor AxesItem::AxeItem::getColor() const
{
    return color_;
}

QRectF AxesItem::AxeItem::boundingRect() const
{
    return QRectF(-crossHalfSize, -crossHalfSize, 2 * crossHalfSize, 2 * crossHalfSize);
}

void AxesItem::AxeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(color_);
    painter->drawLine(QPointF(-crossHalfSize, 0), QPointF(crossHalfSize, 0));
    painter->drawLine(QPointF(0, -crossHalfSize), QPointF(0, crossHalfSize));
}

AxesItem::AxesItem(const QString& xLabel, const QString& yLabel, const QString& zLabel, int pointSize, int margin,
                   QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , xAxe_(Qt::red, this)
    , yAxe_(Qt::green, this)
    , zAxe_(Qt::blue, this)
    , xLabel_(xLabel, QColor(Qt::red).lighter(labelLightness), pointSize, margin, this)
    , yLabel_(yLabel, QColor(Qt::green).lighter(labelLightness), pointSize, margin, this)
    , zLabel_(zLabel, QColor(Qt::blue).lighter(labelLightness), pointSize, margin, this)
{
    setFlag(QGraphicsItem::ItemHasNoContents);
}

// The crosses and labels are members: they leave this item before its base deletes children.
AxesItem::~AxesItem() = default;

void AxesItem::setLabelsVisible(bool visible)
{
    xLabel_.setVisible(visible);
    yLabel_.setVisible(visible);
    zLabel_.setVisible(visible);
}

QPointF AxesItem::pickToleranceOf(const QGraphicsView* view)
{
    // At a zoom of 2 a pixel spans 0.5 scene units, which gives 0.125. The view must not be null.
    const qreal quarterPixel = view->mapToScene(QRect(0, 0, 1, 1)).boundingRect().width() * 0.25;
    return QPointF(quarterPixel, quarterPixel);
}

void AxesItem::updatePositions(const Geometry::SceneCoord& xEnd, const Geometry::SceneCoord& yEnd,
                               const Geometry::SceneCoord& zEnd)
{
    // Without a view there is no pixel to be a quarter of: the ends are taken as they are.
    QPointF offset(0, 0);
    // With several views, the first one's zoom sets the offset for all.
    if (QGraphicsScene* s = scene(); s && !s->views().isEmpty())
        offset = pickToleranceOf(s->views().first());

    // The offset is in scene units, so it is added before mapping to the parent coordinates that
    // setPos takes.
    const QPointF x = mapFromScene(xEnd + offset);
    const QPointF y = mapFromScene(yEnd + offset);
    const QPointF z = mapFromScene(zEnd + offset);
    xAxe_.setPos(x);
    yAxe_.setPos(y);
    zAxe_.setPos(z);
    xLabel_.setPos(x);
    yLabel_.setPos(y);
    zLabel_.setPos(z);
}

QRectF AxesItem::boundingRect() const
{
    return childrenBoundingRect();
}

// Must be defined, as QGraphicsItem declares it pure virtual, though ItemHasNoContents makes the
// scene skip it.
void AxesItem::paint(QPainter* /*painter*/, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
}

} // namespace Graphics
} // namespace Orbiscan
