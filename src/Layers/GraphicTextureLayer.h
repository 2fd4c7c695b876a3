#pragma once

#include "Graphics/TextureItem.h"
#include "Graphics/TexturePainter.h"
#include "Layers/GraphicLayer.h"

#include <MyTime.h>

#include <QPixmap>

namespace Orbiscan {
namespace Carto {
class TextureStrategy;
}
namespace Layers {

class LayerFactory;

/*!
 * A picture over the whole map, chosen by its texture strategy (built-in, file or timed).
 *
 * The scene chooses once, when the layer is added, between two states: a background layer
 * (no item; it paints in the scene background and reports changes with sigLayerChanged) or an
 * item layer (a pixmap item at z 100 on which visibility, opacity and texture act). Either way
 * the texture is drawn as the map stands: shifted with a cylindrical map's centre, reprojected
 * on a turned polar or azimuthal map.
 */
class GraphicTextureLayer : public GraphicLayer
{
    Q_OBJECT

public:
    //! Takes over the strategy.
    GraphicTextureLayer(const QString& name, Carto::TextureStrategy* strategy);
    ~GraphicTextureLayer() override;

    QString getName() const override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    void setOpacity(double opacity) override;
    int getRenderModes() const override;
    //! Draws the texture wrapped round at the column of the map's origin, or reprojected.
    void paintBackground(QPainter* painter, const QRectF& sceneRect, const QPointF& mapOriginOffset) override;
    void addToScene(QGraphicsScene* scene) override;

    const QPixmap& getTexture() const { return texture_; }
    QGraphicsPixmapItem* getPixmapItem() const { return pixmapItem_; }
    Carto::TextureStrategy* getStrategy() const { return strategy_; }
    bool isVisible() const { return visible_; }
    bool isEnabled() const { return enabled_; }
    double getOpacity() const { return opacity_; }
    //! How many times the turned-sphere picture was reprojected (it is cached in between).
    int getReprojectionCount() const;

protected slots:
    void slotUpdateTexture(MyTime updateTime);
    void slotOnTextureLoaded(QPixmap texture);

private:
    QString name_;
    bool visible_ = true;
    double opacity_ = 1.0;
    QPixmap texture_;
    Graphics::TextureItem* pixmapItem_ = nullptr;
    Carto::TextureStrategy* strategy_;
    bool enabled_ = true;

    // The background's drawing, with its cached reprojection; the item has its own.
    Graphics::TexturePainter texturePainter_;

    friend class LayerFactory;
};

} // namespace Layers
} // namespace Orbiscan
