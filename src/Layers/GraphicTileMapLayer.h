#pragma once

#include "Layers/GraphicLayer.h"

#include "Graphics/Tiles/TiledMap.h"

#include <QPointer>

namespace Orbiscan {
namespace Geometry {
class Projection;
}
namespace Layers {

//! A local tile pyramid or a web map service, shown as a tiled map item in the scene.
class GraphicTileMapLayer : public GraphicLayer
{
    Q_OBJECT

public:
    /*!
     * \throws InvalidTileMapException when neither a tile directory nor a web service is found
     * \throws MyException when the web service cannot be set up
     */
    GraphicTileMapLayer(const QString& name, const QString& pathOrUrl, Geometry::Projection* projection);
    ~GraphicTileMapLayer() override;

    QString getName() const override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    void setOpacity(double opacity) override;
    int getRenderModes() const override;
    //! Tile maps never paint in the background.
    void paintBackground(QPainter* painter, const QRectF& sceneRect, const QPointF& mapOriginOffset) override;
    void addToScene(QGraphicsScene* scene) override;

    Graphics::TiledMap* getTiledMap() const { return tiledMap_; }

private:
    QString name_;
    // Guarded: a scene destroyed before the layer deletes the map with its items.
    QPointer<Graphics::TiledMap> tiledMap_;
    bool visible_ = true;
    bool enabled_ = true;
};

} // namespace Layers
} // namespace Orbiscan
