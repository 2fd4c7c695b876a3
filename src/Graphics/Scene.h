#pragma once

#include "Geometry/GeoCoord.h"
#include "Geometry/SceneCoord.h"

#include <QGraphicsScene>
#include <QSet>
#include <QString>

class QGraphicsItem;

namespace Orbiscan {
namespace App {
// The shell's map view, a QGraphicsView. Only declared here: this folder must not see the
// shell, and the scene hands the view out without looking into it.
class WorldView;
} // namespace App
namespace Layers {
class GraphicLayer;
}
namespace Graphics {

class CurveItemGroup;
class IconItem;

/*!
 * The graphics scene of the map, as the mission model, the layers and the shell reach it.
 * Abstract and without data; Graphics::WorldScene is the implementation.
 */
class Scene : public QGraphicsScene
{
    Q_OBJECT

public:
    Scene();
    ~Scene() override;

    /*!
     * The map view that shows the scene: its first view.
     * \throws MyException "WorldView is not defined in getWorldView" when no view shows it
     */
    virtual App::WorldView* getWorldView() = 0;
    //! The item the view keeps centred; null when none (or when it has gone).
    virtual QGraphicsItem* getSelectedItem() = 0;
    //! Makes the item the one the view keeps centred; null clears it.
    virtual void setSelectedItem(QGraphicsItem* item) = 0;
    virtual Geometry::GeoCoord unproject(const Geometry::SceneCoord& point) = 0;
    //! Adds a layer to the scene's layer stack; the scene owns the layer from then on.
    virtual void addLayer(Layers::GraphicLayer* layer) = 0;
    //! The item holds the mouse for a drag: the view does not pan meanwhile.
    virtual void addDraggedItem(QGraphicsItem* item) = 0;
    virtual void removeDraggedItem(QGraphicsItem* item) = 0;
    //! True while some item holds the mouse.
    virtual bool hasDraggedItems() = 0;
    virtual QSet<QGraphicsItem*>& getDraggedItems() = 0;
    /*!
     * Adds a track's curve group. The world scene draws the curves of every track added so in
     * one item at the tracks' stacking value, rasterised in parallel; this default adds the
     * group as an item of its own, whose curves paint themselves.
     */
    virtual void addTrackCurves(CurveItemGroup* group);
    /*!
     * Adds a satellite's icon. The world scene draws the icons added so in one item at the
     * satellites' stacking value, rasterised in parallel; this default adds the icon as an item
     * of its own, which paints itself.
     */
    virtual void addSatelliteIcon(IconItem* icon);

signals:
    //! What is painted in the scene background has changed.
    void sigBackgroundUpdated();

protected slots:
    virtual void slotOnProjectionChanged() = 0;
    virtual void slotChangeLayerVisibility(const QString& layerName, bool visible) = 0;
    virtual void slotChangeLayerOpacity(const QString& layerName, double opacity) = 0;
};

} // namespace Graphics
} // namespace Orbiscan
