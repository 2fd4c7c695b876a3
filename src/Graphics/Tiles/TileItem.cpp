#include "Graphics/Tiles/TileItem.h"

#include <QGraphicsScene>
#include <QPainter>
#include <cmath>

namespace Orbiscan {
namespace Graphics {

namespace {
const double wrapEpsilon = 1e-12;
}

TileItem::TileItem(QGraphicsItem* parent)
    : QGraphicsPixmapItem(parent)
{
    setFlag(ItemSendsScenePositionChanges);
    setTransformationMode(Qt::SmoothTransformation);
}

TileItem::~TileItem() = default;

double TileItem::sceneWidth() const
{
    return scene() ? scene()->sceneRect().width() : 0.0;
}

void TileItem::updateWrapOffset()
{
    const double w = pixmap().width();
    const double p0 = mapFromScene(QPointF(0.0, 0.0)).x();
    const double p1 = mapFromScene(QPointF(sceneWidth(), 0.0)).x();
    // The part past the right edge is all of the pixmap beyond p1: taking one pixel less would
    // draw the wrapped piece a pixel off and leave a one-pixel gap at the seam.
    if (!scene())
        wrapOffset_ = 0.0;
    else if (p1 > 0.0 && w > p1)
        wrapOffset_ = w - p1;
    else if (p0 > 0.0)
        wrapOffset_ = -p0;
    else
        wrapOffset_ = 0.0;
}

QRectF TileItem::boundingRect() const
{
    if (std::abs(wrapOffset_) <= wrapEpsilon || !scene())
        return QGraphicsPixmapItem::boundingRect();
    const QRectF r = mapRectFromScene(scene()->sceneRect());
    // Item coordinates are pixels: the rectangle starts at the item's own top, y 0.
    return QRectF(r.x(), 0.0, r.width(), pixmap().height());
}

void TileItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    updateWrapOffset();
    if (transformationMode() == Qt::SmoothTransformation)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double o = wrapOffset_;
    if (std::abs(o) <= wrapEpsilon) {
        QGraphicsPixmapItem::paint(painter, option, widget);
        return;
    }
    const QPixmap& pm = pixmap();
    const double w = pm.width();
    const double h = pm.height();
    const double p0 = mapFromScene(QPointF(0.0, 0.0)).x();
    const double p1 = mapFromScene(QPointF(sceneWidth(), 0.0)).x();
    if (o > 0.0) {
        // The inside piece stays where it is; the part past the right edge goes to the left edge.
        painter->drawPixmap(QRectF(0.0, 0.0, w - o, h), pm, QRectF(0.0, 0.0, w - o, h));
        painter->drawPixmap(QRectF(p0, 0.0, o, h), pm, QRectF(w - o, 0.0, o, h));
    } else {
        // The part before the left edge ends at the right edge; the rest stays where it is.
        painter->drawPixmap(QRectF(p1 + o, 0.0, -o, h), pm, QRectF(0.0, 0.0, -o, h));
        painter->drawPixmap(QRectF(p0, 0.0, w + o, h), pm, QRectF(-o, 0.0, w + o, h));
    }
}

} // namespace Graphics
} // namespace Orbiscan
