/*
 * Finds nearest points in two ways: by repeated halving along scene segments, and by comparing
 * every pair of vertices of two polygon lists. Both unproject scene points with the current
 * projection and measure with the current coordinate system, so both must be set before a search.
 * closestPointOnPolygons passes each segment through keepCloserPointOnSegment to
 * closestPointOnSegment, coarsely at first, then once more on the winning interval.
 * closestVertexPair turns the indices from findClosestVertices back into scene points.
 */
#include "Geometry/ClosestPoint.h"

#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/FiniteValues.h"
#include "Geometry/Projection.h"

#include <MyException.h>

#include <QVector3D>
#include <QVector>

#include <cmath>
#include <limits>

namespace Orbiscan {
namespace Geometry {

namespace {

// A finite segment needs far fewer halvings to reach any tolerance in double precision; the
// bound only matters for ends that never meet the stop test.
constexpr int maximumHalvings = 64;
// A segment of length 1 falls below 0.01 after 7 halvings (1/128), and that interval below 1e-6
// after 13 more, so the costly precision is spent on one interval only.
constexpr double coarseTolerance = 0.01;
constexpr double fineTolerance = 1e-6;

// Called before the first use of either pointer. closestPointOnPolygons gets here only through a
// segment, so without one it returns false instead of throwing.
void requireCurrentGeometry()
{
    if (!currentProjection || !currentCoordSystem)
        throw MyException(QStringLiteral("No current projection or coordinate system for the closest-point search"));
}

double distanceTo(const GeoCoord& geo, const QPointF& scenePoint)
{
    return currentCoordSystem->getDistance(geo, currentProjection->unproject(scenePoint));
}

} // namespace

// Each round compares the distances at one third and two thirds of the interval and keeps the half
// on the nearer side. If the nearest place is at 0.2 on a segment from 0 to 1 and distance grows
// evenly, 0.13 against 0.47 keeps 0 to 0.5; the next rounds keep 0 to 0.25, then 0.125 to 0.25.
void closestPointOnSegment(const QPointF& point, double tolerance, const QLineF& segment, QLineF* interval,
                           QPointF* nearest, double* distance)
{
    requireCurrentGeometry();
    const GeoCoord g = currentProjection->unproject(point);
    const double squaredTolerance = tolerance * tolerance;
    QPointF a = segment.p1();
    QPointF b = segment.p2();
    QPointF best;
    QPointF middle;
    for (int halving = 0; halving < maximumHalvings; ++halving) {
        const QPointF third1 = a + (b - a) / 3.0;
        const QPointF third2 = a + 2.0 * (b - a) / 3.0;
        const double d1 = distanceTo(g, third1);
        const double d2 = distanceTo(g, third2);
        middle = (a + b) / 2.0;
        // A tie, or a distance that is not a number, fails this test and keeps the second half.
        if (d2 > d1) {
            best = a;
            b = middle;
        } else {
            best = b;
            a = middle;
        }
        // With such an end the length test below could not succeed, and the loop would run through
        // all its rounds.
        if (!isFinite(a) || !isFinite(b))
            break;
        const QPointF span = b - a;
        // The ends are subtracted in double and only the difference is narrowed, so a short
        // interval keeps its length. The test follows a halving, so even a zero-length segment
        // sets the nearest point.
        if (double(QVector3D(float(span.x()), float(span.y()), 0.0f).lengthSquared()) < squaredTolerance)
            break;
    }
    if (interval)
        *interval = QLineF(a, b);
    if (nearest)
        *nearest = best;
    if (distance)
        *distance = distanceTo(g, middle);
}

void keepCloserPointOnSegment(const QPointF& point, double tolerance, const QLineF& segment, QLineF* bestInterval,
                              QPointF* bestPoint, double* bestDistance)
{
    // Local results are needed because the refining call passes one object as both the segment and
    // the best interval.
    QLineF interval;
    QPointF nearest;
    double distance = 0.0;
    closestPointOnSegment(point, tolerance, segment, &interval, &nearest, &distance);
    if (*bestDistance > distance) {
        *bestInterval = interval;
        *bestPoint = nearest;
        *bestDistance = distance;
    }
}

bool closestPointOnPolygons(const QPointF& point, const QList<QPolygonF>& polygons, bool closed, QPointF* nearest)
{
    double bestDistance = std::numeric_limits<double>::infinity();
    QLineF bestInterval;
    QPointF bestPoint;
    bool searched = false;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.isEmpty())
            continue;
        // A closed polygon of one vertex still gives a zero-length segment here; an open one gives
        // none.
        if (closed) {
            keepCloserPointOnSegment(point, coarseTolerance, QLineF(polygon.last(), polygon.first()), &bestInterval,
                                     &bestPoint, &bestDistance);
            searched = true;
        }
        for (int i = 1; i < polygon.size(); ++i) {
            keepCloserPointOnSegment(point, coarseTolerance, QLineF(polygon[i - 1], polygon[i]), &bestInterval,
                                     &bestPoint, &bestDistance);
            searched = true;
        }
    }
    // Segments whose every distance is not a number leave no best: no answer rather than the
    // scene origin.
    if (!searched || !std::isfinite(bestDistance))
        return false;
    keepCloserPointOnSegment(point, fineTolerance, bestInterval, &bestInterval, &bestPoint, &bestDistance);
    *nearest = bestPoint;
    return true;
}

