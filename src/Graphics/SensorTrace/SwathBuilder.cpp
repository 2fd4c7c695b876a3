#include "Graphics/SensorTrace/SwathBuilder.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"

#include <QVector2D>

#include <algorithm>
#include <limits>
#include <utility>

namespace Orbiscan {
namespace Graphics {

namespace {

QSizeF currentMapSize()
{
    if (Geometry::currentProjection)
        return QSizeF(Geometry::currentProjection->getWidth(), Geometry::currentProjection->getHeight());
    return QSizeF(2.0, 1.0);
}

int sign(double v)
{
    return (v > 0) - (v < 0);
}

// Adds the crossing of the edge a-b with the ray from p towards -x to the winding number, by the
// scan-conversion rule (horizontal edges count for nothing), as QPolygonF::containsPoint does.
inline void wind(const QPointF& a, const QPointF& b, const QPointF& p, int& winding)
{
    const double y = p.y();
    // Most edges of a long ribbon lie above or below the point: decide that first.
    if ((y < a.y() && y < b.y()) || (y >= a.y() && y >= b.y()))
        return;
    if (qFuzzyCompare(a.y(), b.y()))
        return;
    const bool up = a.y() < b.y();
    const QPointF& lo = up ? a : b;
    const QPointF& hi = up ? b : a;
    const double x = lo.x() + (hi.x() - lo.x()) / (hi.y() - lo.y()) * (y - lo.y());
    if (x <= p.x())
        winding += up ? 1 : -1;
}

// Whether the polygon, filled by the winding rule, contains p or q: one pass over a ribbon that
// grows to thousands of points, instead of one per point.
bool containsEither(const QPolygonF& polygon, const QPointF& p, const QPointF& q)
{
    if (polygon.isEmpty())
        return false;
    int wp = 0;
    int wq = 0;
    const QPointF* v = polygon.constData();
    const int n = polygon.size();
    for (int i = 1; i < n; ++i) {
        wind(v[i - 1], v[i], p, wp);
        wind(v[i - 1], v[i], q, wq);
    }
    if (v[n - 1] != v[0]) {
        wind(v[n - 1], v[0], p, wp);
        wind(v[n - 1], v[0], q, wq);
    }
    return wp != 0 || wq != 0;
}

} // namespace

SwathBuilder::SwathBuilder(const QLineF& edge)
    : SwathBuilder(edge, currentMapSize())
{
}

SwathBuilder::SwathBuilder(const QLineF& edge, const QSizeF& mapSize)
    : width_(mapSize.width())
    , height_(mapSize.height())
{
    if (edge.p1() != edge.p2()) {
        lastEdge_ = edge;
        addEdge(edge.p1(), edge.p2());
    }
}

SwathBuilder::~SwathBuilder()
{
    setContinuation(nullptr);
}

SwathBuilder* SwathBuilder::takeContinuation()
{
    SwathBuilder* c = continuation_;
    continuation_ = nullptr;
    return c;
}

void SwathBuilder::setContinuation(SwathBuilder* next)
{
    if (continuation_ == next)
        return;
    if (continuation_) {
        // Two builders taking turns along the seam point at each other: cut the way back first.
        if (continuation_->continuation_ == this)
            continuation_->continuation_ = nullptr;
        delete continuation_;
    }
    continuation_ = next;
}

void SwathBuilder::addFootprint(const QPolygonF& footprint, const QVector2D& direction)
{
    if (footprint.isEmpty())
        return;
    QLineF e = crossTrackEdge(footprint, direction);
    const double r = e.length();
    normaliseEdge(e);

    const bool out1 = e.x1() < 0 || e.x1() > width_;
    const bool out2 = e.x2() < 0 || e.x2() > width_;

    if (continuation_ && out1 == out2) {
        closeAtSeam(e, direction);
        continuation_->addEdge(e.p1(), e.p2());
        split_ = true;
        return;
    }
    if ((e.x1() < 0 && e.x2() < 0) || (e.x1() > width_ && e.x2() > width_) || r > width_) {
        gap_ = true;
        return;
    }
    if (gap_) {
        setContinuation(new SwathBuilder(closeAtSeam(e, direction), mapSize()));
        split_ = true;
        return;
    }
    if (out1 != out2) {
        splitAtSeam(e, direction);
    } else if (!addEdge(e.p1(), e.p2())) {
        setContinuation(new SwathBuilder(closeAtSeam(e, direction), mapSize()));
        split_ = true;
        return;
    }
    lastEdge_ = e;
    gap_ = false;
}

QLineF SwathBuilder::crossTrackEdge(const QPolygonF& footprint, const QVector2D& direction)
{
    const double dx = direction.x();
    const double dy = direction.y();
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    QPointF p1 = footprint.value(0);
    QPointF p2 = p1;
    for (const QPointF& v : footprint) {
        const double s = v.x() * dy - v.y() * dx;
        if (s < lowest) {
            lowest = s;
            p1 = v;
        }
        if (s > highest) {
            highest = s;
            p2 = v;
        }
    }
    return QLineF(p1, p2);
}

void SwathBuilder::normaliseEdge(QLineF& e) const
{
    const double x1 = e.x1();
    const double y1 = e.y1();
    const double x2 = e.x2();
    const double y2 = e.y2();
    const double l0 = e.length();
    // The same two points joined the other way round, across the seam.
    const double l1 = QLineF(std::min(x1, x2) + width_ / 2, y1, std::max(x1, x2) - width_ / 2, y2).length();
    const double l = std::min(l0, l1);

    if (l > y1 + y2) {
        // Shorter over the top: up from the end farther from it.
        const QPointF k = y2 > y1 ? e.p2() : e.p1();
        const QPointF j = y2 > y1 ? e.p1() : e.p2();
        e = l0 > 2 * (y1 + y2) ? QLineF(k, QPointF(k.x(), 0)) : QLineF(k, QPointF(j.x(), 0));
    } else if (l > 2 * height_ - y1 - y2) {
        // Shorter over the bottom.
        const QPointF k = y1 > y2 ? e.p2() : e.p1();
        const QPointF j = y1 > y2 ? e.p1() : e.p2();
        e = l0 > 2 * (2 * height_ - y1 - y2) ? QLineF(k, QPointF(k.x(), height_)) : QLineF(k, QPointF(j.x(), height_));
    }
}

bool SwathBuilder::addEdge(QPointF p1, QPointF p2)
{
    if (containsEither(polygon_, p1, p2))
        return true;
    if (!polygon_.isEmpty()) {
        const QPointF first = polygon_.first();
        const QPointF last = polygon_.last();
        const double jump = width_ / 2;
        if (QLineF(p1, first).length() > jump || QLineF(p2, last).length() > jump)
            return false;
        // The ends would cross over: the edge came in the other way round.
        if (QLineF(p1, first).intersects(QLineF(p2, last), nullptr) == QLineF::BoundedIntersection &&
            !polygon_.contains(p1) && !polygon_.contains(p2))
            std::swap(p1, p2);
    }
    polygon_.prepend(p1);
    polygon_.append(p2);
    return true;
}

void SwathBuilder::addCorner(const QLineF& e)
{
    double y;
    if (std::min(e.y1(), e.y2()) == 0)
        y = 0;
    else if (std::max(e.y1(), e.y2()) == height_)
        y = height_;
    else
        return;
    const double x = std::min(e.x1(), e.x2()) < width_ / 2 ? 0 : width_;
    polygon_.prepend(QPointF(x, y));
}

QLineF SwathBuilder::closeAtSeam(const QLineF& e, const QVector2D& direction)
{
    // Nothing to close before the ribbon has a first and a last point.
    if (polygon_.isEmpty())
        return e;
    // An edge wholly on the left half is the ribbon's next edge seen across the left edge of
    // the map: it crossed the seam at x = W and goes on from x = 0; and the other way round.
    const bool leftHalf = e.x1() < width_ / 2 && e.x2() < width_ / 2;
    const double shift = leftHalf ? width_ : -width_;
    const QPointF s1(e.x1() + shift, e.y1());
    const QPointF s2(e.x2() + shift, e.y2());
    const QPointF f = polygon_.first();
    const QPointF l = polygon_.last();
    if (sign(direction.x()) == sign(f.x() - s1.x()))
        return e;

    QLineF a(s1, f);
    QLineF b(s2, l);
    if (a.intersects(b, nullptr) == QLineF::BoundedIntersection) {
        a = QLineF(s2, f);
        b = QLineF(s1, l);
    }
    const double seamX = leftHalf ? width_ : 0.0;
    const QLineF seam(seamX, 0, seamX, height_);
    QPointF pa;
    QPointF pb;
    // A side that runs along the seam never meets it.
    if (qFuzzyIsNull(a.dx()) || qFuzzyIsNull(b.dx()) || a.intersects(seam, &pa) == QLineF::NoIntersection ||
        b.intersects(seam, &pb) == QLineF::NoIntersection)
        return e;
    addEdge(pa, pb);
    return QLineF(pa.x() - shift, pa.y(), pb.x() - shift, pb.y());
}

void SwathBuilder::splitAtSeam(const QLineF& e, const QVector2D& direction)
{
    if (!continuation_) {
        setContinuation(new SwathBuilder(QLineF(), mapSize()));
        // The continuation takes the part at x = 0 when moving towards growing x, else the part
        // at x = W: its corner is on that side, whichever edge the footprint reaches past.
        const double toSide = direction.x() > 0 ? (std::min(e.x1(), e.x2()) < width_ / 2 ? 0.0 : -width_)
                                                : (std::min(e.x1(), e.x2()) < width_ / 2 ? width_ : 0.0);
        continuation_->addCorner(e.translated(toSide, 0));
    }
    SwathBuilder* p = direction.x() > 0 ? continuation_ : this;
    SwathBuilder* q = direction.x() > 0 ? this : continuation_;

    QPointF a = e.x1() <= e.x2() ? e.p1() : e.p2();
    QPointF b = e.x1() <= e.x2() ? e.p2() : e.p1();
    QPointF i;
    if (a.x() < 0) {
        e.intersects(QLineF(0, 0, 0, height_), &i);
        a.rx() += width_;
    } else {
        e.intersects(QLineF(width_, 0, width_, height_), &i);
        i.rx() -= width_;
        b.rx() -= width_;
    }
    const bool r1 = p->addEdge(b, i);
    i.rx() += width_;
    const bool r2 = q->addEdge(a, i);
    if (!r1 && !r2) {
        q->addEdge(b, i);
        p->addEdge(a, i);
        continuation_->setContinuation(this);
        split_ = true;
    }
}

} // namespace Graphics
} // namespace Orbiscan
