#pragma once

#include "Layers/GraphicLayer.h"

#include <MyTime.h>

#include <QImage>
#include <QPixmap>
#include <QQuaternion>
#include <QTransform>

class QGraphicsPixmapItem;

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
 * item layer (a pixmap item at z 100 on which visibility, opacity and texture act).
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
    //! Draws the texture wrapped round at the column of the map's origin.
    void paintBackground(QPainter* painter, const QRectF& sceneRect, const QPointF& mapOriginOffset) override;
    void addToScene(QGraphicsScene* scene) override;

    const QPixmap& getTexture() const { return texture_; }
    QGraphicsPixmapItem* getPixmapItem() const { return pixmapItem_; }
    Carto::TextureStrategy* getStrategy() const { return strategy_; }
    bool isVisible() const { return visible_; }
    bool isEnabled() const { return enabled_; }
    double getOpacity() const { return opacity_; }
    //! How many times the turned-sphere background was reprojected (it is cached in between).
    int getReprojectionCount() const { return reprojectionCount_; }

    /*!
     * The texture as seen through a turned polar or azimuthal map: every pixel of an image of
     * deviceSize is unprojected with the current orientation (sceneToDevice maps scene to
     * image), projected again at the starting orientation and sampled from the texture.
     * Outside the map: transparent. Row bands run on the global worker pool unless
     * singleThreaded. Each call works on private copies of the projection.
     */
    static QImage reproject(const QImage& texture, const QString& projectionName, const QQuaternion& orientation,
                            const QRectF& sceneRect, const QTransform& sceneToDevice, const QSize& deviceSize,
                            bool singleThreaded = false);

protected slots:
    void slotUpdateTexture(MyTime updateTime);
    void slotOnTextureLoaded(QPixmap texture);

private:
    QString name_;
    bool visible_ = true;
    double opacity_ = 1.0;
    QPixmap texture_;
    QGraphicsPixmapItem* pixmapItem_ = nullptr;
    Carto::TextureStrategy* strategy_;
    bool enabled_ = true;

    // The texture for sampling off the GUI thread, and the last reprojection with what it was
    // made for: redone only when the orientation, the view transform or the viewport changes.
    QImage textureImage_;
    QImage reprojected_;
    QQuaternion reprojectedOrientation_;
    QTransform reprojectedTransform_;
    QSize reprojectedSize_;
    int reprojectionCount_ = 0;

    friend class LayerFactory;
};

} // namespace Layers
} // namespace Orbiscan
