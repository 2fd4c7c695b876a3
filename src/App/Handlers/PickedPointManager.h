#pragma once

#include "Geometry/GeoCoord.h"
#include "Geometry/SceneCoord.h"

#include <QList>
#include <QObject>
#include <QPen>

class QGraphicsScene;

namespace Orbiscan {
namespace Carto {
class Updater;
}
namespace App {

class PickedPoint;

/*!
 * The markers of one handler, in the order added, with the two pens they share. It creates
 * and deletes them and finds the one nearest to a scene point.
 *
 * Life: created by a handler's init as the handler's child, deleted with it; it owns its
 * markers and deletes them when it goes, so the updater and the scene the markers are in must
 * outlive it.
 */
class PickedPointManager : public QObject
{
public:
    PickedPointManager(Carto::Updater* updater, QObject* parent);
    ~PickedPointManager() override;

    //! The markers, oldest first.
    const QList<PickedPoint*>& points() const { return points_; }
    //! The normal pen of every marker, the existing ones included.
    void setPen(const QPen& pen);
    //! The highlight pen of every marker, the existing ones included.
    void setHighlightPen(const QPen& pen);

    //! A new marker at \a geoPosition, z 117, added to \a scene (when given) and to the list.
    PickedPoint* addPoint(QGraphicsScene* scene, const Geometry::GeoCoord& geoPosition);
    //! The newest marker; null when there is none.
    PickedPoint* getLastPoint() const;
    //! Deletes the newest marker, if any.
    void removeLastPoint();
    //! Takes every marker but \a kept (when it is one of them) out of its scene and deletes them.
    void clear(PickedPoint* kept = nullptr);
    /*!
     * The marker nearest to \a point in scene distance, among those within \a radius (any
     * distance when the radius is not positive); of two equally near, the newer. Null when none.
     */
    PickedPoint* findNearest(const Geometry::SceneCoord& point, float radius) const;

private:
    QList<PickedPoint*> points_;
    QPen pen_;
    QPen highlightPen_;
    Carto::Updater* updater_ = nullptr;
};

} // namespace App
} // namespace Orbiscan
