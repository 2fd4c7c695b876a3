#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

class QGraphicsScene;
class QPainter;

namespace Orbiscan {
namespace Layers {

/*!
 * A body's background imagery or the view grid, shown on the map under every item.
 *
 * A layer either paints itself into the scene's background or puts items into the scene; the
 * world scene chooses which from getRenderModes() when the layer is added. Each concrete layer
 * keeps its name, a visible flag and an enabled flag, and shows what it draws only while both
 * are true. Once added to the world scene the layer belongs to the scene's layer stack.
 */
class GraphicLayer : public QObject
{
    Q_OBJECT

public:
    //! Bits of getRenderModes().
    enum RenderMode {
        BackgroundRenderMode = 1, //!< can paint itself into the scene's background
        ItemRenderMode = 2        //!< can be added to the scene as items
    };

    GraphicLayer() = default;
    ~GraphicLayer() override;

    //! The layer's name, unique within a layer stack.
    virtual QString getName() const = 0;
    //! Stores the visible flag and shows what the layer draws while visible and enabled.
    virtual void setVisible(bool visible) = 0;
    //! Stores the enabled flag, then applies the stored visible flag again.
    virtual void setEnabled(bool enabled) = 0;
    //! Opacity of what the layer shows, 0 to 1.
    virtual void setOpacity(double opacity) = 0;
    //! A set of RenderMode bits.
    virtual int getRenderModes() const = 0;
    /*!
     * Paints the layer into the scene background. sceneRect is the scene rectangle and
     * mapOriginOffset the scene offset of the map's origin under the current projection
     * centre. Layers that cannot paint in the background do nothing.
     */
    virtual void paintBackground(QPainter* painter, const QRectF& sceneRect, const QPointF& mapOriginOffset) = 0;
    //! Adds the layer's items to the scene.
    virtual void addToScene(QGraphicsScene* scene) = 0;

signals:
    //! What the layer paints in the background changed; the background must be repainted.
    void sigLayerChanged(const QString& layerName);
    //! Declared for layers that ask to be taken off the stack; none does yet.
    void sigRemoveLayer(const QString& layerName);
};

} // namespace Layers
} // namespace Orbiscan
