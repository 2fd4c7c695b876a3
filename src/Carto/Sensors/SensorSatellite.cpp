/*
 * Draws a satellite sensor's contour and its trace as time moves on. Initialisation picks the
 * contour computation by mode: the surface mode casts the ring of directions onto the body, the
 * others push it far away into the root frame. A graphics pass recomputes the contour if the time
 * has changed, feeds the trace and then projects the contour into its item. The surface
 * computation joins hits, bisected boundary points and limb arcs into one ring, or uses the whole
 * limb when the body lies inside the field of view.
 */
#include "Carto/Sensors/SensorSatellite.h"

#include "Carto/Entities/Body.h"
#include "Carto/Sensors/ComputeSection.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/Projection.h"
#include "Graphics/ItemLifeGuard.h"
#include "Graphics/Scene.h"
#include "Graphics/SensorTrace/SensorTrace.h"
#include "Graphics/SurfaceItem.h"

#include <CommonLineStyle.h>
#include <CommonSensorProp.h>
#include <MathTools.h>
#include <MyDuration.h>
#include <MyException.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

const int contourZValue = 108;
const int traceZValue = 107;
// Refined points per crossing of the limb.
const int maximumRefinedPoints = 21;
// Bisections per crossing; a single-precision index stops changing long before.
const int maximumBisections = 64;

QString azimuthElevationText()
{
    return QCoreApplication::translate("Orbiscan::Carto::SensorSatellite",
                                       "Azimuth-Elevation sensor not available for satellites");
}

// acos of a dot product of unit vectors, kept defined where rounding passes +-1.
float clampedAcos(float cosine)
{
    return std::acos(std::min(1.0f, std::max(-1.0f, cosine)));
}

} // namespace

// CommonSensor is a virtual base, so for a SensorSatellite it is constructed from this list and
// the initialiser in Sensor's constructor is ignored.
SensorSatellite::SensorSatellite(CommonProject* project)
    : MessageHandler(QString())
    , CommonSensor(project)
    , QObject(nullptr)
    , CommonSensorSatellite(project)
    , Sensor(project)
{
}

SensorSatellite::~SensorSatellite() = default;

void SensorSatellite::init(Graphics::Scene* scene, Updater* updater)
{
    Sensor::init(scene, updater);
    const CommonSensorProp* prop = getSensorProp();
    if (prop && prop->getApertureType() == CommonSensorProp::eAzimuthElevation) {
        throw MyException(azimuthElevationText());
    }
    setupContour(updater->getMode());
    contourComputation_ = updater->getMode() == SurfaceMode ? &SensorSatellite::computeFootprintContour
                                                            : &SensorSatellite::computeFarContourPoints;
    createItems(scene);
}

void SensorSatellite::setupContour(UpdatableMode mode)
{
    if (mode > ZenithMode) {
        throw MyException(QStringLiteral("Invalid UpdatableMode for SensorSatellite"));
    }
    // The parent must be the frame in which the chosen computation writes its points: the body's
    // for the footprint, the project root's for the far contour.
    if (mode == SurfaceMode) {
        contourParent_ = body_ ? body_->getTransform() : nullptr;
    } else {
        contourParent_ = projectRoot();
    }
    contour_.setParentTransform(contourParent_);
}

UpdateTrigger SensorSatellite::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int SensorSatellite::getUpdateFlags(UpdatableMode) const
{
    return GeometryPass | GraphicsPass;
}

void SensorSatellite::createItems(Graphics::Scene* scene)
{
    const CommonSensorProp* prop = getSensorProp();
    contourItem_ = new Graphics::SurfaceItem(nullptr);
    if (prop) {
        if (const CommonLineStyle* line = prop->getLineStyle()) {
            contourItem_->setLineColor(line->getColor());
            contourItem_->setLineStyle(line->getQtPenStyle());
            contourItem_->setLineWidth(static_cast<float>(line->getWidth()));
        }
        contourItem_->setFillOpacity(prop->getTraceOpacity());
    }
    contourItem_->setZValue(contourZValue);
    setContourVisible(false);
    // Once the callback has cleared the pointer, isVisible() is false and the setters skip the
    // item, so a deleted item is no longer touched.
    contourGuard_.reset(new Graphics::ItemLifeGuard(contourItem_, [this] {
        contourItem_ = nullptr;
        contourGuard_.reset();
    }));
    scene->addItem(contourItem_);
    if (prop && prop->getTraceDuration() > MyDuration()) {
        createTrace(scene);
    }
}

