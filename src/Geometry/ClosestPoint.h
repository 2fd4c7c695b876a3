#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>

class QGraphicsItem;

namespace Orbiscan {
namespace Geometry {

/*
 * Nearest points for the distance measures. Points, segments and polygons are in scene units;
 * nearness is the great-circle distance on the body between the unprojected points (the current
 * projection and coordinate system must be set). Along a segment the search walks the straight
 * scene segment.
 *
 * The two item-level functions read item types and shape polygons: they are defined with the
 * items, in the scene graphics, and only declared here.
 */

/*!
 * The point of the item nearest to \a point: an icon's scene position, or the nearest point on a
 * path's polylines (open) or a surface's polygons (closed). False, \a nearest untouched, for any
 * other item and for a shape that offers no segment.
 */
bool closestPointOnItem(const QPointF& point, QGraphicsItem* item, QPointF* nearest);

/*!
 * The nearest pair of points between two icons, paths or surfaces. An icon and a shape give the
 * icon's position first, whichever item the icon is; two shapes give their nearest pair of
 * vertices, \a firstPoint on \a first. False for any other item.
 */
bool closestPointsBetweenItems(QGraphicsItem* first, QGraphicsItem* second, QPointF* firstPoint, QPointF* secondPoint);

/*!
 * The point of the polygons nearest to \a point: a coarse pass over every segment, then the best
 * one refined. \a closed adds each polygon's closing segment (last point to first). False,
 * \a nearest untouched, when there is no segment, or none with a measurable distance.
 */
bool closestPointOnPolygons(const QPointF& point, const QList<QPolygonF>& polygons, bool closed, QPointF* nearest);

/*!
 * Halves \a segment towards \a point until the interval is shorter than \a tolerance, at most
 * 64 times, and stops at once when an end is not finite. \a interval gets the last interval,
 * \a nearest its end kept by the last halving, \a distance (when not null) the distance from
 * \a point to the last midpoint.
 */
void closestPointOnSegment(const QPointF& point, double tolerance, const QLineF& segment, QLineF* interval,
                           QPointF* nearest, double* distance = nullptr);

//! Searches \a segment; replaces the best values only when the new distance is strictly smaller.
void keepCloserPointOnSegment(const QPointF& point, double tolerance, const QLineF& segment, QLineF* bestInterval,
                              QPointF* bestPoint, double* bestDistance);

/*!
 * The nearest pair of vertices, one of each list: the indices of their polygons and of the
 * vertices in them. On a tie the pair found first (polygons of the first list, polygons of the
 * second, vertices of the first, vertices of the second) wins. False, outputs untouched, when a
 * list has no vertex.
 */
bool findClosestVertices(const QList<QPolygonF>& first, const QList<QPolygonF>& second, int* firstPolygon,
                         int* firstVertex, int* secondPolygon, int* secondVertex, double* distance = nullptr);

/*!
 * The two vertices that findClosestVertices finds, \a firstPoint from \a first; the closed flags
 * are not used (only vertices count). False, outputs untouched, when a list has no vertex.
 */
bool closestVertexPair(const QList<QPolygonF>& first, bool firstClosed, const QList<QPolygonF>& second,
                       bool secondClosed, QPointF* firstPoint, QPointF* secondPoint);

} // namespace Geometry
} // namespace Orbiscan
