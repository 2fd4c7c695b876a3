/*
 * Keeps a list of markers that it owns, whether or not they are in a scene, and passes its two
 * pens on to them, both when a marker is added and when a pen changes. Markers leave the list
 * before they are deleted. The search for the nearest marker compares squared scene distances, so
 * it needs no square root.
 */
#include "App/Handlers/PickedPointManager.h"

#include "App/Handlers/PickedPoint.h"

#include <QGraphicsScene>

#include <limits>

namespace Orbiscan {
namespace App {

namespace {

// Above the rubber band (116) of the point editor.
constexpr double markerZValue = 117.0;

} // namespace

PickedPointManager::PickedPointManager(Carto::Updater* updater, QObject* parent)
    : QObject(parent)
    , pen_(Qt::magenta)
    , highlightPen_(Qt::yellow)
    , updater_(updater)
{
}

PickedPointManager::~PickedPointManager()
{
    clear();
}

void PickedPointManager::setPen(const QPen& pen)
{
    pen_ = pen;
    for (PickedPoint* point : qAsConst(points_)) {
        point->setPen(pen_);
    }
}

void PickedPointManager::setHighlightPen(const QPen& pen)
{
    highlightPen_ = pen;
    for (PickedPoint* point : qAsConst(points_)) {
        point->setHighlightPen(highlightPen_);
    }
}

PickedPoint* PickedPointManager::addPoint(QGraphicsScene* scene, const Geometry::GeoCoord& geoPosition)
{
    auto* point = new PickedPoint(geoPosition, updater_);
    point->setPen(pen_);
    point->setHighlightPen(highlightPen_);
    point->setZValue(markerZValue);
    // Without a scene the marker lives in the list alone; clear allows for that too.
    if (scene) {
        scene->addItem(point);
    }
    points_.append(point);
    return point;
}

PickedPoint* PickedPointManager::getLastPoint() const
{
    return points_.isEmpty() ? nullptr : points_.last();
}

void PickedPointManager::removeLastPoint()
{
    if (points_.isEmpty()) {
        return;
    }
    delete points_.takeLast();
}

void PickedPointManager::clear(PickedPoint* kept)
{
    // Out of the list first: nothing reached from a deletion finds a marker half gone.
    QList<PickedPoint*> doomed = points_;
    points_.clear();
    // With A, B and C in the list and B kept, the list ends as B alone and A and C go; a kept
    // marker that is not in the list saves none.
    if (kept && doomed.removeOne(kept)) {
        points_.append(kept);
    }
    for (PickedPoint* point : doomed) {
        if (QGraphicsScene* scene = point->scene()) {
            scene->removeItem(point);
        }
    }
    qDeleteAll(doomed);
}

PickedPoint* PickedPointManager::findNearest(const Geometry::SceneCoord& point, float radius) const
{
    float best = std::numeric_limits<float>::max();
    PickedPoint* nearest = nullptr;
    const float limit = radius * radius;
    // Newest first, and only a strictly smaller distance wins: of two equally near, the newer.
    for (auto it = points_.crbegin(); it != points_.crend(); ++it) {
        const Geometry::SceneCoord at = (*it)->getScenePosition();
        const double dx = point.x() - at.x();
        const double dy = point.y() - at.y();
        const float d2 = float(dx * dx + dy * dy);
        // The radius itself is tested, as the square of -1 would pass for a limit of 1; with
        // radius 5 a marker 3 and 4 units away gives 25 and is just within reach.
        const bool candidate = radius <= 0.0f || d2 <= limit;
        if (candidate && d2 < best) {
            best = d2;
            nearest = *it;
        }
    }
    return nearest;
}

} // namespace App
} // namespace Orbiscan
