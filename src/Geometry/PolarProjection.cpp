#include "Geometry/PolarProjection.h"

#include <MathTools.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Geometry {

namespace {

// Rim arcs are drawn with this many points per whole turn.
constexpr double rimPointsPerTurn = 512.0;

const SceneCoord discCentres[2] = {SceneCoord(0.5, 0.5), SceneCoord(1.5, 0.5)};

// Two scene points lie in the same disc; the line x = 1 between the discs belongs to neither.
bool sameDisc(const SceneCoord& a, const SceneCoord& b)
{
    return (a.x() < 1.0 && b.x() < 1.0) || (a.x() > 1.0 && b.x() > 1.0);
}

// Moves a point along the ray from its disc centre onto the rim.
SceneCoord snapToRim(const SceneCoord& p)
{
    const SceneCoord& c = p.x() <= 1.0 ? discCentres[0] : discCentres[1];
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0))
        return SceneCoord(c.x() + 0.5, c.y());
    return SceneCoord(c.x() + 0.5 * dx / length, c.y() + 0.5 * dy / length);
}

bool isDuplicate(const QPolygonF& polygon, const SceneCoord& p)
{
    if (polygon.isEmpty())
        return false;
    const auto near = [&p](const QPointF& q) {
        return std::abs(q.x() - p.x()) <= 1e-5 && std::abs(q.y() - p.y()) <= 1e-5;
    };
    return near(polygon.last()) || near(polygon.first());
}

void appendUnlessDuplicate(QPolygonF& polygon, const SceneCoord& p)
{
    if (!isDuplicate(polygon, p))
        polygon.append(p);
}

// Angle of a scene point about a disc centre, in [0, 2 pi).
double angleAbout(const SceneCoord& c, const SceneCoord& p)
{
    double a = std::atan2(p.y() - c.y(), p.x() - c.x());
    if (a < 0.0)
        a += 2.0 * PI;
    if (a >= 2.0 * PI)
        a = 0.0;
    return a;
}

/*
 * Appends the rim of disc `hemisphere` from P to Q, without P, ending at Q's angle. A ring
 * whose interior lies to the left of its edges in the (longitude, latitude) plane (flag 0)
 * has the inside of both hemispheres on the side of decreasing scene angle, so its arcs turn
 * that way; a ring with its interior on the right (flag 1) turns the other way. The arc is
 * taken whole even beyond half a turn: a ring that spans more than half the equator closes
 * over the long way.
 */
void appendRimArc(QPolygonF& polygon, const SceneCoord& p, const SceneCoord& q, int hemisphere, int orientationFlag)
{
    Q_ASSERT_X((hemisphere == 0) || (hemisphere == 1), "src/Geometry/PolarProjection",
               "( hemisphere == 0 ) || ( hemisphere == 1 )");
    if (std::abs(p.x() - q.x()) <= 1e-6 && std::abs(p.y() - q.y()) <= 1e-6)
        return;
    const SceneCoord& c = discCentres[hemisphere == 1 ? 1 : 0];
    const double u = angleAbout(c, p);
    const double v = angleAbout(c, q);
    double extent = v - u;
    if (orientationFlag == 0) {
        if (extent >= 0.0)
            extent -= 2.0 * PI;
    } else if (extent < 0.0) {
        extent += 2.0 * PI;
    }
    const int n = int(std::trunc(std::abs(extent) * rimPointsPerTurn / (2.0 * PI)));
    for (int k = 1; k <= n; ++k) {
        const double angle = u + k * extent / n;
        polygon.append(SceneCoord(c.x() + 0.5 * std::cos(angle), c.y() + 0.5 * std::sin(angle)));
    }
}

/*
 * 1 when the ring's interior lies to the right of its first edge in the plane of
 * (longitude, latitude), else 0. A first edge of zero length says nothing, so the first edge
 * that has a length is taken.
 */
int ringOrientation(const QVector<GeoCoord>& ring)
{
    Q_ASSERT_X(ring.size() >= 2, "src/Geometry/PolarProjection", "polygon.size() >= 2");
    QPolygonF plane;
    plane.reserve(ring.size());
    for (const GeoCoord& g : ring)
        plane.append(QPointF(g.y(), g.x()));
    for (int i = 0; i < plane.size(); ++i) {
        const QPointF& p0 = plane[i];
        const QPointF& p1 = plane[(i + 1) % plane.size()];
        const double dlon = p1.x() - p0.x();
        const double dlat = p1.y() - p0.y();
        const double length = std::sqrt(dlon * dlon + dlat * dlat);
        if (!(length > 0.0))
            continue;
        const QPointF m = (p0 + p1) / 2.0;
        const QPointF probe(m.x() + 0.1 * dlat / length, m.y() - 0.1 * dlon / length);
        return plane.containsPoint(probe, Qt::OddEvenFill) ? 1 : 0;
    }
    return 0;
}

} // namespace

