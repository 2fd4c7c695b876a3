/*
 * Draws a screen-sized cross at a geographic position by way of two child line items, while the
 * parent item paints nothing itself. The geographic position is the master: a scene position
 * handed in is unprojected to it first, and setGeoPosition derives the scene position from it and
 * moves the item. The updater calls back through updateGraphics, which runs the same path again
 * with the stored position.
 */
#include "App/Handlers/PickedPoint.h"

#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"

#include <QGraphicsLineItem>

namespace Orbiscan {
namespace App {

namespace {

// Half the length of an arm, in device pixels.
constexpr double armReach = 7.0;
// Orders the arms among the children of the marker; against other scene items the marker's own z
// value counts.
constexpr double armZValue = 116.0;

} // namespace

PickedPoint::PickedPoint(const Geometry::GeoCoord& geoPosition, Carto::Updater* updater)
    : QGraphicsItem(nullptr)
    , geoPosition_(geoPosition)
    , updater_(updater)
{
    // The marker is complete after this call: the arms exist and are placed before the updater
    // learns of it.
    init(nullptr, updater_);
}

PickedPoint::~PickedPoint()
{
    // Unregistered first, while the marker is still whole, so that the updater keeps no pointer to
    // it.
    if (updater_) {
        updater_->unregisterUpdatable(this);
    }
    delete horizontalArm_;
    horizontalArm_ = nullptr;
    delete verticalArm_;
    verticalArm_ = nullptr;
}

PickedPoint* PickedPoint::atScenePosition(const Geometry::SceneCoord& scenePosition, Carto::Updater* updater)
{
    const Geometry::GeoCoord geo =
        Geometry::currentProjection ? Geometry::currentProjection->unproject(scenePosition) : Geometry::GeoCoord();
    return new PickedPoint(geo, updater);
}

QRectF PickedPoint::boundingRect() const
{
    return childrenBoundingRect();
}

void PickedPoint::paint(QPainter* /*painter*/, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
}

void PickedPoint::init(Graphics::Scene* /*scene*/, Carto::Updater* /*updater*/)
{
    setFlag(ItemIgnoresTransformations);
    setFlag(ItemHasNoContents);
    pen_ = QPen(Qt::magenta);
    highlightPen_ = QPen(Qt::yellow);
    createMarker();
    if (updater_) {
        updater_->registerUpdatable(this);
    }
}

void PickedPoint::createMarker()
{
    horizontalArm_ = new QGraphicsLineItem(-armReach, 0.0, armReach, 0.0);
    verticalArm_ = new QGraphicsLineItem(0.0, -armReach, 0.0, armReach);
    for (QGraphicsLineItem* arm : {horizontalArm_, verticalArm_}) {
        arm->setFlag(ItemIgnoresTransformations);
        arm->setZValue(armZValue);
    }
    applyPen();
    setGeoPosition(geoPosition_);
    horizontalArm_->setParentItem(this);
    verticalArm_->setParentItem(this);
}

void PickedPoint::updateGraphics(const MyTime& /*time*/)
{
    setGeoPosition(geoPosition_);
}

Carto::UpdateTrigger PickedPoint::getUpdateTrigger(Carto::UpdatableMode /*mode*/) const
{
    return Carto::ProjectionChangeTrigger;
}

int PickedPoint::getUpdateFlags(Carto::UpdatableMode /*mode*/) const
{
    return Carto::GraphicsPass;
}

void PickedPoint::setGeoPosition(const Geometry::GeoCoord& geoPosition)
{
    geoPosition_ = geoPosition;
    // Without a projection the last scene position is kept, (0, 0) at the start; the geographic
    // position is stored all the same and projected at a later update.
    if (Geometry::currentProjection) {
        scenePosition_ = Geometry::currentProjection->project(geoPosition_);
    }
    if (horizontalArm_ && verticalArm_) {
        setPos(scenePosition_);
    }
}

void PickedPoint::setScenePosition(const Geometry::SceneCoord& scenePosition)
{
    // Returns before anything changes: without a projection there is no geographic position to
    // derive.
    if (!Geometry::currentProjection) {
        return;
    }
    setGeoPosition(Geometry::currentProjection->unproject(scenePosition));
}

void PickedPoint::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    applyPen();
}

void PickedPoint::setPen(const QPen& pen)
{
    pen_ = pen;
    applyPen();
}

void PickedPoint::setHighlightPen(const QPen& pen)
{
    highlightPen_ = pen;
    applyPen();
}

void PickedPoint::applyPen()
{
    const QPen& pen = highlighted_ ? highlightPen_ : pen_;
    if (horizontalArm_) {
        horizontalArm_->setPen(pen);
    }
    if (verticalArm_) {
        verticalArm_->setPen(pen);
    }
}

} // namespace App
} // namespace Orbiscan
