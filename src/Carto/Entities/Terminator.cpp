/*
 * Computes the horizon circle of an object on a body's sphere and draws it as a filled map
 * polygon. init checks the object and body, registers for updates and sets up two paths through
 * the geometrical tree. On an update, updateGraphics takes the object's position from one path,
 * lets ring build the circle, and lets poleSide choose the map edge that closes it. While the
 * surface is hidden, this work is skipped.
 */
#include "Carto/Entities/Terminator.h"

#include "Carto/Entities/Body.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/FiniteValues.h"
#include "Graphics/Scene.h"

#include <CommonLineStyle.h>
#include <CommonVisibilityCircle.h>
#include <MathTools.h>
#include <MyException.h>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QQuaternion>

#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

using Geometry::isFinite;

const int surfaceZValue = 102;

const char* const initSignature =
    "virtual void Orbiscan::Carto::Terminator::init(Orbiscan::Graphics::Scene*, Orbiscan::Carto::Updater*)";

} // namespace

Terminator::Terminator(Body* body, Geometry::Projectable* object, CommonVisibilityCircle* circle, bool inverted)
    : inverted_(inverted)
    , body_(body)
    , object_(object)
{
    if (!circle) {
        throw MyException(QCoreApplication::translate("QObject", "Invalid CommonVisibilityCircle in %1")
                              .arg(QStringLiteral("Orbiscan::Carto::Terminator::Terminator(Orbiscan::Carto::Body*, "
                                                  "Orbiscan::Geometry::Projectable*, CommonVisibilityCircle*, bool)")));
    }
    surface_.setZValue(surfaceZValue);
    surface_.setVisible(false);
    // Without a line style the surface keeps its own default outline; the fill is set either way.
    if (CommonLineStyle* line = circle->getLineStyle()) {
        surface_.setLineColor(line->getColor());
        surface_.setLineStyle(line->getQtPenStyle());
        surface_.setLineWidth(static_cast<float>(line->getWidth()));
    }
    surface_.setFillColor(circle->getFillColor());
    surface_.setFillOpacity(circle->getFillOpacity());
}

Terminator::~Terminator()
{
    // The surface is a member, not a heap object. Removing it takes it back from the scene, which
    // would otherwise try to delete it.
    if (QGraphicsScene* scene = surface_.scene()) {
        scene->removeItem(&surface_);
    }
}

void Terminator::init(Graphics::Scene* scene, Updater* updater)
{
    // An object without a node of its own (a satellite without main component) has no place
    // to see the body from.
    if (!object_ || !object_->getTransform()) {
        throw MyException(
            QCoreApplication::translate("QObject", "Invalid Projectable in %1").arg(QLatin1String(initSignature)));
    }
    if (!body_) {
        throw MyException(
            QCoreApplication::translate("QObject", "Invalid Body in %1").arg(QLatin1String(initSignature)));
    }
    switch (updater->getMode()) {
    case SurfaceMode:
    case SensorMode:
    case SkyMode:
    case NadirMode:
        break;
    case ZenithMode:
        // Leaves the circle unregistered and its surface outside the scene, so updates do not
        // reach it through this updater.
        if (body_->hasReferenceStation()) {
            return;
        }
        break;
    default:
        throw MyException(QStringLiteral("Invalid UpdatableMode for Terminator"));
    }
    setParentTransform(body_->getInnermostTranslation());
    updater->registerUpdatable(this);
    if (scene) {
        scene->addItem(&surface_);
    }
    // From here on, the path's origin is the object's position in the frame of the body's
    // innermost translation, which is the vector that ring expects.
    objectPath_.init(object_->getTransform(), body_->getInnermostTranslation());
    bodyPath_.initToRoot(body_->getTransform());
}

UpdateTrigger Terminator::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int Terminator::getUpdateFlags(UpdatableMode) const
{
    return GraphicsPass;
}

void Terminator::setParentTransform(Geometry::Transform* parent)
{
    parentTransform_ = parent;
}

// Showing does not recompute anything: the polygons are those of the last update made while
// visible, until updateGraphics runs again.
void Terminator::setVisible(bool visible)
{
    surface_.setVisible(visible);
}

bool Terminator::isVisible() const
{
    return surface_.isVisible();
}

// Tilts the object's direction by the horizon angle to get one point of the circle, then turns
// that point about the direction in equal steps.
QVector<QVector3D> Terminator::ring(const QVector3D& objectPosition, double radius, bool inverted)
{
    const double distance = objectPosition.length();
    // Inside or on the body there is no horizon to draw; a NaN ring would reach the painter.
    if (!isFinite(objectPosition) || !std::isfinite(radius) || !(distance > radius)) {
        return {};
    }
    // An object at twice the radius gives acos(0.5), a circle 60 degrees away from the point below
    // it; the farther the object, the closer the angle comes to 90.
    const double angle = std::acos(radius / distance);
    // Reached with a negative radius larger in size than the distance: -10 against 5 gives
    // acos(-2), which is NaN.
    if (!std::isfinite(angle)) {
        return {};
    }
    // The tilt axis must be perpendicular to the direction; about any other axis the point would
    // end up less than the full angle away.
    const QVector3D normal = getPerpendicularVector(objectPosition);
    QVector3D edge = QQuaternion::fromAxisAndAngle(normal, float(angle * 180.0 / PI)).rotatedVector(objectPosition);
    if (inverted) {
        // The opposite point lies at the same angle from the opposite direction, so the sweep
        // below about the unchanged axis still draws the right circle.
        edge = -edge;
    }
    const float scale = static_cast<float>(radius);
    QVector<QVector3D> points;
    points.reserve(ringSegments + 1);
    // Runs to ringSegments inclusive, giving 513 points in steps of 0.703125 degrees; i = 128 is
    // at 90 degrees, and the last point returns to the first.
    for (int i = 0; i <= ringSegments; ++i) {
        const float degrees = static_cast<float>(i * 2.0 * PI / ringSegments * 180.0 / PI);
        // edge still has the length of the object's distance, so it is normalised before being
        // scaled to the radius.
        points.append(QQuaternion::fromAxisAndAngle(objectPosition, degrees).rotatedVector(edge).normalized() * scale);
    }
    return points;
}

// Inverting swaps the edges, because the filled side is then the one facing away: z = 5 gives 1,
// or 2 when inverted.
int Terminator::poleSide(double z, bool inverted)
{
    // NaN goes to the bottom edge, as any z that is not above the equator.
    if (z > 0.0) {
        return inverted ? 2 : 1;
    }
    return inverted ? 1 : 2;
}

void Terminator::updateGraphics(const MyTime&)
{
    if (!surface_.isVisible()) {
        return;
    }
    const QVector3D v = objectPath_.getOrigin();
    // An object whose data give it no place has no circle meanwhile.
    const bool placed = !object_ || object_->hasPlace();
    const QVector<QVector3D> points = placed ? ring(v, body_->getRadius(), inverted_) : QVector<QVector3D>();
    if (points.isEmpty()) {
        // Clears the polygons, as the circle of an earlier update would otherwise stay on the map.
        surface_.setPolygons({});
        return;
    }
    // For the root body the object's own height above the equator decides the side; for another
    // body it is that body's position relative to the root.
    const double z = body_->isRoot() ? v.z() : bodyPath_.getOrigin().z();
    surface_.setPolygons(projectPolygon(points, true, poleSide(z, inverted_)));
}

} // namespace Carto
} // namespace Orbiscan
