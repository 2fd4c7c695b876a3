#include "Geometry/CylindricalProjection.h"

#include "Geometry/FiniteValues.h"

#include <QPainterPath>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>

#include <MathTools.h>

namespace Orbiscan {
namespace Geometry {

namespace {

// Kinds of seam crossing of a ring edge.
constexpr int crossesRightEdge = 3;
constexpr int crossesLeftEdge = 4;

// Whether b lies on the line through a and c (within rounding): on the way from a to c, or the
// tip of a spike where the outline runs out and back along one line.
bool onOneLine(const QPointF& a, const QPointF& b, const QPointF& c)
{
    // Also when b equals a or c.
    return (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x()) == 0.0;
}

/*!
 * The polygon less the points that change nothing of the area it encloses: a point equal to
 * the one before, and one on the line through its neighbours (again with the points left, and
 * where the outline closes). The framework's clipper takes time that grows with the square of
 * the edges lying along one line: a sensor contour past the Mercator map's latitude limit runs
 * hundreds of points to and fro along the top edge (latitudes clamped, longitudes differing by
 * rounding), and the slit of a field of view over a whole turn retraces its way; the clipper
 * then even loses the part beyond the seam. What is dropped changes neither the fill nor the
 * clipped outlines, which follow the boundary of the filled area. A point that is not finite
 * is passed over: the clipper crashes on it.
 */
QPolygonF withoutIdlePoints(const QPolygonF& polygon)
{
    std::vector<QPointF> out;
    out.reserve(size_t(polygon.size()));
    for (const QPointF& q : polygon) {
        if (!isFinite(q))
            continue;
        // The framework's comparison of points is fuzzy: equal means the same numbers here.
        while (!out.empty() && ((out.back().x() == q.x() && out.back().y() == q.y()) ||
                                (out.size() >= 2 && onOneLine(out[out.size() - 2], out.back(), q))))
            out.pop_back();
        out.push_back(q);
    }
    size_t first = 0;
    while (out.size() - first >= 3) {
        const size_t last = out.size() - 1;
        if (onOneLine(out[last - 1], out[last], out[first]))
            out.pop_back();
        else if (onOneLine(out[last], out[first], out[first + 1]))
            ++first;
        else
            break;
    }
    return QPolygonF(QVector<QPointF>(out.begin() + std::ptrdiff_t(first), out.end()));
}

} // namespace

CylindricalProjection::CylindricalProjection(const QString& name, double width, double height)
    : Projection(name, width, height)
{
}

CylindricalProjection::~CylindricalProjection() = default;

bool CylindricalProjection::isCylindrical() const
{
    return true;
}

bool CylindricalProjection::canMoveCentre() const
{
    return true;
}

void CylindricalProjection::moveCentre(const SceneCoord& from, const SceneCoord& to)
{
    if (!canMoveCentre())
        return;
    // The meridian under the drag's end, found from where the prime meridian now lies.
    const SceneCoord p = project(GeoCoord(0.0, 0.0));
    const SceneCoord q(p.x() + to.x() - from.x(), p.y() + to.y() - from.y());
    const double turn = unproject(q).y();
    changeOrientation(orientation_ * QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, float(turn)));
}

void CylindricalProjection::projectPoints(const GeoCoord* geo, int count, SceneCoord* scene) const
{
    for (int i = 0; i < count; ++i)
        scene[i] = project(geo[i]);
}

void CylindricalProjection::orientationChanged()
{
    centreLongitude_ = centreLongitude();
}

double CylindricalProjection::centreLongitude() const
{
    const float w = orientation_.scalar();
    const float x = orientation_.x();
    const float y = orientation_.y();
    const float z = orientation_.z();
    return double(std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * 180.0f / float(PI));
}

QVector2D CylindricalProjection::sceneDirection(const SceneCoord& a, const SceneCoord& b) const
{
    const double w = getWidth();
    const double d = a.x() - b.x();
    double dx = b.x() - a.x();
    if (d > w / 2.0)
        dx += w;
    else if (d < -w / 2.0)
        dx -= w;
    return QVector2D(float(dx), float(b.y() - a.y())).normalized();
}

bool CylindricalProjection::cutSegment(const SceneCoord& a, const SceneCoord& b, SceneCoord* edgeA, SceneCoord* edgeB,
                                       double* t) const
{
    const double w = getWidth();
    const double d = a.x() - b.x();
    if (!(d > w / 2.0 || d < -w / 2.0))
        return false;
    // Distances to the edge on each side of the seam, along the wrapped segment.
    double fraction;
    if (a.x() < b.x()) {
        const double span = a.x() + (w - b.x());
        fraction = span != 0.0 ? a.x() / span : 0.0;
    } else {
        const double span = b.x() + (w - a.x());
        fraction = span != 0.0 ? 1.0 - b.x() / span : 0.0;
    }
    const double y = a.y() + fraction * (b.y() - a.y());
    const bool eastwards = b.x() > a.x();
    if (edgeA)
        *edgeA = SceneCoord(eastwards ? 0.0 : w, y);
    if (edgeB)
        *edgeB = SceneCoord(eastwards ? w : 0.0, y);
    if (t)
        *t = fraction;
    return true;
}

QList<QPolygonF> CylindricalProjection::projectPolyline(const QVector<GeoCoord>& path) const
{
    QList<QPolygonF> result;
    const int n = path.size();
    if (n < 2)
        return result;

    // All points through one call of the map's own formula.
    std::vector<SceneCoord> own;
    SceneCoord* const p = pointBuffer(n, own);
    projectPoints(path.constData(), n, p);
    const double half = getWidth() / 2.0;
    QVarLengthArray<int, 16> cuts;
    bool repeats = false;
    for (int i = 0; i + 1 < n; ++i) {
        const double d = p[i].x() - p[i + 1].x();
        if (d > half || d < -half)
            cuts.append(i);
        repeats |= p[i] == p[i + 1];
    }
    // A path that neither crosses the seam nor repeats a point is one piece.
    if (cuts.isEmpty() && !repeats) {
        result.append(QPolygonF(QVector<QPointF>(p, p + n)));
        return result;
    }

    SceneCoord edgeA;
    SceneCoord edgeB;
    if (repeats) {
        // Point by point: a repeated point is dropped wherever it falls.
        std::vector<QPointF> piece;
        piece.reserve(size_t(n) + 2);
        const auto flush = [&result, &piece]() {
            if (piece.size() > 1)
                result.append(QPolygonF(QVector<QPointF>(piece.begin(), piece.end())));
            piece.clear();
        };
        const auto appendDistinct = [&piece](const QPointF& q) {
            if (piece.empty() || !(piece.back() == q))
                piece.push_back(q);
        };
        for (int i = 0; i + 1 < n; ++i) {
            appendDistinct(p[i]);
            if (CylindricalProjection::cutSegment(p[i], p[i + 1], &edgeA, &edgeB, nullptr)) {
                appendDistinct(edgeA);
                flush();
                piece.push_back(edgeB);
            }
        }
        appendDistinct(p[n - 1]);
        flush();
        return result;
    }

    // Each piece is a run of projected points, copied out once at its size, between the seam
    // point it starts from (after the first) and the one it ends at (before the last); a seam
    // point equal to its neighbour in the run is not repeated.
    int from = 0;
    bool lead = false;
    SceneCoord leadPoint;
    for (int k = 0; k <= cuts.size(); ++k) {
        const bool last = k == cuts.size();
        const int to = last ? n - 1 : cuts[k];
        if (!last)
            CylindricalProjection::cutSegment(p[to], p[to + 1], &edgeA, &edgeB, nullptr);
        const int first = lead && leadPoint == p[from] ? from + 1 : from;
        const int run = to - first + 1;
        const SceneCoord& end = run > 0 ? p[to] : leadPoint;
        const bool tail = !last && !(edgeA == end);
        const int size = (lead ? 1 : 0) + run + (tail ? 1 : 0);
        if (size > 1) {
            QPolygonF piece(size);
            SceneCoord* out = piece.data();
            if (lead)
                *out++ = leadPoint;
            if (run > 0) {
                std::copy(p + first, p + to + 1, out);
                out += run;
            }
            if (tail)
                *out = edgeA;
            result.append(piece);
        }
        from = to + 1;
        lead = true;
        leadPoint = edgeB;
    }
    return result;
}

QList<QPolygonF> CylindricalProjection::projectPolygon(const QVector<GeoCoord>& ring, bool split, int poleSide) const
{
    const int n = ring.size();
    if (n < 2)
        return {};
    const double w = getWidth();
    const double h = getHeight();

    QPolygonF polygon;
    polygon.reserve(n + 4);
    polygon.resize(n);
    projectPoints(ring.constData(), n, polygon.data());

    // Edges that cross the seam: position i is the edge from point i to its successor.
    QVarLengthArray<int, 16> positions;
    QVarLengthArray<int, 16> kinds;
    int topCrossing = -1;
    int bottomCrossing = -1;
    double topCrossingY = h;
    double bottomCrossingY = 0.0;
    double ymin = h;
    double ymax = 0.0;
    for (int i = 0; i < n; ++i) {
        const QPointF& p = polygon.at(i);
        const QPointF& next = polygon.at(i + 1 < n ? i + 1 : 0);
        ymin = std::min(ymin, p.y());
        ymax = std::max(ymax, p.y());
        const double d = p.x() - next.x();
        int kind = 0;
        if (d > w / 2.0)
            kind = crossesRightEdge;
        else if (d < -w / 2.0)
            kind = crossesLeftEdge;
        if (kind == 0)
            continue;
        positions.append(i);
        kinds.append(kind);
        if (p.y() <= topCrossingY) {
            topCrossingY = p.y();
            topCrossing = i;
        }
        if (p.y() >= bottomCrossingY) {
            bottomCrossingY = p.y();
            bottomCrossing = i;
        }
    }

    // An odd number of crossings means the ring goes round a pole: close it along the
    // top or bottom edge at one crossing, which then no longer counts.
    if (positions.size() % 2 == 1) {
        const double m = h / 2.0;
        int side;
        int k;
        if (ymin > m) {
            side = 2;
            k = bottomCrossing;
        } else if (ymax < m) {
            side = 1;
            k = topCrossing;
        } else if (m - ymin >= ymax - m) {
            side = 1;
            k = topCrossing;
        } else {
            side = 2;
            k = bottomCrossing;
        }
        if (poleSide != 0)
            side = poleSide;
        if (k < 0) // NaN latitudes: no crossing compared; any crossing will do.
            k = positions.at(0);
        insertPoleCap(polygon, k, side);
        const int index = int(std::find(positions.begin(), positions.end(), k) - positions.begin());
        positions.remove(index);
        kinds.remove(index);
        // The four cap points sit after position k: later edges moved by four.
        for (int& position : positions) {
            if (position > k)
                position += 4;
        }
    }

    if (positions.isEmpty())
        return {polygon};

    // Between an eastward crossing of the right edge and the crossing back, the ring goes on
    // beyond the right edge: move those points by one width so the polygon stays connected.
    if (kinds.at(0) == crossesLeftEdge) {
        const int first = positions.at(0);
        positions.remove(0);
        positions.append(first);
    }
    const int size = polygon.size();
    QPointF* points = polygon.data();
    for (int j = 0; j + 1 < positions.size(); j += 2) {
        const int e = positions.at(j + 1);
        int i = positions.at(j);
        do {
            i = i + 1 < size ? i + 1 : 0;
            points[i].rx() += w;
        } while (i != e);
    }

    if (!split)
        return {polygon};
    return splitAtRightEdge(polygon);
}

void CylindricalProjection::insertPoleCap(QPolygonF& polygon, int k, int side) const
{
    const double w = getWidth();
    const double half = w / 2.0;
    const QPointF a = polygon.at(k);
    const QPointF b = polygon.at(k + 1 < polygon.size() ? k + 1 : 0);
    // Where the edge meets the seam, from the distances of its ends to their nearest edge.
    const double da = half - std::abs(a.x() - half);
    const double db = half - std::abs(b.x() - half);
    const double yc = (da + db) != 0.0 ? a.y() + (b.y() - a.y()) * da / (db + da) : a.y();
    const double xa = a.x() <= half ? 0.0 : w;
    const double xb = a.x() <= half ? w : 0.0;
    const double yp = side == 1 ? 0.0 : getHeight();
    polygon.insert(k + 1, 4, QPointF());
    polygon[k + 1] = QPointF(xa, yc);
    polygon[k + 2] = QPointF(xa, yp);
    polygon[k + 3] = QPointF(xb, yp);
    polygon[k + 4] = QPointF(xb, yc);
}

QList<QPolygonF> CylindricalProjection::splitAtRightEdge(const QPolygonF& polygon) const
{
    const double w = getWidth();
    const double h = getHeight();
    QPainterPath map;
    map.addRect(0.0, 0.0, w, h);
    QPainterPath beyond;
    beyond.addRect(w, 0.0, w, h);
    QPainterPath shape;
    shape.addPolygon(withoutIdlePoints(polygon));
    QList<QPolygonF> result = shape.subtracted(beyond).toSubpathPolygons();
    result.append(shape.subtracted(map).toSubpathPolygons(QTransform::fromTranslate(-w, 0.0)));
    return result;
}

} // namespace Geometry
} // namespace Orbiscan