const QString PolarProjection::NAME = QStringLiteral("Polar");

PolarProjection::PolarProjection()
    : Projection(NAME, 2.0, 1.0)
{
}

PolarProjection::~PolarProjection() = default;

bool PolarProjection::canMoveCentre() const
{
    return true;
}

void PolarProjection::moveCentre(const SceneCoord& from, const SceneCoord& to)
{
    const bool left = from.x() < 1.0 && to.x() < 1.0;
    const bool right = from.x() > 1.0 && to.x() > 1.0;
    if (!left && !right)
        return;
    const float cx = left ? 0.5f : 1.5f;
    const float sign = left ? -1.0f : 1.0f;
    const float ax = 2.0f * (float(from.x()) - cx);
    const float ay = 2.0f * (float(from.y()) - 0.5f);
    const float bx = 2.0f * (float(to.x()) - cx);
    const float by = 2.0f * (float(to.y()) - 0.5f);
    const float a2 = ax * ax + ay * ay;
    const float b2 = bx * bx + by * by;
    if (!(a2 <= 1.0f) || !(b2 <= 1.0f))
        return;
    // The points of the sphere under the two pointer positions, in the turned frame.
    const QVector3D va(ax, sign * ay, std::sqrt(1.0f - a2));
    const QVector3D vb(bx, sign * by, std::sqrt(1.0f - b2));
    QQuaternion turn;
    if (!SphereRotation::turnBetween(va, vb, &turn))
        return;
    changeOrientation(turn * orientation_);
}

void PolarProjection::orientationChanged()
{
    rotation_ = SphereRotation(orientation_);
}

inline SceneCoord PolarProjection::projectPoint(const GeoCoord& geo) const
{
    if (rotation_.isAboutPolarAxis()) {
        // Turned about the pole only: the latitude stays and the longitude turns, so the turned
        // unit vector comes straight from the two angles, already of unit length.
        double sinLat;
        double c;
        double sl;
        double cl;
        SphereRotation::sinCosDegrees(geo.x(), &sinLat, &c);
        SphereRotation::sinCosDegrees(geo.y(), &sl, &cl);
        const double hx = 0.5 * c * (rotation_.polarCos() * cl - rotation_.polarSin() * sl);
        const double hy = 0.5 * c * (rotation_.polarSin() * cl + rotation_.polarCos() * sl);
        if (sinLat > 0.0)
            return SceneCoord(0.5 + hx, 0.5 - hy);
        return SceneCoord(1.5 - hx, 0.5 - hy);
    }
    // Orthographic: with w the turned unit vector, r cos(lon') and r sin(lon') are half its
    // x and y, so no angle needs reading back.
    double wx;
    double wy;
    double wz;
    rotation_.turnedUnitVector(geo, &wx, &wy, &wz);
    const double hx = 0.5 * wx;
    const double hy = 0.5 * wy;
    // The equator itself goes to the southern disc.
    if (wz > 0.0)
        return SceneCoord(0.5 + hx, 0.5 - hy);
    return SceneCoord(1.5 - hx, 0.5 - hy);
}

SceneCoord PolarProjection::project(const GeoCoord& geo) const
{
    return projectPoint(geo);
}

GeoCoord PolarProjection::unproject(const SceneCoord& scene) const
{
    const bool north = scene.x() < 1.0;
    const float a = 2.0f * (float(scene.x()) - (north ? 0.5f : 1.5f));
    const float b = 2.0f * (float(scene.y()) - 0.5f);
    const float length2 = a * a + b * b;
    if (!(length2 <= 1.0f))
        return GeoCoord(0.0, 0.0);
    // The point of the turned sphere under the scene point, the inverse of project.
    const float height = std::sqrt(1.0f - length2);
    const QVector3D w = north ? QVector3D(a, -b, height) : QVector3D(-a, -b, -height);
    return SphereRotation::toGeoCoord(rotation_.rotateVectorBack(w));
}

QVector2D PolarProjection::sceneDirection(const SceneCoord&, const SceneCoord&) const
{
    return QVector2D();
}

GeoCoord PolarProjection::cutPoint(const GeoCoord& g1, const GeoCoord& g2)
{
    // The two unit vectors have the same length, so the mean only needs bringing back to it;
    // opposite points have no mean direction and give (0, 0).
    const QVector3D u1 = SphereRotation::unitVector(g1);
    const QVector3D u2 = SphereRotation::unitVector(g2);
    const QVector3D m = ((u1 + u2) / 2.0f).normalized() * u1.length();
    return SphereRotation::toGeoCoord(m);
}

