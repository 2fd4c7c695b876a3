/*
 * Shows a tiled map as a single scene item. The constructor either yields a layer with a valid map
 * or throws, and visibility and opacity then act directly on that item. Nothing is painted in the
 * background.
 */
#include "Layers/GraphicTileMapLayer.h"

#include "Graphics/Tiles/TiledMap.h"
#include "Layers/InvalidTileMapException.h"

#include <QCoreApplication>
#include <QGraphicsScene>

namespace Orbiscan {
namespace Layers {

GraphicTileMapLayer::GraphicTileMapLayer(const QString& name, const QString& pathOrUrl,
                                         Geometry::Projection* projection)
    : name_(name)
{
    tiledMap_ = new Graphics::TiledMap(pathOrUrl, projection);
    if (!tiledMap_->isValid()) {
        // A constructor that throws never gets its destructor run, so the map has to be deleted
        // here or it would leak.
        delete tiledMap_;
        tiledMap_ = nullptr;
        throw InvalidTileMapException(
            QCoreApplication::translate("QObject", "A Tiled Map could not be created for Layer \"%1\"").arg(name));
    }
}

GraphicTileMapLayer::~GraphicTileMapLayer()
{
    delete tiledMap_;
}

QString GraphicTileMapLayer::getName() const
{
    return name_;
}

void GraphicTileMapLayer::setVisible(bool visible)
{
    visible_ = visible;
    if (tiledMap_)
        tiledMap_->setVisible(visible_ && enabled_);
}

void GraphicTileMapLayer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    // Applies the stored visible flag again: a layer hidden by setVisible(false) stays hidden when
    // it is enabled.
    setVisible(visible_);
}

void GraphicTileMapLayer::setOpacity(double opacity)
{
    if (tiledMap_)
        tiledMap_->setOpacity(opacity);
}

int GraphicTileMapLayer::getRenderModes() const
{
    // Without the background bit, the world scene always calls addToScene() for this layer.
    return ItemRenderMode;
}

void GraphicTileMapLayer::paintBackground(QPainter*, const QRectF&, const QPointF&)
{
}

void GraphicTileMapLayer::addToScene(QGraphicsScene* scene)
{
    if (tiledMap_)
        scene->addItem(tiledMap_);
}

} // namespace Layers
} // namespace Orbiscan
