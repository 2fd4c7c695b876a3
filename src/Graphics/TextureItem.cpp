/*
 * Draws a pixmap over the whole scene rectangle, wherever the item itself stands, by handing the
 * texture painter a painter in scene units and the offset of the map's origin.
 */
#include "Graphics/TextureItem.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"

#include <QGraphicsScene>
#include <QPainter>

namespace Orbiscan {
namespace Graphics {

TextureItem::TextureItem(QGraphicsItem* parent)
    : QGraphicsPixmapItem(parent)
{
}

TextureItem::~TextureItem() = default;

void TextureItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const Geometry::Projection* projection = Geometry::currentProjection;
    if (pixmap().isNull() || !scene())
        return;
    const QRectF sceneRect = scene()->sceneRect();
    // The hint and the world transform are both replaced until the restore. Undoing the item's
    // scene transform leaves the view's: an item at x 10 under a scale of 2 draws with the scale
    // alone.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, transformationMode() == Qt::SmoothTransformation);
    // The painter draws in scene units, as it does for the scene's background.
    painter->setWorldTransform(sceneTransform().inverted() * painter->worldTransform());
    const QPointF offset = projection ? TexturePainter::mapOriginOffset(*projection, sceneRect) : QPointF();
    texturePainter_.paint(painter, pixmap(), sceneRect, offset);
    painter->restore();
}

} // namespace Graphics
} // namespace Orbiscan
