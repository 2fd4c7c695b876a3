#pragma once

#include "Graphics/Scene.h"

#include "Layers/LayerStackManager.h"

#include <QPointF>
#include <QSet>

#include <map>
#include <memory>

namespace Orbiscan {
namespace Geometry {
class Projection;
}
namespace Graphics {

class CurveRasterItem;
class IconRasterItem;
class ItemLifeGuard;
class RasterHold;

/*!
 * The map's one scene, built on the projection that the project created.
 *
 * Life: the controller creates it once and never deletes it before the process ends. On
 * construction it takes the projection's scene rectangle, turns item indexing off and follows
 * the projection's parameter changes (map-origin offset). Layers go into its stack, which owns
 * them: while no layer has gone into the scene as items, a layer that can paint in the
 * background is painted under every item; from the first item layer on, every layer is added
 * as items. The selected item and the dragged items are plain pointers that the scene drops
 * as soon as the item is destroyed, and on the next read once the item has left the scene.
 * The tracks' curves are drawn by one curve raster, made when the first track joins, at the
 * tracks' stacking value.
 */
class WorldScene : public Scene
{
    Q_OBJECT

public:
    //! \throws MyException "Invalid Projection in WorldScene" for a null projection
    explicit WorldScene(Geometry::Projection* projection);
    ~WorldScene() override;

    App::WorldView* getWorldView() override;
    QGraphicsItem* getSelectedItem() override;
    //! An item that is not in this scene selects nothing.
    void setSelectedItem(QGraphicsItem* item) override;
    Geometry::GeoCoord unproject(const Geometry::SceneCoord& point) override;
    /*!
     * Adds the layer to the stack and to the background or the items. The scene takes the
     * layer over in every case: a layer refused for its name is logged and deleted, so the
     * callers, who keep no pointer to it, never leak it (a layer already in the stack, handed
     * over again, is only refused). A null layer is ignored.
     */
    void addLayer(Layers::GraphicLayer* layer) override;
    //! An item that is not in this scene is ignored.
    void addDraggedItem(QGraphicsItem* item) override;
    void removeDraggedItem(QGraphicsItem* item) override;
    bool hasDraggedItems() override;
    QSet<QGraphicsItem*>& getDraggedItems() override;
    /*!
     * Adds the group to the scene and has the tracks' curve raster draw its curves. A group at
     * the tracks' stacking value goes into their hold (RasterHold), which a view's paint passes
     * by; so does a satellite's icon.
     */
    void addTrackCurves(CurveItemGroup* group) override;
    //! The item that draws the tracks' curves; null before the first track joined.
    CurveRasterItem* getTrackCurves() const { return trackCurves_; }
    void addSatelliteIcon(IconItem* icon) override;
    //! The raster of the satellites' icons; null until the first joins.
    IconRasterItem* getSatelliteIcons() const { return satelliteIcons_; }

protected slots:
    void slotOnProjectionChanged() override;
    void slotChangeLayerVisibility(const QString& layerName, bool visible) override;
    void slotChangeLayerOpacity(const QString& layerName, double opacity) override;

protected:
    void helpEvent(QGraphicsSceneHelpEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

    //! Shows (or, with an empty text, hides) the tooltip; QToolTip unless overridden.
    virtual void showToolTip(const QPoint& screenPos, const QString& text, QWidget* widget);

private:
    void forgetSelectedItem();
    void forgetDraggedItem(QGraphicsItem* item);
    // Drops the dragged items that have left the scene.
    void dropStrayDraggedItems();

    bool itemLayerAdded_ = false;
    QGraphicsItem* selectedItem_ = nullptr;
    Geometry::Projection* projection_;
    QPointF mapOriginOffset_;
    Layers::LayerStackManager layerStack_;
    QSet<QGraphicsItem*> draggedItems_;

    // Layers that went into the scene as items: never painted in the background as well.
    QSet<Layers::GraphicLayer*> itemLayers_;
    // Watch the selected and dragged items, so that a destroyed one is dropped at once.
    std::unique_ptr<ItemLifeGuard> selectedGuard_;
    std::map<QGraphicsItem*, std::unique_ptr<ItemLifeGuard>> draggedGuards_;
    // The scene owns the raster as an item; the guard notices when it is deleted with the items.
    CurveRasterItem* trackCurves_ = nullptr;
    std::unique_ptr<ItemLifeGuard> trackCurvesGuard_;
    IconRasterItem* satelliteIcons_ = nullptr;
    std::unique_ptr<ItemLifeGuard> satelliteIconsGuard_;
    // The parents of the items the rasters draw, owned by the scene as well.
    RasterHold* trackHold_ = nullptr;
    std::unique_ptr<ItemLifeGuard> trackHoldGuard_;
    RasterHold* iconHold_ = nullptr;
    std::unique_ptr<ItemLifeGuard> iconHoldGuard_;
};

} // namespace Graphics
} // namespace Orbiscan
