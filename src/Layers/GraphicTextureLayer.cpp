/*
 * Shows one texture over the whole map, either painted into the background or through a scene
 * item. An update goes to the strategy, whose sigTextureLoaded brings the picture back to
 * slotOnTextureLoaded(). From then on pixmapItem_ decides the path: while it is null, changes are
 * announced with sigLayerChanged so that the background is repainted; once addToScene() has made
 * it, they go straight to the item.
 */
#include "Layers/GraphicTextureLayer.h"

#include "Layers/TextureStrategy.h"

#include <QGraphicsScene>
#include <QPainter>

namespace Orbiscan {
namespace Layers {

GraphicTextureLayer::GraphicTextureLayer(const QString& name, Carto::TextureStrategy* strategy)
    : name_(name)
    , strategy_(strategy)
{
    connect(strategy_, SIGNAL(sigTextureLoaded(QPixmap)), this, SLOT(slotOnTextureLoaded(QPixmap)));
}

GraphicTextureLayer::~GraphicTextureLayer()
{
    delete strategy_;
}

QString GraphicTextureLayer::getName() const
{
    return name_;
}

void GraphicTextureLayer::setVisible(bool visible)
{
    visible_ = visible;
    if (pixmapItem_)
        pixmapItem_->setVisible(visible_ && enabled_);
    else
        emit sigLayerChanged(getName());
}

void GraphicTextureLayer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    setVisible(visible_);
}

void GraphicTextureLayer::setOpacity(double opacity)
{
    opacity_ = opacity;
    if (pixmapItem_)
        pixmapItem_->setOpacity(opacity_);
    else
        emit sigLayerChanged(getName());
}

int GraphicTextureLayer::getRenderModes() const
{
    // Both bits give 3, which leaves the choice to the world scene: background until a first item
    // layer exists, items after that.
    return BackgroundRenderMode | ItemRenderMode;
}

void GraphicTextureLayer::paintBackground(QPainter* painter, const QRectF& sceneRect, const QPointF& mapOriginOffset)
{
    if (texture_.isNull() || !visible_ || !enabled_ || sceneRect.width() <= 0.0)
        return;
    // The scene paints its background layers in turn with the same painter, so this layer's
    // opacity must not carry over to the next.
    painter->save();
    painter->setOpacity(opacity_);
    texturePainter_.paint(painter, texture_, sceneRect, mapOriginOffset);
    painter->restore();
}

int GraphicTextureLayer::getReprojectionCount() const
{
    // The background painter and the item keep separate counts, so the total covers both paths.
    return texturePainter_.getReprojectionCount() + (pixmapItem_ ? pixmapItem_->getReprojectionCount() : 0);
}

void GraphicTextureLayer::addToScene(QGraphicsScene* scene)
{
    // The item draws the texture as the map stands at each paint, like the background does.
    pixmapItem_ = new Graphics::TextureItem();
    pixmapItem_->setTransformationMode(Qt::SmoothTransformation);
    pixmapItem_->setZValue(100.0);
    // Shown at once even when the body hid the layer before adding it, but a layer disabled
    // (made for another projection) stays out of sight.
    pixmapItem_->setVisible(enabled_);
    pixmapItem_->setPos(0.0, 0.0);
    scene->addItem(pixmapItem_);
}

void GraphicTextureLayer::slotUpdateTexture(MyTime updateTime)
{
    strategy_->slotUpdateTexture(updateTime);
}

void GraphicTextureLayer::slotOnTextureLoaded(QPixmap texture)
{
    // An empty picture leaves the last good texture in place; it also keeps zero sizes out of the
    // divisions below.
    if (texture.isNull())
        return;
    texture_ = texture;
    if (pixmapItem_) {
        pixmapItem_->setPixmap(texture_);
        const QRectF rect = pixmapItem_->scene() ? pixmapItem_->scene()->sceneRect() : QRectF();
        // Stretches the picture to the scene rectangle, each axis on its own: a 4000 x 1000
        // texture in a 2000 x 1000 scene is scaled by 0.5 across and 1.0 down.
        pixmapItem_->setTransform(
            QTransform::fromScale(rect.width() / texture_.width(), rect.height() / texture_.height()));
    } else {
        emit sigLayerChanged(getName());
    }
}

} // namespace Layers
} // namespace Orbiscan
