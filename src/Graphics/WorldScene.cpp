#include "Graphics/WorldScene.h"

#include "Graphics/CurveItemGroup.h"
#include "Graphics/CurveRasterItem.h"
#include "Graphics/IconItem.h"
#include "Graphics/IconRasterItem.h"
#include "Graphics/ItemLifeGuard.h"
#include "Graphics/ItemType.h"
#include "Graphics/RasterHold.h"
#include "Graphics/StackingOrder.h"
#include "Graphics/TexturePainter.h"

#include "Geometry/Projection.h"
#include "Layers/DuplicateLayerException.h"
#include "Layers/GraphicLayer.h"
#include "Layers/LayerNotFoundException.h"

#include <MyException.h>

#include <QDebug>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMetaMethod>
#include <QPainter>
#include <QToolTip>

namespace Orbiscan {
namespace Graphics {

WorldScene::WorldScene(Geometry::Projection* projection)
    : projection_(projection)
{
    if (!projection_) {
        throw MyException(tr("Invalid Projection in %1").arg(QStringLiteral("WorldScene")));
    }
    setItemIndexMethod(NoIndex);
    setSceneRect(0.0, 0.0, projection_->getWidth(), projection_->getHeight());
    connect(projection_, SIGNAL(sigParametersChanged()), this, SLOT(slotOnProjectionChanged()));
    slotOnProjectionChanged();
}

WorldScene::~WorldScene()
{
    // The guards go while every item still exists; the stack then deletes the layers, and the
    // base class the items.
    selectedGuard_.reset();
    draggedGuards_.clear();
    trackCurvesGuard_.reset();
    satelliteIconsGuard_.reset();
}

App::WorldView* WorldScene::getWorldView()
{
    const QList<QGraphicsView*> allViews = views();
    if (allViews.isEmpty()) {
        throw MyException(tr("WorldView is not defined in %1").arg(QStringLiteral("getWorldView")));
    }
    // The shell's map view derives from QGraphicsView alone, so the view's address is the map
    // view's; the type is complete only in the shell.
    return reinterpret_cast<App::WorldView*>(allViews.first());
}

QGraphicsItem* WorldScene::getSelectedItem()
{
    if (selectedItem_ && selectedItem_->scene() != this) {
        forgetSelectedItem();
    }
    return selectedItem_;
}

void WorldScene::setSelectedItem(QGraphicsItem* item)
{
    if (item == selectedItem_ && item) {
        return;
    }
    forgetSelectedItem();
    if (!item || item->scene() != this) {
        return;
    }
    selectedItem_ = item;
    selectedGuard_ = std::make_unique<ItemLifeGuard>(item, [this]() { forgetSelectedItem(); });
}

void WorldScene::forgetSelectedItem()
{
    selectedItem_ = nullptr;
    selectedGuard_.reset();
}

Geometry::GeoCoord WorldScene::unproject(const Geometry::SceneCoord& point)
{
    return projection_->unproject(point);
}

void WorldScene::addLayer(Layers::GraphicLayer* layer)
{
    if (!layer) {
        return;
    }
    try {
        layerStack_.addLayer(layer);
    } catch (const Layers::DuplicateLayerException& e) {
        qWarning().noquote() << tr("Ignoring layer \"%1\" (Error: \"%2\")").arg(layer->getName(), e.getText());
        // Body and project hand their layers over and keep no pointer: a refused one would leak.
        // The same layer handed over twice is already the stack's and stays.
        if (layerStack_.getLayer(layer->getName()) != layer) {
            delete layer;
        }
        return;
    }
    if ((layer->getRenderModes() & Layers::GraphicLayer::BackgroundRenderMode) && !itemLayerAdded_) {
        connect(layer, SIGNAL(sigLayerChanged(const QString&)), this, SIGNAL(sigBackgroundUpdated()));
    } else {
        // Background layers must lie under every item layer: after the first item layer, every
        // layer goes in as items.
        itemLayerAdded_ = true;
        itemLayers_.insert(layer);
        layer->addToScene(this);
    }
}

namespace {

/*
 * \a item, just added to the scene, is kept in \a pointer until it goes (the scene may delete
 * its items first): then \a pointer is emptied, \a gone called, and \a guard let go.
 */
template <class Item>
void keepWhileAlive(Item* item, Item*& pointer, std::unique_ptr<ItemLifeGuard>& guard, std::function<void()> gone = {})
{
    pointer = item;
    guard = std::make_unique<ItemLifeGuard>(item, [&pointer, &guard, gone]() {
        pointer = nullptr;
        if (gone)
            gone();
        guard.reset();
    });
}

/*
 * The scene's raster item of one kind, made over the whole scene at \a z the first time it is
 * asked for. The kind's \a hold lets its children be passed by while the raster lives.
 */
template <class Raster>
Raster* ensureRaster(QGraphicsScene* scene, Raster*& raster, std::unique_ptr<ItemLifeGuard>& guard, RasterHold*& hold,
                     qreal z)
{
    if (!raster) {
        auto* made = new Raster;
        made->setZValue(z);
        made->setArea(scene->sceneRect());
        scene->addItem(made);
        keepWhileAlive(made, raster, guard, [&hold]() {
            if (hold)
                hold->setDrawnElsewhere(false);
        });
        if (hold)
            hold->setDrawnElsewhere(true);
    }
    return raster;
}

// The hold of one kind's items at \a z, made the first time it is asked for.
RasterHold* ensureHold(QGraphicsScene* scene, RasterHold*& hold, std::unique_ptr<ItemLifeGuard>& guard, qreal z)
{
    if (!hold) {
        auto* made = new RasterHold(z, scene->sceneRect());
        scene->addItem(made);
        keepWhileAlive(made, hold, guard);
    }
    return hold;
}

} // namespace

void WorldScene::addTrackCurves(CurveItemGroup* group)
{
    if (!group) {
        return;
    }
    const qreal z = StackingOrder::tracesLinksAndTracks;
    ensureHold(this, trackHold_, trackHoldGuard_, z)->hold(group);
    ensureRaster(this, trackCurves_, trackCurvesGuard_, trackHold_, z)->addGroup(group);
}

void WorldScene::addSatelliteIcon(IconItem* icon)
{
    if (!icon) {
        return;
    }
    const qreal z = StackingOrder::satellites;
    ensureHold(this, iconHold_, iconHoldGuard_, z)->hold(icon);
    ensureRaster(this, satelliteIcons_, satelliteIconsGuard_, iconHold_, z)->addIcon(icon);
}

void WorldScene::addDraggedItem(QGraphicsItem* item)
{
    if (!item || item->scene() != this || draggedItems_.contains(item)) {
        return;
    }
    draggedItems_.insert(item);
    draggedGuards_[item] = std::make_unique<ItemLifeGuard>(item, [this, item]() { forgetDraggedItem(item); });
}

void WorldScene::removeDraggedItem(QGraphicsItem* item)
{
    forgetDraggedItem(item);
}

void WorldScene::forgetDraggedItem(QGraphicsItem* item)
{
    draggedItems_.remove(item);
    draggedGuards_.erase(item);
}

void WorldScene::dropStrayDraggedItems()
{
    const QList<QGraphicsItem*> dragged = draggedItems_.values();
    for (QGraphicsItem* item : dragged) {
        // Destroyed items are gone already; an item still here is alive and can be asked.
        if (item->scene() != this) {
            forgetDraggedItem(item);
        }
    }
}

bool WorldScene::hasDraggedItems()
{
    dropStrayDraggedItems();
    return !draggedItems_.isEmpty();
}

QSet<QGraphicsItem*>& WorldScene::getDraggedItems()
{
    dropStrayDraggedItems();
    return draggedItems_;
}

void WorldScene::slotOnProjectionChanged()
{
    mapOriginOffset_ = TexturePainter::mapOriginOffset(*projection_, sceneRect());
    emit sigBackgroundUpdated();
}

void WorldScene::slotChangeLayerVisibility(const QString& layerName, bool visible)
{
    try {
        layerStack_.getLayer(layerName)->setVisible(visible);
    } catch (const Layers::LayerNotFoundException&) {
        qWarning().noquote()
            << tr("Layer visibility could not be modified (layer \"%1\" was not found)").arg(layerName);
    }
}

void WorldScene::slotChangeLayerOpacity(const QString& layerName, double opacity)
{
    try {
        layerStack_.getLayer(layerName)->setOpacity(opacity);
    } catch (const Layers::LayerNotFoundException&) {
        qWarning().noquote() << tr("Layer opacity could not be modified (layer \"%1\" was not found)").arg(layerName);
    }
}

void WorldScene::helpEvent(QGraphicsSceneHelpEvent* event)
{
    QWidget* widget = event->widget();
    if (!widget) {
        return;
    }
    auto* view = qobject_cast<QGraphicsView*>(widget->parent());
    if (!view) {
        return;
    }
    const QPoint cursor = widget->mapFromGlobal(event->screenPos());
    const QTransform viewportTransform = view->viewportTransform();
    const QRectF probe = viewportTransform.inverted().mapRect(QRectF(cursor, QSizeF(1.0, 1.0)));
    const QList<QGraphicsItem*> candidates =
        items(probe, Qt::IntersectsItemShape, Qt::DescendingOrder, viewportTransform);

    QString text;
    for (QGraphicsItem* candidate : candidates) {
        if (candidate->type() == PixmapIconItemType && candidate->parentItem()) {
            // The icon's owner rebuilds the tooltip (current values) before it is read.
            if (QGraphicsObject* icon = candidate->parentItem()->toGraphicsObject()) {
                const QMetaObject* meta = icon->metaObject();
                const int index = meta->indexOfSignal("sigUpdateTooltipRequested()");
                if (index >= 0) {
                    meta->method(index).invoke(icon, Qt::DirectConnection);
                }
            }
        }
        text = candidate->toolTip();
        if (!text.isEmpty()) {
            break;
        }
    }
    const QPoint position = text.isEmpty() ? QPoint(0, 0) : event->screenPos();
    showToolTip(position, text, widget);
    event->setAccepted(!text.isEmpty());
}

void WorldScene::showToolTip(const QPoint& screenPos, const QString& text, QWidget* widget)
{
    QToolTip::showText(screenPos, text, widget);
}

void WorldScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A press that does not end on a centrable item leaves nothing selected.
    forgetSelectedItem();
    QGraphicsScene::mousePressEvent(event);
}

void WorldScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
}

void WorldScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->setClipRect(rect, Qt::ReplaceClip);
    projection_->paintBackground(painter, rect);
    const QList<Layers::GraphicLayer*> background = layerStack_.getBackgroundLayers();
    for (Layers::GraphicLayer* layer : background) {
        if (!itemLayers_.contains(layer)) {
            layer->paintBackground(painter, sceneRect(), mapOriginOffset_);
        }
    }
}

} // namespace Graphics
} // namespace Orbiscan