bool findClosestVertices(const QList<QPolygonF>& first, const QList<QPolygonF>& second, int* firstPolygon,
                         int* firstVertex, int* secondPolygon, int* secondVertex, double* distance)
{
    requireCurrentGeometry();
    // Every vertex of the second list is unprojected once, not once per vertex of the first.
    QVector<QVector<GeoCoord>> secondGeo;
    secondGeo.reserve(second.size());
    for (const QPolygonF& polygon : second) {
        QVector<GeoCoord> geo;
        geo.reserve(polygon.size());
        for (const QPointF& p : polygon)
            geo.append(currentProjection->unproject(p));
        // An empty polygon is entered too, so that the indices here stay those of the caller's
        // list.
        secondGeo.append(geo);
    }
    QVector<QVector<GeoCoord>> firstGeo;
    firstGeo.reserve(first.size());
    for (const QPolygonF& polygon : first) {
        QVector<GeoCoord> geo;
        geo.reserve(polygon.size());
        for (const QPointF& p : polygon)
            geo.append(currentProjection->unproject(p));
        firstGeo.append(geo);
    }

    bool found = false;
    double best = std::numeric_limits<double>::infinity();
    int bestI = -1, bestK = -1, bestJ = -1, bestL = -1;
    for (int i = 0; i < firstGeo.size(); ++i) {
        for (int j = 0; j < secondGeo.size(); ++j) {
            const QVector<GeoCoord>& a = firstGeo[i];
            const QVector<GeoCoord>& b = secondGeo[j];
            for (int k = 0; k < a.size(); ++k) {
                for (int l = 0; l < b.size(); ++l) {
                    const double d = currentCoordSystem->getDistance(a[k], b[l]);
                    // The first pair always counts, so that a pair exists even when distances
                    // are not numbers; a number then beats a best that is none.
                    if (!found || d < best || (std::isnan(best) && !std::isnan(d))) {
                        found = true;
                        best = d;
                        bestI = i;
                        bestK = k;
                        bestJ = j;
                        bestL = l;
                    }
                }
            }
        }
    }
    if (!found)
        return false;
    *firstPolygon = bestI;
    *firstVertex = bestK;
    *secondPolygon = bestJ;
    *secondVertex = bestL;
    if (distance)
        *distance = best;
    // True even if no pair had a measurable distance; the distance is then not a number and the
    // indices are those of the first pair.
    return true;
}

bool closestVertexPair(const QList<QPolygonF>& first, bool /*firstClosed*/, const QList<QPolygonF>& second,
                       bool /*secondClosed*/, QPointF* firstPoint, QPointF* secondPoint)
{
    int i = 0, k = 0, j = 0, l = 0;
    if (!findClosestVertices(first, second, &i, &k, &j, &l))
        return false;
    *firstPoint = first[i][k];
    *secondPoint = second[j][l];
    return true;
}

} // namespace Geometry
} // namespace Orbiscan
