#pragma once

#include "Carto/Updatable.h"
#include "Geometry/GeoCoord.h"
#include "Geometry/SceneCoord.h"
#include "Graphics/CentrableItem.h"

#include <QGraphicsItem>
#include <QPen>

class QGraphicsLineItem;

namespace Orbiscan {
namespace App {

/*!
 * The marker of a point the user picked: a cross of two 14-pixel arms that keeps its size on
 * the screen at any zoom (the marker and both arms ignore the view transformation). It keeps its
 * geographic position and projects it again at every projection change, so it stays on the same
 * place of the body when the projection centre moves.
 *
 * Life: registered with the updater from its constructor on (refreshed at projection changes
 * only, never on a clock tick); whoever creates it adds it to a scene. The destructor
 * unregisters it, so the updater must outlive the marker. A marker the scene follows is
 * forgotten by the scene when it is deleted.
 */
class PickedPoint : public QGraphicsItem, public Carto::Updatable, public Graphics::CentrableItem
{
public:
    //! A marker at \a geoPosition, projected through the current projection.
    PickedPoint(const Geometry::GeoCoord& geoPosition, Carto::Updater* updater);
    ~PickedPoint() override;

    /*!
     * A marker at the geographic position under \a scenePosition (the current projection's
     * unprojection). Geographic and scene points share one type, hence a named maker rather
     * than a second constructor.
     */
    static PickedPoint* atScenePosition(const Geometry::SceneCoord& scenePosition, Carto::Updater* updater);

    QRectF boundingRect() const override;
    //! Draws nothing: the arms draw themselves.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    //! Sets the flags and pens, builds the arms and registers with the updater; the scene is not used.
    void init(Graphics::Scene* scene, Carto::Updater* updater) override;
    //! Projects the stored geographic position again.
    void updateGraphics(const MyTime& time) override;
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode mode) const override;
    int getUpdateFlags(Carto::UpdatableMode mode) const override;

    //! Stores the position and moves the marker to its projection.
    void setGeoPosition(const Geometry::GeoCoord& geoPosition);
    //! Moves the marker to the geographic position under the scene point.
    void setScenePosition(const Geometry::SceneCoord& scenePosition);
    Geometry::GeoCoord getGeoPosition() const { return geoPosition_; }
    Geometry::SceneCoord getScenePosition() const { return scenePosition_; }

    //! Which of the two pens the arms show.
    void setHighlighted(bool highlighted);
    void setPen(const QPen& pen);
    void setHighlightPen(const QPen& pen);

private:
    void createMarker();
    void applyPen();

    Geometry::GeoCoord geoPosition_;
    Geometry::SceneCoord scenePosition_ = Geometry::SceneCoord(0.0, 0.0);
    QGraphicsLineItem* verticalArm_ = nullptr;
    QGraphicsLineItem* horizontalArm_ = nullptr;
    QPen pen_;
    QPen highlightPen_;
    bool highlighted_ = false;
    Carto::Updater* updater_ = nullptr;
};

} // namespace App
} // namespace Orbiscan