void SensorSatellite::createTrace(Graphics::Scene* scene)
{
    traceGuard_.reset();
    delete trace_;
    trace_ = new Graphics::SensorTrace(0, getSensorProp());
    trace_->setVisible(false);
    trace_->setZValue(traceZValue);
    // The trace is fed scene polygons made under the old projection parameters, so a change of
    // these clears it.
    if (Geometry::currentProjection) {
        QObject::connect(Geometry::currentProjection, SIGNAL(sigParametersChanged()), this,
                         SLOT(slotOnProjectionChanged()));
    }
    traceGuard_.reset(new Graphics::ItemLifeGuard(trace_, [this] {
        trace_ = nullptr;
        traceGuard_.reset();
    }));
    scene->addItem(trace_);
}

bool SensorSatellite::isVisible() const
{
    return contourItem_ && contourItem_->isVisible();
}

void SensorSatellite::setContourVisible(bool visible)
{
    // Kept as every sensor keeps it: what the sensor was switched to show.
    Sensor::setContourVisible(visible);
    if (contourItem_) {
        contourItem_->setVisible(visible);
    }
}

void SensorSatellite::setSurfaceVisible(bool visible)
{
    Sensor::setSurfaceVisible(visible);
    if (!contourItem_) {
        return;
    }
    contourItem_->setFillStyle(visible);
    if (trace_) {
        trace_->setVisible(visible);
    }
}

void SensorSatellite::setTraceMode(int mode)
{
    if (trace_) {
        trace_->setMode(mode);
    }
}

void SensorSatellite::slotOnProjectionChanged()
{
    if (trace_) {
        trace_->clearTrace();
    }
}

void SensorSatellite::updateGraphics(const MyTime& time)
{
    // While the data give the sensor (or its satellite) no place, it draws no contour and its
    // trace gets no footprint.
    if (!hasPlace()) {
        if (contourItem_) {
            contourItem_->setPolygons({});
        }
        lastGraphicsTime_ = time;
        hasGraphicsTime_ = true;
        return;
    }
    // A repeated pass at the same time reuses the contour; the trace and the drawing below still
    // run, since colour or visibility may have changed.
    if (contourComputation_ && (!hasGraphicsTime_ || time != lastGraphicsTime_)) {
        (this->*contourComputation_)();
        ++computations_;
    }
    if (trace_) {
        updateTrace(time);
    }
    if (isVisible()) {
        const CommonSensorProp* prop = getSensorProp();
        const QColor colour = prop ? prop->getTraceColor(time) : QColor();
        if (colour.isValid()) {
            contourItem_->setFillColor(colour);
        }
        contourItem_->setFillStyle(colour.isValid());
        contourItem_->setPolygons(contour_.projectPolygons());
    }
    lastGraphicsTime_ = time;
    hasGraphicsTime_ = true;
}

void SensorSatellite::updateTrace(const MyTime& time)
{
    QVector2D direction(0.0f, 0.0f);
    QPolygonF footprint;
    if (!contour_.isEmpty()) {
        // Without a previous pass there is no motion to follow yet.
        if (trace_->getMode() == 1 && hasGraphicsTime_) {
            // Looks as far ahead as the last step was long: passes at 100 s and 160 s compare the
            // positions at 160 s and 220 s.
            const MyDuration elapsed(lastGraphicsTime_, time);
            direction = motionDirection(time, time + elapsed);
        }
        footprint = contour_.projectSinglePolygon();
    }
    trace_->addFootprint(footprint, time, direction);
}

// Moves the transforms to the later time, reads the scene position and moves them back. The second
// update must come before the early return, or the frames would stay at the later time.
QVector2D SensorSatellite::motionDirection(const MyTime& time, const MyTime& later)
{
    const Geometry::SceneCoord a = getScenePosition();
    Geometry::GeometricalPath path(&translation_);
    path.update(later);
    const Geometry::SceneCoord b = getScenePosition();
    path.update(time);
    if (!Geometry::currentProjection) {
        return QVector2D(0.0f, 0.0f);
    }
    return Geometry::currentProjection->sceneDirection(a, b);
}

void SensorSatellite::computeFarContourPoints()
{
    computeFarContour(contour_);
}

double SensorSatellite::bodyRadius() const
{
    return body_ ? body_->getRadius() : 0.0;
}