void PolarProjection::rimImages(const GeoCoord& g1, const GeoCoord& g2, const SceneCoord& a, SceneCoord* first,
                                SceneCoord* second) const
{
    SceneCoord e1 = projectPoint(cutPoint(g1, g2));
    SceneCoord e2(2.0 - e1.x(), e1.y());
    if (!sameDisc(e1, a))
        std::swap(e1, e2);
    *first = e1;
    *second = e2;
}

bool PolarProjection::cutSegment(const SceneCoord& a, const SceneCoord& b, SceneCoord* edgeA, SceneCoord* edgeB,
                                 double* t) const
{
    if (sameDisc(a, b))
        return false;
    SceneCoord e1;
    SceneCoord e2;
    rimImages(unproject(a), unproject(b), a, &e1, &e2);
    const double da = std::hypot(a.x() - e1.x(), a.y() - e1.y());
    const double db = std::hypot(e2.x() - b.x(), e2.y() - b.y());
    // Both ends on the rim at the crossing itself: the segment is all crossing; take its middle.
    const double sum = da + db;
    const double fraction = sum > 0.0 ? da / sum : 0.5;
    if (edgeA)
        *edgeA = e1;
    if (edgeB)
        *edgeB = e2;
    if (t)
        *t = fraction;
    return true;
}

QList<QPolygonF> PolarProjection::projectPolyline(const QVector<GeoCoord>& path) const
{
    QList<QPolygonF> result;
    const int n = path.size();
    if (n < 2)
        return result;
    // All points first; then each run in one disc is copied out once, at its size.
    std::vector<SceneCoord> own;
    SceneCoord* const p = pointBuffer(n, own);
    for (int i = 0; i < n; ++i)
        p[i] = projectPoint(path[i]);
    int from = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (!sameDisc(p[i], p[i + 1])) {
            result.append(QPolygonF(QVector<QPointF>(p + from, p + i + 1)));
            from = i + 1;
        }
    }
    result.append(QPolygonF(QVector<QPointF>(p + from, p + n)));
    return result;
}

QList<QPolygonF> PolarProjection::projectPolygon(const QVector<GeoCoord>& ring, bool, int) const
{
    QList<QPolygonF> result;
    const int n = ring.size();
    if (n < 2)
        return result;
    const int orientationFlag = ringOrientation(ring);

    QPolygonF polygons[2];
    SceneCoord a = projectPoint(ring[0]);
    int s = a.x() > 1.0 ? 1 : 0;
    polygons[s].append(a);
    bool closing = false;
    for (int i = 0; i < n; ++i) {
        const int next = (i + 1) % n;
        const SceneCoord b = projectPoint(ring[next]);
        if (sameDisc(a, b)) {
            appendUnlessDuplicate(polygons[s], b);
        } else {
            SceneCoord e1;
            SceneCoord e2;
            rimImages(ring[i], ring[next], a, &e1, &e2);
            e1 = snapToRim(e1);
            e2 = snapToRim(e2);
            polygons[s].append(e1);
            if (closing) {
                if (polygons[s].size() > 2) {
                    appendRimArc(polygons[s], e1, polygons[s].first(), s, orientationFlag);
                    result.append(polygons[s]);
                }
                polygons[s].clear();
            }
            s = 1 - s;
            if (!polygons[s].isEmpty())
                appendRimArc(polygons[s], polygons[s].last(), e2, s, orientationFlag);
            polygons[s].append(e2);
            appendUnlessDuplicate(polygons[s], b);
            closing = !closing;
        }
        a = b;
    }
    for (const QPolygonF& polygon : polygons) {
        if (!polygon.isEmpty())
            result.append(polygon);
    }
    return result;
}

bool PolarProjection::isOnMap(const SceneCoord& scene) const
{
    const double dy = scene.y() - 0.5;
    const double west = scene.x() - 0.5;
    const double east = scene.x() - 1.5;
    return west * west + dy * dy <= 0.25 || east * east + dy * dy <= 0.25;
}

void PolarProjection::paintBackground(QPainter* painter, const QRectF& rect) const
{
    if (!painter)
        return;
    painter->save();
    painter->fillRect(rect, QBrush(Qt::darkGray, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, true);
    // In scene units a pen would be as wide as a disc: fill only.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->drawEllipse(QRectF(QRect(0, 0, 1, 1)));
    painter->drawEllipse(QRectF(QRect(1, 0, 1, 1)));
    painter->restore();
}

} // namespace Geometry
} // namespace Orbiscan
