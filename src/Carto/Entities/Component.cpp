#include "Carto/Entities/Component.h"

#include "Carto/NadirQuaternion.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/FiniteValues.h"
#include "Geometry/Rotation.h"
#include "Geometry/SphericalCoordSystem.h"

#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonOrientation.h>
#include <CommonPosition.h>
#include <CommonQuaternion.h>
#include <CommonSensorSatellite.h>
#include <MyDuration.h>
#include <MyException.h>
#include <MyTime.h>

#include <memory>

namespace Orbiscan {
namespace Carto {

namespace {

// The sky around the reference component: directions only. The scene keeps using the current
// coordinate system until the process ends, whatever becomes of the component.
Geometry::CoordSystem* skyCoordSystem()
{
    static const std::unique_ptr<Geometry::SphericalCoordSystem> sky(
        new Geometry::SphericalCoordSystem(0.0, 0.0, false));
    return sky.get();
}

} // namespace

Component::Component(CommonProject* project)
    : MessageHandler(QString())
    , CommonComponent(project)
{
}

Component::~Component()
{
    delete nadirRotation_;
}

void Component::setReferenceMode(UpdatableMode mode)
{
    if (mode == NadirMode) {
        delete nadirRotation_;
        nadirRotation_ = new Geometry::Rotation;
        nadirRotation_->setParent(getTransform());
        nadirRotation_->setOwner(this);
        nadirRotation_->setAsRoot();
    } else {
        setAsRoot(false);
    }
    Geometry::setCurrentCoordSystem(skyCoordSystem());
}

bool Component::isRoot() const
{
    if (nadirRotation_ && nadirRotation_->isRoot()) {
        return true;
    }
    return ProjectableCOG::isRoot();
}

void Component::init(Graphics::Scene* scene, Updater* updater)
{
    updater->registerUpdatable(this);
    placeReport_.setPassWarnings(&updater->getPassWarnings(), this);
    CommonGeometry* geometry = getGeometry();
    updater->registerStreamGeometry(geometry);
    if (geometry) {
        if (CommonPosition* position = geometry->getPosition()) {
            position->loadData(true);
        }
        if (CommonOrientation* orientation = geometry->getOrientation()) {
            orientation->loadData(true);
        }
    }
    setCentreOfGravity(getCenterOfGravity() / 1000.0f);

    if (updater->getMode() >= SurfaceMode && updater->getMode() <= NadirMode) {
        for (CommonSensorSatellite* sensor : getSensors()) {
            if (auto* updatable = dynamic_cast<Updatable*>(sensor)) {
                updatable->init(scene, updater);
            }
        }
        for (CommonComponent* child : getSubComponents()) {
            if (auto* updatable = dynamic_cast<Updatable*>(child)) {
                updatable->init(scene, updater);
            }
        }
    }
}

void Component::setParentTransform(Geometry::Transform* parent)
{
    translation_.setParent(parent);
    setUpdatable(this);
    for (CommonComponent* child : getSubComponents()) {
        if (auto* projectable = dynamic_cast<Geometry::Projectable*>(child)) {
            projectable->setParentTransform(getInnermostTranslation());
        }
    }
    for (CommonSensorSatellite* sensor : getSensors()) {
        if (auto* projectable = dynamic_cast<Geometry::Projectable*>(sensor)) {
            projectable->setParentTransform(getInnermostTranslation());
        }
    }
}

namespace {

// Whether a value is read from a constant or a loaded file, and the file (null for a constant)
// with the generation of its data.
bool readAheadSource(const CommonValue* value, const CommonFileCcsds** file, quint64* generation)
{
    *file = nullptr;
    *generation = 0;
    if (value->getDataKind() == CommonValue::CONSTANT)
        return true;
    if (value->getDataKind() != CommonValue::FILE || !value->getFile() || !value->getFile()->isLoaded())
        return false;
    *file = value->getFile();
    *generation = (*file)->getGeneration();
    return true;
}

// The first and last instants (seconds from 1950, as the file counts them) of the file a position
// is read from; false for a position given otherwise, or a file without a span to compare with.
bool usableSpanOf(const CommonPosition* position, double* start, double* stop)
{
    if (!position || position->getDataKind() != CommonValue::FILE || !position->getFile())
        return false;
    try {
        return position->getFile()->getUsableSpan(start, stop);
    } catch (const MyException&) {
        return false;
    }
}

// -1 before a span, 1 after it, 0 within: its last instant itself is within.
int sideOf(const MyTime& time, double start, double stop)
{
    const double seconds = static_cast<double>(time.getDaySec().day) * 86400.0 + time.getDaySec().sec;
    return seconds < start ? -1 : seconds > stop ? 1 : 0;
}

// The orientation's quaternion value, when its kind reads one value only.
const CommonQuaternion* quaternionOf(const CommonOrientation* orientation)
{
    if (orientation->getKind() != CommonOrientation::QUATERNION)
        return nullptr;
    return dynamic_cast<const CommonQuaternion*>(orientation->getFirst());
}

} // namespace

bool Component::FrameSources::operator==(const FrameSources& other) const
{
    return positionFile == other.positionFile && positionGeneration == other.positionGeneration &&
           orientationFile == other.orientationFile && orientationGeneration == other.orientationGeneration;
}

bool Component::framesReadAhead(FrameSources* sources) const
{
    CommonPosition* position = nullptr;
    CommonOrientation* orientation = nullptr;
    return readAheadParts(sources, &position, &orientation);
}

bool Component::readAheadParts(FrameSources* sources, CommonPosition** position, CommonOrientation** orientation) const
{
    *sources = FrameSources();
    const CommonGeometry* geometry = getGeometry();
    *position = geometry ? geometry->getPosition() : nullptr;
    *orientation = nullptr;
    if (nadirRotation_ || !*position ||
        !readAheadSource(*position, &sources->positionFile, &sources->positionGeneration))
        return false;
    *orientation = geometry->getOrientation();
    if (!*orientation)
        return true;
    const CommonQuaternion* quaternion = quaternionOf(*orientation);
    return quaternion && readAheadSource(quaternion, &sources->orientationFile, &sources->orientationGeneration);
}

int Component::readFramesAhead(const std::vector<MyTime>& instants, const FrameSources& sources)
{
    // The data's parts are looked up once for all the instants, where they are checked:
    // nothing changes them meanwhile.
    FrameSources now;
    CommonPosition* position = nullptr;
    CommonOrientation* orientation = nullptr;
    if (!readAheadParts(&now, &position, &orientation) || now != sources)
        return -1;
    double start = 0.0;
    double stop = 0.0;
    const bool bounded = usableSpanOf(position, &start, &stop);
    int kept = 0;
    for (const MyTime& time : instants) {
        // Beyond its ends a file holds the nearest end's value: the pass unplaces the component.
        if (bounded && time.isValid() && sideOf(time, start, stop) != 0)
            continue;
        const QVector3D value = position->getValueAt(time);
        const QVector3D p = isPositionInKm() ? value : value * 0.001f;
        const QQuaternion q = orientation ? orientation->getValueAt(time) : QQuaternion();
        // What gives no place is left to the pass, which reports it.
        if (!Geometry::isPlaceable(p) || (orientation && !Geometry::isPlaceable(q)))
            continue;
        frames_.store(time, &p, orientation ? &q : nullptr);
        ++kept;
    }
    return kept;
}

bool Component::placeKeptAt(const MyTime& instant, QVector3D* position) const
{
    // A pass keeps what the data gave, a place or not.
    const QVector3D* kept = nadirRotation_ ? nullptr : frames_.positionAt(instant);
    if (!kept || !Geometry::isPlaceable(*kept))
        return false;
    *position = *kept;
    return true;
}

UpdateTrigger Component::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int Component::getUpdateFlags(UpdatableMode) const
{
    return GeometryPass;
}

void Component::updateGeometry(const MyTime& time)
{
    heldPass_ = 0;
    // The nadir rotation is not kept: it is set apart from the frame.
    if (!nadirRotation_ && frames_.restore(time, *this)) {
        heldInstant_ = time;
        heldPass_ = Updater::passNumber();
        return;
    }
    CommonGeometry* geometry = getGeometry();
    if (!geometry) {
        return;
    }
    QVector3D p;
    QQuaternion q;
    CommonPosition* position = geometry->getPosition();
    bool placed = true;
    // Beyond its ends a file holds the nearest end's value, a place the component is not at.
    const bool withData = !position || positionDataSide(time) == 0;
    if (position) {
        const QVector3D value = withData ? position->getValueAt(time) : QVector3D(qQNaN(), qQNaN(), qQNaN());
        p = isPositionInKm() ? value : value * 0.001f;
        placed = setPosition(p);
    }
    CommonOrientation* orientation = geometry->getOrientation();
    if (orientation) {
        q = orientation->getValueAt(time);
        placed = setOrientation(q) && placed;
    }
    if (!nadirRotation_) {
        frames_.store(time, position ? &p : nullptr, orientation ? &q : nullptr);
    }
    // Missing data are the satellite's to report; this is for data that are there but unusable.
    if (!placed && withData) {
        placeReport_.noPlace(getFullName(), time);
    }
    if (nadirRotation_ && position) {
        const QVector3D p0 = position->getValueAt(time);
        const QVector3D p1 = position->getValueAt(time + MyDuration(0, 10.0));
        const QQuaternion nadir = nadirQuaternion(-p0, -p1);
        // No defined axes (no motion, the position at the centre): the last orientation holds.
        if (!nadir.isNull()) {
            nadirRotation_->setQuaternion(nadir);
        }
    }
    heldInstant_ = time;
    heldPass_ = Updater::passNumber();
}

void Component::keepScenePositionAhead(const MyTime& instant, const Geometry::SceneCoord& point, quint64 pass)
{
    sceneAhead_ = PlaceAhead{instant, point, pass};
}

Geometry::SceneCoord Component::getScenePosition() const
{
    // Placed at the instant the frame holds, the pass under way having brought it there.
    if (heldPass_ == Updater::passNumber()) {
        if (const Geometry::SceneCoord* point = sceneAhead_.at(heldInstant_))
            return *point;
    }
    return ProjectableCOG::getScenePosition();
}

int Component::positionDataSide(const MyTime& time) const
{
    const CommonGeometry* geometry = getGeometry();
    double start = 0.0;
    double stop = 0.0;
    if (!time.isValid() || !usableSpanOf(geometry ? geometry->getPosition() : nullptr, &start, &stop))
        return 0;
    return sideOf(time, start, stop);
}

} // namespace Carto
} // namespace Orbiscan