// Has three outcomes: a ring from traceFootprintOnBody when some direction hits, the whole limb
// when none does but the body lies within the aperture, and an empty contour otherwise.
void SensorSatellite::computeFootprintContour()
{
    if (!contourParent_) {
        contour_.setPoints({});
        return;
    }
    Geometry::GeometricalPath path(getRotation(), contourParent_);
    path.simplify();
    QVector<QVector3D> points;
    const bool hit = traceFootprintOnBody(path, points);
    if (!hit && isBodyInFieldOfView(path)) {
        const QVector3D axis = path.getOrigin();
        // A sensor inside its body sees no limb.
        if (axis.length() > bodyRadius()) {
            // The limb is a circle around the line from the body's centre to the sensor: 180 turns
            // of 2 degrees about it make the full 360.
            const QQuaternion q = QQuaternion::fromAxisAndAngle(axis, 2.0f);
            QVector3D p = limbStartPoint(path);
            points.reserve(180);
            for (int i = 0; i < 180; ++i) {
                p = q.rotatedVector(p);
                points.append(p);
            }
        }
    }
    contour_.setPoints(points);
}

// Walks the ring once, appending points in ring order: hits directly, bisected points where a hit
// follows a miss or the reverse, and a limb arc from an exit to the next entry.
bool SensorSatellite::traceFootprintOnBody(Geometry::GeometricalPath& path, QVector<QVector3D>& points) const
{
    ComputeSection* computer = sectionComputer_.get();
    const int count = sectionDirections_.size();
    bool previousHit = false;
    bool anyHit = false;
    bool firstHit = false;
    bool exitPending = false;
    bool entrySet = false;
    QVector3D exitPoint;
    QVector3D firstEntry;
    QVector3D lastExit;

    for (int i = 0; i < count; ++i) {
        QVector3D p;
        const bool hit = castRay(sectionDirections_[i], &path, &p, 0.0, false);
        if (hit) {
            if (i == 0) {
                firstHit = true;
                // Without it the footprint would lose the wedge around direction 0.
                points.append(p);
            } else if (!previousHit) {
                // Entering the body: bisect towards the boundary from the hit side.
                QList<QVector3D> entry;
                // lo misses and hi hits. For i = 5 the first probe is 4.5; a hit there makes the
                // next one 4.25, a miss 4.75.
                double lo = i - 1;
                double hi = i;
                QVector3D last = p;
                for (int n = 0; n < maximumBisections && computer; ++n) {
                    const double mid = lo + (hi - lo) / 2.0;
                    QVector3D m;
                    if (castRay(computer->direction(mid), &path, &m, 0.0, false)) {
                        if (m == last) {
                            break;
                        }
                        // Later hits lie closer to the boundary, so prepending puts the boundary
                        // point first, as the ring runs from miss to hit.
                        entry.prepend(m);
                        if (entry.size() == maximumRefinedPoints) {
                            break;
                        }
                        last = m;
                        hi = mid;
                    } else {
                        lo = mid;
                    }
                }
                const QVector3D entryPoint = entry.isEmpty() ? p : entry.first();
                if (!entrySet) {
                    firstEntry = entryPoint;
                    entrySet = true;
                }
                // The arc goes in ahead of the entry points because it leads from the previous
                // exit to them. At the first entry of a ring that started off the body there is no
                // exit yet.
                if (exitPending) {
                    points.append(limbArc(entryPoint, exitPoint, path).toVector());
                }
                points.append(entry.toVector());
                exitPending = false;
                points.append(p);
            } else {
                points.append(p);
            }
            anyHit = true;
        } else if (previousHit) {
            // Leaving the body: bisect towards the boundary from the hit side.
            double lo = i - 1;
            double hi = i;
            QVector3D last = p;
            int refined = 0;
            for (int n = 0; n < maximumBisections && computer; ++n) {
                const double mid = lo + (hi - lo) / 2.0;
                QVector3D m;
                if (castRay(computer->direction(mid), &path, &m, 0.0, false)) {
                    if (m == last) {
                        break;
                    }
                    // Here later hits lie further along the ring, so appending already gives the
                    // right order.
                    points.append(m);
                    if (++refined == maximumRefinedPoints) {
                        break;
                    }
                    last = m;
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            // The list cannot be empty here: the previous direction hit and appended its own
            // point, which serves as the exit if no probe hit.
            exitPoint = lastExit = points.last();
            exitPending = true;
        }
        previousHit = hit;
    }
    // A ring that started off the body still has the gap across its end and start open; this arc
    // leads from the last exit to the first entry.
    if (!firstHit && exitPending) {
        points.append(limbArc(firstEntry, lastExit, path).toVector());
    }
    return anyHit;
}

// Returns the limb from b back towards a. The ring turns negatively about the boresight, from +z
// to +y, so the arc is generated by positive turns from a about g, the axis from sensor to body
// centre, and prepending reverses it into ring order. It stops one step short of a, which the ring
// already supplies.
QList<QVector3D> SensorSatellite::limbArc(const QVector3D& a, const QVector3D& b,
                                          const Geometry::GeometricalPath& path) const
{
    const QVector3D o = path.getOrigin();
    const QVector3D g = (-o).normalized();
    const QVector3D ra = a - o;
    const QVector3D rb = b - o;
    const QVector3D la = (ra - QVector3D::dotProduct(ra, g) * g).normalized();
    const QVector3D lb = (rb - QVector3D::dotProduct(rb, g) * g).normalized();
    float angle = clampedAcos(QVector3D::dotProduct(la, lb)) * 180.0f / static_cast<float>(PI);
    // The acos gives at most 180 degrees; a cross product against g means the positive turn is the
    // longer way, so 90 becomes 270.
    if (QVector3D::dotProduct(g, QVector3D::crossProduct(la, lb).normalized()) < 0.0f) {
        angle = 360.0f - angle;
    }
    // The + 1 avoids a division by zero when the angle is 0 and keeps the step below 2 degrees: 90
    // degrees gives 46 steps of about 1.96.
    const int steps = static_cast<int>(std::ceil(std::fabs(angle))) / 2 + 1;
    const float step = angle / steps;
    const QQuaternion q = QQuaternion::fromAxisAndAngle(g, step);
    QList<QVector3D> arc;
    QVector3D p = a;
    for (int i = 0; i < steps; ++i) {
        p = q.rotatedVector(p);
        arc.prepend(p);
    }
    return arc;
}

// Finds one point where a line from the sensor touches a sphere of the body's radius. With r =
// 6000 and d = 10000, along is 3600 and across 4800. The caller has checked d > r, so d is not
// zero.
QVector3D SensorSatellite::limbStartPoint(const Geometry::GeometricalPath& path) const
{
    const QVector3D o = path.getOrigin();
    const double d = o.length();
    const QVector3D u = o / static_cast<float>(d);
    QVector3D w = QVector3D::crossProduct(u, QVector3D(1.0f, 0.0f, 0.0f));
    // With u along the x axis the product is null, so the y axis supplies the perpendicular.
    if (w.isNull()) {
        w = QVector3D::crossProduct(u, QVector3D(0.0f, 1.0f, 0.0f));
    }
    w.normalize();
    const double r = bodyRadius();
    const double along = r * r / d;
    const double across = std::sqrt(std::max(0.0, r * r - along * along));
    return u * static_cast<float>(along) + w * static_cast<float>(across);
}

// Tests the direction of the body's centre alone, in the sensor's frame. The caller asks when no
// ring direction has hit, so the question left is whether the body lies inside the ring or outside
// it.
bool SensorSatellite::isBodyInFieldOfView(const Geometry::GeometricalPath& path) const
{
    Geometry::GeometricalPath inverse;
    if (!inverse.setInverseOf(path)) {
        return false;
    }
    const QVector3D n = inverse.getOrigin().normalized();
    // Refuses a centre behind the sensor or square to the boresight, and keeps both projections
    // below from being null.
    if (n.x() <= 0.0f) {
        return false;
    }
    // The angle out of the x-y plane is the z side's, out of the x-z plane the y side's.
    const float zSide = clampedAcos(QVector3D::dotProduct(n, QVector3D(n.x(), n.y(), 0.0f).normalized()));
    const float ySide = clampedAcos(QVector3D::dotProduct(n, QVector3D(n.x(), 0.0f, n.z()).normalized()));
    const CommonSensorProp* prop = getSensorProp();
    if (!prop) {
        return false;
    }
    switch (prop->getApertureType()) {
    case CommonSensorProp::eElliptical:
    case CommonSensorProp::eRectangular:
        return ySide < prop->getHalfAngle1() && zSide < prop->getHalfAngle2();
    case CommonSensorProp::eAzimuthElevation:
        throw MyException(azimuthElevationText());
    default:
        return false;
    }
}

} // namespace Carto
} // namespace Orbiscan
