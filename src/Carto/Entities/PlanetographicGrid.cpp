/*
 * Draws meridians and parallels on a body, cut at the horizon and at the edges of the map. Each
 * graphics pass gathers what the drawing depends on and rebuilds the curves only if something
 * differs from the last build. A rebuild samples each line at a density chosen from the body's
 * size on screen, and passes the visible points through append and flush, which share polyline_ as
 * the piece in progress. init must have found a view, and the parent transform and observer must
 * be set, before lines can be drawn.
 */
#include "Carto/Entities/PlanetographicGrid.h"

#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/FiniteValues.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/Projection.h"
#include "Graphics/Scene.h"

#include <MathTools.h>
#include <MyException.h>

#include <QGraphicsView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orbiscan {
namespace Carto {

namespace {

using Geometry::isFinite;

constexpr double lineSpacing = 10.0;
// Just under a full turn, so that the line at 360 does not repeat the one at 0: with a step of 10
// the values run from 0 to 350, which makes 36 lines.
constexpr double lastValue = 359.999999999;
constexpr int pixelsPerInterval = 8;
constexpr int mostIntervals = 64;

// Equal, or both NaN: a body whose centre has no place on the map has bounds of NaN, the same
// at every pass.
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool same(const QRectF& a, const QRectF& b)
{
    return same(a.x(), b.x()) && same(a.y(), b.y()) && same(a.width(), b.width()) && same(a.height(), b.height());
}

} // namespace

PlanetographicGrid::PlanetographicGrid(double radius, Geometry::Transform* bodyRotation)
    : radius_(radius)
    , bodyRotation_(bodyRotation)
{
    curves_.setZValue(104);
    curves_.setVisible(false);
}

// The curve group is a member: it leaves the scene as it is destroyed.
PlanetographicGrid::~PlanetographicGrid() = default;

void PlanetographicGrid::init(Graphics::Scene* scene, Updater* updater)
{
    // The scene is required, but the updater may be null; the grid is then not registered and has
    // to be refreshed by its owner.
    if (!scene)
        throw MyException(QStringLiteral("Invalid Scene in %1").arg(QStringLiteral("init")));
    if (updater)
        updater->registerUpdatable(this);
    scene->addItem(&curves_);
    // Throws when no view shows the scene; the first view is the world view.
    scene->getWorldView();
    view_ = scene->views().constFirst();
}

UpdateTrigger PlanetographicGrid::getUpdateTrigger(UpdatableMode /*mode*/) const
{
    return TimeTrigger;
}

int PlanetographicGrid::getUpdateFlags(UpdatableMode /*mode*/) const
{
    return 2;
}

void PlanetographicGrid::setParentTransform(Geometry::Transform* parent)
{
    parentTransform_ = parent;
}

void PlanetographicGrid::setVisible(bool visible)
{
    // Showing the grid does not build it. Passes skip a hidden grid, so the next pass after this
    // call brings the curves up to date, or keeps them if nothing has changed.
    curves_.setVisible(visible);
}

Geometry::GeometricalPath* PlanetographicGrid::createVisibilityPath()
{
    return new Geometry::GeometricalPath(bodyRotation_, observer_->getRotation());
}

QVector3D PlanetographicGrid::toCartesian(double latitude, double longitude) const
{
    return sph2cart(QVector3D(float(latitude), float(longitude), float(radius_)));
}

// Gives about one interval per 8 pixels, with 64 as the ceiling: 100 pixels give 12 intervals, and
// 1000 would give 125 but are held to 64. Below 16 pixels the result is 0, which tells
// drawLineFamily to draw nothing.
int PlanetographicGrid::intervalCount(int pixelSize)
{
    int n = pixelSize / pixelsPerInterval;
    if (n > mostIntervals - 1)
        n = mostIntervals;
    return n <= 1 ? 0 : n;
}

// Estimates the body's extent from its centre and 30 points, at latitudes -72, -36, 0, 36 and 72
// on six longitudes. They are lifted to 1.2 radii to leave a margin around the disc.
QRectF PlanetographicGrid::getSceneBounds() const
{
    const QPointF centre = projectPoint(QVector3D());
    double minX = centre.x();
    double maxX = centre.x();
    double minY = centre.y();
    double maxY = centre.y();
    for (int lon = 0; lon < 360; lon += 60) {
        for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            const QPointF p = projectPoint(toCartesian(t * 180.0 - 90.0, lon) * 1.2f);
            // The argument order matters: with the running value first, std::min and std::max
            // ignore a sample that is NaN. A NaN centre, however, stays in the bounds to the end.
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

bool PlanetographicGrid::Inputs::operator==(const Inputs& other) const
{
    // Plain == would find two NaN values different and force a rebuild at each pass, hence same()
    // for the centre longitude and the bounds.
    return projection == other.projection && projectionOrientation == other.projectionOrientation &&
           same(centreLongitude, other.centreLongitude) && coordSystem == other.coordSystem &&
           bodyOrigin == other.bodyOrigin && bodyOrientation == other.bodyOrientation &&
           visibilityPath == other.visibilityPath && observerOrigin == other.observerOrigin &&
           observerOrientation == other.observerOrientation && viewTransform == other.viewTransform &&
           viewportSize == other.viewportSize && same(bounds, other.bounds);
}

// Anything new that influences the drawn lines must be added here and to the comparison, or the
// grid will keep showing outdated curves.
PlanetographicGrid::Inputs PlanetographicGrid::currentInputs(const QRectF& bounds) const
{
    Inputs inputs;
    inputs.projection = Geometry::currentProjection;
    if (Geometry::currentProjection) {
        // The projection's settings are recorded beside its pointer because they can change while
        // the object stays the same.
        inputs.projectionOrientation = Geometry::currentProjection->orientation();
        inputs.centreLongitude = Geometry::currentProjection->centreLongitude();
    }
    inputs.coordSystem = Geometry::currentCoordSystem;
    // The frame's present place in the root frame: the nodes' offsets and quaternions at this pass.
    const Geometry::GeometricalPath toRoot(parentTransform_);
    inputs.bodyOrigin = toRoot.getOrigin();
    inputs.bodyOrientation = toRoot.getOrientation();
    inputs.visibilityPath = visibilityPath_;
    if (visibilityPath_) {
        inputs.observerOrigin = visibilityPath_->getOrigin();
        inputs.observerOrientation = visibilityPath_->getOrientation();
    }
    // The viewport transform covers scrolling as well as zoom, so moving the view also leads to a
    // rebuild.
    inputs.viewTransform = view_->viewportTransform();
    inputs.viewportSize = view_->viewport()->size();
    inputs.bounds = bounds;
    return inputs;
}

void PlanetographicGrid::updateGraphics(const MyTime& /*time*/)
{
    if (!curves_.isVisible())
        return;
    if (!view_) {
        curves_.clear();
        lines_.clear();
        built_ = false;
        return;
    }
    // The bounds throw, as every projection of the grid does, when the frame is not in the tree.
    const QRectF bounds = getSceneBounds();
    const Inputs inputs = currentInputs(bounds);
    // An empty result counts as built too: a body outside the view is not tried again until one of
    // the inputs changes.
    if (built_ && inputs == builtFrom_)
        return;
    rebuild(bounds);
    builtFrom_ = inputs;
    built_ = true;
}

void PlanetographicGrid::rebuild(const QRectF& bounds)
{
    curves_.clear();
    lines_.clear();
    // Normalized because the view's mapping may flip an axis, which would give the rectangle a
    // negative width or height.
    const QRectF viewRect = QRectF(view_->mapToScene(QPoint(0, 0)),
                                   view_->mapToScene(QPoint(view_->viewport()->width(), view_->viewport()->height())))
                                .normalized();
    if (!viewRect.intersects(bounds))
        return;
    const QPoint tl = view_->mapFromScene(bounds.topLeft());
    const QPoint br = view_->mapFromScene(bounds.bottomRight());
    // Width plus height in pixels, so bounds shown as 60 by 40 give 100 and therefore 12 intervals
    // per line.
    const int pixelSize = std::abs(br.x() - tl.x()) + std::abs(br.y() - tl.y());

    // Meridians: v is the longitude and t runs from the south pole to the north pole, with t = 0.5
    // on the equator. In the second family v is the latitude and t covers longitudes 0 to 180, so
    // v = 80 and v = 100 are the two halves of the same parallel.
    drawLineFamily(lineSpacing, pixelSize, [](double t, double v) { return QPointF(180.0 * t - 90.0, v); });
    // Values past 90 lie beyond the pole: each parallel comes as two half circles.
    drawLineFamily(lineSpacing, pixelSize, [](double t, double v) { return QPointF(v, 180.0 * t); });
}

// Walks each line through n + 1 samples, so that both ends are included, and keeps only the
// stretches in front of the horizon. previousVisible holds the side the walk is on and flips only
// when a crossing point has been found.
void PlanetographicGrid::drawLineFamily(double step, int pixelSize, const Mapping& mapping)
{
    const int n = intervalCount(pixelSize);
    if (n == 0)
        return;
    const double dt = 1.0 / n;
    for (double v = 0.0; v < lastValue; v += step) {
        polyline_.clear();
        QVector3D previous;
        bool previousVisible = isVisible(previous);
        for (int i = 0; i <= n; ++i) {
            const QPointF geo = mapping(i * dt, v);
            const QVector3D sample = toCartesian(geo.x(), geo.y());
            // The horizon is crossed exactly when the visibility changes; a hidden sample is only
            // projected when it is needed.
            const bool sampleVisible = isVisible(sample);
            QVector3D crossing;
            // If the visibility differs but no crossing is found, the side is kept: a visible
            // stretch goes on through this sample, and the next sample is tested against the same
            // side again.
            if (sampleVisible != previousVisible && getHorizonCrossing(previous, sample, &crossing)) {
                const QPointF crossingPoint = projectPoint(crossing);
                if (isFinite(crossingPoint))
                    append(crossingPoint);
                // Going behind the horizon, the crossing ends the piece. Coming back, the crossing
                // starts a new one and the sample follows it, so the line meets the horizon on
                // both sides.
                if (previousVisible) {
                    flush();
                } else {
                    const QPointF scenePoint = projectPoint(sample);
                    if (isFinite(scenePoint))
                        append(scenePoint);
                }
                previousVisible = !previousVisible;
            } else if (previousVisible) {
                const QPointF scenePoint = projectPoint(sample);
                // Points without a finite place on the map are left out, and the piece carries on
                // with the next finite one.
                if (isFinite(scenePoint))
                    append(scenePoint);
            }
            previous = sample;
        }
        // Ends the piece with its line; otherwise the next line would start from this one's last
        // point.
        flush();
    }
}

void PlanetographicGrid::append(const QPointF& scenePoint)
{
    QPointF edgeA;
    QPointF edgeB;
    // The emptiness test must come first, since last() needs a point. When the projection cuts the
    // segment, the current piece ends at edgeA and a new one starts at edgeB, so no stroke joins
    // the two.
    if (!polyline_.isEmpty() && Geometry::currentProjection &&
        Geometry::currentProjection->cutSegment(polyline_.last(), scenePoint, &edgeA, &edgeB, nullptr)) {
        polyline_.append(edgeA);
        flush();
        polyline_.append(edgeB);
    }
    polyline_.append(scenePoint);
}

void PlanetographicGrid::flush()
{
    // A single point is no line.
    if (polyline_.size() > 1) {
        curves_.addCurve(polyline_, Qt::green);
        // lines_ holds the same pieces as curves_, and both are cleared together, so they must
        // also be filled together.
        lines_.append(polyline_);
    }
    polyline_.clear();
}

} // namespace Carto
} // namespace Orbiscan
