#pragma once

#include "Geometry/GeoCoord.h"

#include <QPointF>
#include <QVector3D>

#include <functional>

namespace Orbiscan {
namespace Geometry {

class Projection;

/*!
 * Samples the great-circle arc between two geographic points of the current coordinate
 * system and hands the projected scene points, one at a time, to a sink that builds
 * polylines. It steps along the arc, halves each step until its projected piece is short
 * enough on the scene, and starts a new piece wherever the current projection reports a seam.
 *
 * Life: built with its sink and default settings (tolerance 0.0025, step 1, minimum step
 * count 1, maximum depth 15); generate may be called any number of times and reads the
 * current projection and coordinate system at each call. generate overwrites the step with
 * the fraction of the arc it used.
 */
class PathGenerator
{
public:
    //! Receives every output point; newPiece true means the point starts a new polyline.
    using PointSink = std::function<void(const QPointF& scenePoint, bool newPiece)>;
    //! A curve of the map: the scene point at parameter t of [0, 1].
    using Curve = std::function<QPointF(double t)>;

    explicit PathGenerator(PointSink sink);
    virtual ~PathGenerator();

    PathGenerator(const PathGenerator&) = delete;
    PathGenerator& operator=(const PathGenerator&) = delete;

    //! Largest accepted squared scene length of one emitted piece; the absolute value is kept.
    void setTolerance(double tolerance);
    double getTolerance() const;
    //! Sampling step as a fraction of the arc: the absolute value, at least 0.0001.
    void setStep(double step);
    double getStep() const;
    //! The arc is cut into at least this many steps; 0 counts as 1.
    void setMinStepCount(unsigned int count);
    unsigned int getMinStepCount() const;
    //! Deepest halving level below each step.
    void setMaxDepth(int depth);
    int getMaxDepth() const;

    /*!
     * Samples the arc from a to b, stepping stepDegrees along it. Identical or opposite points
     * span no single great circle and give nothing.
     * \throws MyException when the sink is empty or there is no current projection or
     * coordinate system.
     */
    void generate(const GeoCoord& a, const GeoCoord& b, double stepDegrees);

    /*!
     * Samples another curve the same way as an arc, with the present step and minimum step
     * count (the step is kept), cutting it where \a projection (the current projection when
     * null) reports a seam.
     * \throws MyException when the sink or the curve is empty or there is no projection.
     */
    void generateCurve(Curve curve, const Projection* projection = nullptr);

private:
    // Steps along curve_ from 0 to 1 and refines each step.
    void sample();
    //! The projected point at fraction s of the curve being sampled.
    QPointF pointAt(double s) const;
    // seamFree: the caller has just found that the segment crosses no seam.
    void refine(double s0, double s1, const QPointF& p, const QPointF& q, int depth, bool seamFree = false);
    void emitPoint(const QPointF& point, bool newPiece) const;

    PointSink sink_;
    double tolerance_ = 0.0025;
    double step_ = 1.0;
    unsigned int minStepCount_ = 1;
    int maxDepth_ = 15;

    // The curve being sampled (for an arc, the rotation of start_ below) and the projection
    // whose seams cut it.
    Curve curve_;
    const Projection* projection_ = nullptr;
    // The arc being sampled: its start point (keeping its distance from the centre), the unit
    // normal of its plane and its angle in degrees.
    QVector3D start_;
    QVector3D axis_;
    double arcDegrees_ = 0.0;
};

} // namespace Geometry
} // namespace Orbiscan
