/*
 * Turns a curve with a parameter from 0 to 1 into polylines on the scene. generate builds an arc
 * by rotating its start vector and generateCurve takes a ready function; both store it with the
 * projection whose seams cut it, then call sample. sample emits the first point and walks the
 * steps, while refine halves a step recursively and emits end points only, so the sink gets the
 * points in curve order. Curve, projection and step are members shared by these calls, so the sink
 * must not start another run on the same object.
 */
#include "Geometry/PathGenerator.h"

#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"

#include <MathTools.h>
#include <MyException.h>

#include <QQuaternion>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Geometry {

namespace {

// The finest step, as a fraction of the arc: it bounds the number of steps per arc.
constexpr double smallestStep = 0.0001;
constexpr int largestStepCount = 10000;

double squaredDistance(const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return dx * dx + dy * dy;
}

} // namespace

PathGenerator::PathGenerator(PointSink sink)
    : sink_(std::move(sink))
{
}

PathGenerator::~PathGenerator() = default;

void PathGenerator::setTolerance(double tolerance)
{
    tolerance_ = std::abs(tolerance);
}

double PathGenerator::getTolerance() const
{
    return tolerance_;
}

void PathGenerator::setStep(double step)
{
    step_ = std::abs(step);
    // The negated test also catches a NaN, which a plain step_ < smallestStep would let through.
    if (!(step_ >= smallestStep))
        step_ = smallestStep;
}

double PathGenerator::getStep() const
{
    return step_;
}

void PathGenerator::setMinStepCount(unsigned int count)
{
    minStepCount_ = count;
}

unsigned int PathGenerator::getMinStepCount() const
{
    return minStepCount_;
}

void PathGenerator::setMaxDepth(int depth)
{
    maxDepth_ = depth;
}

int PathGenerator::getMaxDepth() const
{
    return maxDepth_;
}

void PathGenerator::emitPoint(const QPointF& point, bool newPiece) const
{
    sink_(point, newPiece);
}

QPointF PathGenerator::pointAt(double s) const
{
    return curve_(s);
}

void PathGenerator::generate(const GeoCoord& a, const GeoCoord& b, double stepDegrees)
{
    if (!currentProjection || !currentCoordSystem)
        throw MyException(QStringLiteral("No current projection or coordinate system in PathGenerator::generate"));
    const QVector3D ca = currentCoordSystem->toCartesian(a);
    const QVector3D cb = currentCoordSystem->toCartesian(b);
    const QVector3D na = ca.normalized();
    const QVector3D nb = cb.normalized();
    const QVector3D normal = QVector3D::crossProduct(na, nb);
    // Identical or opposite points: no plane, hence no arc. Opposite points rarely give an
    // exactly null normal in single precision, so a normal too short to normalise counts too.
    // A point that is not a number has no plane either: it must not reach the sink.
    const QVector3D axis = normal.normalized();
    // Returning here leaves step_ as it was and comes before the sink test, so such a pair does
    // not throw for an empty sink.
    if (axis.isNull() || !std::isfinite(axis.x()) || !std::isfinite(axis.y()) || !std::isfinite(axis.z()))
        return;
    if (!sink_)
        throw MyException(QStringLiteral("Empty point sink in PathGenerator::generate"));

    start_ = ca;
    axis_ = axis;
    // atan2 of sine and cosine stays accurate near 0 and 180 degrees, where acos of the dot
    // product loses digits.
    arcDegrees_ = std::atan2(double(normal.length()), double(QVector3D::dotProduct(na, nb))) * 180.0 / PI;
    // An arc of 40 degrees stepped by 15 gives 0.375, which the loop in sample turns into three
    // steps ending at 0.375, 0.75 and 1; a step longer than the arc gives 1.
    step_ = std::min(stepDegrees / arcDegrees_, 1.0);
    projection_ = currentProjection;
    curve_ = [this](double s) {
        const QVector3D v = QQuaternion::fromAxisAndAngle(axis_, float(s * arcDegrees_)).rotatedVector(start_);
        const GeoPosition g = currentCoordSystem->toGeographic(v);
        return currentProjection->project(GeoCoord(g.latitude, g.longitude));
    };
    sample();
}

void PathGenerator::generateCurve(Curve curve, const Projection* projection)
{
    projection_ = projection ? projection : currentProjection;
    if (!projection_)
        throw MyException(QStringLiteral("No projection in PathGenerator::generateCurve"));
    if (!sink_ || !curve)
        throw MyException(QStringLiteral("Empty point sink or curve in PathGenerator::generateCurve"));
    curve_ = std::move(curve);
    sample();
}

void PathGenerator::sample()
{
    const QPointF first = pointAt(0.0);
    emitPoint(first, true);
    const QPointF last = pointAt(1.0);

    // When one step is enough and no seam lies between the ends, step_ goes unused and halving
    // alone sets the spacing.
    if (minStepCount_ < 2 && !projection_->cutSegment(first, last, nullptr, nullptr, nullptr)) {
        refine(0.0, 1.0, first, last, 0, true);
        return;
    }

    // A count of 0 asks for no more than one step.
    const unsigned int count = std::max(minStepCount_, 1u);
    double n = std::abs(std::min(step_, 1.0 / double(count)));
    int steps;
    if (n > smallestStep) {
        steps = std::max(1, int(std::ceil(1.0 / n)));
    } else {
        n = smallestStep;
        steps = largestStepCount;
    }
    step_ = n;

    double s0 = 0.0;
    QPointF prev = first;
    for (int i = 0; i < steps; ++i) {
        const double s1 = std::min(s0 + n, 1.0);
        const QPointF cur = pointAt(s1);
        QPointF e1;
        QPointF e2;
        double t = 0.0;
        if (projection_->cutSegment(prev, cur, &e1, &e2, &t)) {
            // t is a fraction of this step, not of the curve: between 0.25 and 0.5, t = 0.5 gives
            // 0.375.
            const double sc = s0 + (s1 - s0) * t;
            refine(s0, sc, prev, e1, 0);
            emitPoint(e2, true);
            refine(sc, s1, e2, cur, 0);
        } else {
            refine(s0, s1, prev, cur, 0, true);
        }
        prev = cur;
        s0 = s1;
    }
}

void PathGenerator::refine(double s0, double s1, const QPointF& p, const QPointF& q, int depth, bool seamFree)
{
    QPointF e1;
    QPointF e2;
    const bool seam = !seamFree && projection_->cutSegment(p, q, &e1, &e2, nullptr);
    if (depth <= maxDepth_) {
        // The jump from e1 to e2 is left out: it does not shrink with halving, so counting it
        // could drive every seam crossing to the depth limit.
        const double length = seam ? squaredDistance(p, e1) + squaredDistance(e2, q) : squaredDistance(p, q);
        // Both sides are squared, so a tolerance of 0.0025 accepts a piece 0.05 long; a NaN length
        // fails the test and ends the halving.
        if (length > tolerance_) {
            const double sm = (s0 + s1) / 2.0;
            const QPointF m = pointAt(sm);
            refine(s0, sm, p, m, depth + 1);
            refine(sm, s1, m, q, depth + 1);
            return;
        }
    }
    if (seam) {
        emitPoint(e1, false);
        emitPoint(e2, true);
    }
    emitPoint(q, false);
}

} // namespace Geometry
} // namespace Orbiscan
