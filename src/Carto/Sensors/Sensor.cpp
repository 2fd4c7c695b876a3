/*
 * Places a sensor in the transform tree and keeps the fan of unit directions that its field of
 * view is cast along. Initialisation looks up the body, loads position and attitude data and
 * builds the fan. Geometry updates then move the sensor's frame, and castRay and computeFarContour
 * carry directions through a path that starts at its rotation. The masks hang below the same
 * rotation, and their visibility is re-applied when one of the sensor's two mask switches is set.
 */
#include "Carto/Sensors/Sensor.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/MaskBase.h"
#include "Carto/Project.h"
#include "Carto/Sensors/ComputeAzimuthElevationSection.h"
#include "Carto/Sensors/ComputeEllipticalSection.h"
#include "Carto/Sensors/ComputeRectangularSection.h"
#include "Carto/Sensors/SensorContour3D.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"

#include <CommonGeometry.h>
#include <CommonMaskLine.h>
#include <CommonMaskPoint.h>
#include <CommonMaskSurface.h>
#include <CommonOrientation.h>
#include <CommonPosition.h>
#include <CommonSensorProp.h>
#include <MathTools.h>
#include <MyException.h>

#include <algorithm>

namespace Orbiscan {
namespace Carto {

// Read when a sensor is initialised; a later change reaches an existing sensor through
// recomputeSections.
unsigned sensorSectionCount = 128;

namespace {

// Directions seen from the reference sensor. The scene keeps using the current coordinate
// system until the process ends, whatever becomes of the sensor.
Geometry::CoordSystem* sensorCoordSystem()
{
    static const std::unique_ptr<Geometry::SphericalCoordSystem> directions(
        new Geometry::SphericalCoordSystem(0.0, 0.0, false));
    return directions.get();
}

// A template because the three mask lists have different element types; the callbacks take the
// common base and cast from there.
template <typename Mask, typename Call>
void forEachMask(const QList<Mask*>& masks, Call call)
{
    for (Mask* mask : masks) {
        call(mask);
    }
}

} // namespace

Sensor::Sensor(CommonProject* project)
    : MessageHandler(QString())
    , CommonSensor(project)
{
}

Sensor::~Sensor() = default;

void Sensor::init(Graphics::Scene* scene, Updater* updater)
{
    updater->registerUpdatable(this);
    placeReport_.setPassWarnings(&updater->getPassWarnings(), this);
    CommonGeometry* geometry = getGeometry();
    updater->registerStreamGeometry(geometry);
    // Stored here because castRay reads this pointer and reports a miss for every direction while
    // it is null.
    body_ = lookUpBody();
    if (geometry) {
        if (CommonPosition* position = geometry->getPosition()) {
            position->loadData(true);
        }
        if (CommonOrientation* orientation = geometry->getOrientation()) {
            orientation->loadData(true);
        }
    }
    recomputeSections(sensorSectionCount);

    if (updater->getMode() == ZenithMode) {
        auto initMask = [scene, updater](CommonProjectPart* mask) {
            if (auto* updatable = dynamic_cast<Updatable*>(mask)) {
                updatable->init(scene, updater);
            }
        };
        forEachMask(getMaskPoints(), initMask);
        forEachMask(getMaskLines(), initMask);
        forEachMask(getMaskSurfaces(), initMask);
    }
}

void Sensor::updateGeometry(const MyTime& time)
{
    CommonGeometry* geometry = getGeometry();
    if (!geometry) {
        return;
    }
    // A missing position or orientation object does not count as a failure; the report below needs
    // a setter that returned false.
    bool placed = true;
    if (CommonPosition* position = geometry->getPosition()) {
        placed = setPosition(position->getValueAt(time) * 0.001f);
    }
    // The setter stands to the left of &&, so the attitude is still applied when the position was
    // refused; the other order would skip it.
    if (CommonOrientation* orientation = geometry->getOrientation()) {
        // The section frame's +x (the boresight) onto the attitude's +z.
        placed =
            setOrientation(orientation->getValueAt(time) * QQuaternion::fromAxisAndAngle(0.0f, 1.0f, 0.0f, -90.0f)) &&
            placed;
    }
    if (!placed) {
        placeReport_.noPlace(getFullName(), time);
    }
}

void Sensor::setReferenceMode(UpdatableMode mode)
{
    // Checked first, so a refused mode leaves the root and the current coordinate system as they
    // were.
    if (mode != SensorMode) {
        throw MyException(QStringLiteral("Invalid reference mode for SensorSatellite"));
    }
    setAsRoot(true);
    Geometry::setCurrentCoordSystem(sensorCoordSystem());
}

void Sensor::setParentTransform(Geometry::Transform* parent)
{
    translation_.setParent(parent);
    setUpdatable(this);
    // Masks hang from the rotation rather than from the new parent, so that the sensor's attitude
    // turns them too.
    auto hang = [this](CommonProjectPart* mask) {
        if (auto* projectable = dynamic_cast<Geometry::Projectable*>(mask)) {
            projectable->setParentTransform(getRotation());
        }
    };
    forEachMask(getMaskPoints(), hang);
    forEachMask(getMaskLines(), hang);
    forEachMask(getMaskSurfaces(), hang);
}

void Sensor::recomputeSections(unsigned count)
{
    const CommonSensorProp* prop = getSensorProp();
    if (!prop) {
        return;
    }
    // A request for 5 sections gives 16 and one for 10000 gives 4096.
    count = std::min(std::max(count, minimumSensorSectionCount), maximumSensorSectionCount);
    std::unique_ptr<ComputeSection> computer;
    switch (prop->getApertureType()) {
    case CommonSensorProp::eElliptical:
        computer.reset(new ComputeEllipticalSection(count, prop->getHalfAngle1(), prop->getHalfAngle2()));
        break;
    case CommonSensorProp::eRectangular:
        computer.reset(new ComputeRectangularSection(count, prop->getHalfAngle1(), prop->getHalfAngle2()));
        break;
    case CommonSensorProp::eAzimuthElevation:
        computer.reset(new ComputeAzimuthElevationSection(count, prop->getAzimuthMin(), prop->getAzimuthMax(),
                                                          prop->getElevationMin(), prop->getElevationMax()));
        break;
    default:
        throw MyException(QStringLiteral("Not implemented !"));
    }
    // The fan and its computer are replaced together, once the switch can no longer throw: a
    // fractional index between two stored directions fits them only if both come from the same
    // count.
    sectionDirections_ = computer->computeDirections();
    sectionComputer_ = std::move(computer);
}

bool Sensor::castRay(const QVector3D& direction, Geometry::GeometricalPath* path, QVector3D* out, double altitude,
                     bool far) const
{
    // A direction has no position, so it gets the path's rotation alone; the translation enters
    // through the ray's origin below.
    const QVector3D d = path->getOrientation().rotatedVector(direction);
    const QVector3D o = path->getOrigin();
    const Geometry::CoordSystem* coordSystem = body_ ? body_->getCoordSystem() : nullptr;
    if (coordSystem && coordSystem->intersectRay(o, d, out, altitude, far)) {
        return true;
    }
    *out = d;
    return false;
}

void Sensor::setMasksVisible(bool visible)
{
    // Stored before the masks are re-applied, because their switches are then read together with
    // this one.
    masksVisible_ = visible;
    reapplyMaskSwitch(0);
}

void Sensor::setMaskTextsVisible(bool visible)
{
    maskTextsVisible_ = visible;
    reapplyMaskSwitch(1);
}

void Sensor::reapplyMaskSwitch(int kind)
{
    // Each mask's own switch again, now read with the sensor's; kind 1 thus takes the mask's
    // shown state as its label switch.
    auto reapply = [kind](CommonProjectPart* part) {
        if (auto* mask = dynamic_cast<MaskBase*>(part)) {
            mask->setVisibility(kind, mask->getVisibility(kind));
        }
    };
    forEachMask(getMaskPoints(), reapply);
    forEachMask(getMaskLines(), reapply);
    forEachMask(getMaskSurfaces(), reapply);
}

void Sensor::computeFarContour(SensorContour3D& contour)
{
    Geometry::Transform* root = projectRoot();
    if (!root) {
        // Empties the contour so that a ring from an earlier call does not remain.
        contour.setPoints({});
        return;
    }
    Geometry::GeometricalPath path(getRotation(), root);
    // Simplified once before the loop, since every direction goes through the same path.
    path.simplify();
    const float farAway = static_cast<float>(VERY_FAR_AWAY);
    QVector<QVector3D> points;
    points.reserve(sectionDirections_.size());
    for (const QVector3D& direction : sectionDirections_) {
        points.append(path.transformPoint(direction * farAway));
    }
    contour.setPoints(points);
}

Geometry::Transform* Sensor::projectRoot() const
{
    auto* owner = dynamic_cast<Project*>(project());
    return owner ? owner->getRootTransform() : nullptr;
}

Body* Sensor::lookUpBody() const
{
    return dynamic_cast<Body*>(getBody());
}

} // namespace Carto
} // namespace Orbiscan
