/*
 * Turns a ground station's field of view into at most two contours and the scene items that draw
 * them. init picks the contour computation for the view, then builds the contours and one item for
 * each. After that, updateGraphics runs the chosen computation and projects the resulting points
 * into the items, pairing contour and item by index. The scene owns the items, so their pointers
 * can become null and are tested before each use.
 */
#include "Carto/Sensors/SensorStation.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/GeometricalPath.h"
#include "Graphics/ItemLifeGuard.h"
#include "Graphics/Scene.h"
#include "Graphics/SurfaceItem.h"

#include <CommonLineStyle.h>
#include <CommonSensorProp.h>
#include <MathTools.h>
#include <MyException.h>

#include <algorithm>

namespace Orbiscan {
namespace Carto {

namespace {

// The higher value is drawn on top, so the fill of the first surface does not cover the second
// one's dashed outline.
const int firstZValue = 107;
const int secondZValue = 108;

} // namespace

SensorStation::SensorStation(CommonProject* project)
    : MessageHandler(QString())
    , CommonSensor(project)
    , CommonSensorStation(project)
    , Sensor(project)
{
}

SensorStation::~SensorStation() = default;

void SensorStation::init(Graphics::Scene* scene, Updater* updater)
{
    const UpdatableMode mode = updater->getMode();
    switch (mode) {
    case SurfaceMode:
        contourComputation_ = &SensorStation::computeContoursAtAltitudes;
        break;
    case SensorMode:
    case SkyMode:
    case NadirMode:
        contourComputation_ = &SensorStation::computeFarContourPoints;
        break;
    case ZenithMode: {
        // Only the reference station's sky is drawn.
        auto* station = dynamic_cast<Geometry::ProjectableFrame*>(getParentPart());
        // A parent part that is missing or is not a ProjectableFrame is refused like a station
        // that is not the root.
        if (!station || !station->isRoot()) {
            throw MyException(QStringLiteral("Only sensors belonging to RefObject should be instantiated"));
        }
        contourComputation_ = &SensorStation::computeFarContourPoints;
        break;
    }
    default:
        throw MyException(QStringLiteral("Invalid UpdatableMode for SensorStation"));
    }
    // The order matters: the switch above throws before the registration, and createItems reads
    // how many contours setupContours made.
    Sensor::init(scene, updater);
    setupContours(mode);
    createItems(scene);
}

void SensorStation::setupContours(UpdatableMode mode)
{
    if (mode > ZenithMode) {
        throw MyException(QStringLiteral("Invalid UpdatableMode for SensorStation"));
    }
    contours_.clear();
    if (mode != SurfaceMode) {
        contours_.append(SensorContour3D());
        contours_.last().setParentTransform(projectRoot());
        return;
    }
    // No body of the program: nothing to cut the field of view with.
    if (!body_) {
        return;
    }
    // The fixed altitude unless the mode names the satellite list.
    const int count = altitudeMode_ == eSatelliteAltitudes ? std::min(satellites_.size(), 2) : 1;
    // With the satellite list, no satellite gives no contour, hence no item, and isVisible stays
    // false; one satellite gives one contour, five give two.
    for (int i = 0; i < count; ++i) {
        contours_.append(SensorContour3D());
        contours_.last().setParentTransform(body_->getInnermostTranslation());
    }
}

Graphics::SurfaceItem* SensorStation::newSurfaceItem(Graphics::Scene* scene, Graphics::SurfaceItem** slot)
{
    auto* item = new Graphics::SurfaceItem(nullptr);
    item->setFillStyle(false);
    item->setOutlineVisible(false);
    if (const CommonSensorProp* prop = getSensorProp()) {
        if (const CommonLineStyle* line = prop->getLineStyle()) {
            item->setLineColor(line->getColor());
            item->setLineStyle(line->getQtPenStyle());
            item->setLineWidth(static_cast<float>(line->getWidth()));
        }
    }
    *slot = item;
    // The guard clears the pointer behind slot when the item dies, so slot must point to a member
    // that outlives the guard, not to a local variable.
    guards_.emplace_back(new Graphics::ItemLifeGuard(item, [slot] { *slot = nullptr; }));
    scene->addItem(item);
    return item;
}

void SensorStation::createItems(Graphics::Scene* scene)
{
    if (contours_.isEmpty()) {
        return;
    }
    const CommonSensorProp* prop = getSensorProp();
    Graphics::SurfaceItem* first = newSurfaceItem(scene, &surfaceItem_);
    if (prop) {
        first->setFillColor(prop->getFillColor());
        first->setFillOpacity(prop->getFillOpacity());
    }
    first->setZValue(firstZValue);
    if (contours_.size() >= 2) {
        Graphics::SurfaceItem* second = newSurfaceItem(scene, &secondSurfaceItem_);
        second->setLineStyle(Qt::DashLine);
        second->setFillOpacity(0);
        second->setZValue(secondZValue);
    }
}

UpdateTrigger SensorStation::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int SensorStation::getUpdateFlags(UpdatableMode) const
{
    return GeometryPass | GraphicsPass;
}

void SensorStation::updateGraphics(const MyTime&)
{
    // While hidden, the sensor skips both the ray casting and the projection, and its contours
    // keep their last points.
    if (!isVisible() || !contourComputation_) {
        return;
    }
    (this->*contourComputation_)();
    if (!contours_.isEmpty() && surfaceItem_) {
        surfaceItem_->setPolygons(contours_[0].projectPolygons());
    }
    if (contours_.size() >= 2 && secondSurfaceItem_) {
        secondSurfaceItem_->setPolygons(contours_[1].projectPolygons());
    }
}

bool SensorStation::isVisible() const
{
    return surfaceItem_ && surfaceItem_->isVisible();
}

bool SensorStation::bodySwitch(bool contours) const
{
    // body_ may still be null here, hence the lookup; if that finds nothing either, the sensor's
    // own flag decides alone.
    const Body* body = body_ ? body_ : lookUpBody();
    if (!body) {
        return true;
    }
    return contours ? body->switches().stationSensorContours : body->switches().stationSensorSurfaces;
}

void SensorStation::setContourVisible(bool visible)
{
    // The base gets the flag as requested, not combined with the body's switch, so a switch that
    // is off does not erase the request.
    Sensor::setContourVisible(visible);
    const bool shown = visible && bodySwitch(true);
    if (surfaceItem_) {
        surfaceItem_->setOutlineVisible(shown);
    }
    if (secondSurfaceItem_) {
        secondSurfaceItem_->setOutlineVisible(shown);
    }
}

void SensorStation::setSurfaceVisible(bool visible)
{
    Sensor::setSurfaceVisible(visible);
    if (surfaceItem_) {
        surfaceItem_->setFillStyle(visible && bodySwitch(false));
    }
}

void SensorStation::setParentTransform(Geometry::Transform* parent)
{
    Sensor::setParentTransform(parent);
}

void SensorStation::copyContourSettings(const SensorStation& source)
{
    copyContourSettingsFrom(source);
}

// Must run before init, because setupContours counts the contours from these values: a second
// satellite listed later would find no contour at index 1 and be ignored.
void SensorStation::copyContourSettingsFrom(const CommonSensorStation& main)
{
    altitudeMode_ = main.altitudeMode_;
    fixedAltitude_ = main.fixedAltitude_;
    satellites_ = main.satellites_;
}

// Reads the altitudes again at each call. For satellites at 800, 1400 and 20200, contour 0 is cut
// at 20200 and contour 1 at 800; 1400 is not used.
void SensorStation::computeContoursAtAltitudes()
{
    if (altitudeMode_ != eSatelliteAltitudes) {
        computeContourAtAltitude(0, fixedAltitude_);
        return;
    }
    QList<double> altitudes;
    for (CommonSatellite* satellite : satellites_) {
        if (const auto* own = dynamic_cast<const Satellite*>(satellite)) {
            altitudes.append(own->getAltitude());
        }
    }
    // Entries that are not a Satellite were skipped above; if none is left, the contours keep
    // their points.
    if (altitudes.isEmpty()) {
        return;
    }
    computeContourAtAltitude(0, *std::max_element(altitudes.begin(), altitudes.end()));
    if (satellites_.size() >= 2) {
        computeContourAtAltitude(1, *std::min_element(altitudes.begin(), altitudes.end()));
    }
}

void SensorStation::computeContourAtAltitude(int index, double altitude)
{
    // An altitude within EPSILON of zero also leaves the contour as it was.
    if (index >= contours_.size() || !body_ || (-EPSILON < altitude && altitude < EPSILON)) {
        return;
    }
    // The path ends at the translation that setupContours gave the contour as parent, so points
    // and contour share one frame. It is simplified once, before all the rays use it.
    Geometry::GeometricalPath path(getRotation(), body_->getInnermostTranslation());
    path.simplify();
    QVector<QVector3D> points;
    points.reserve(sectionDirections_.size());
    for (const QVector3D& direction : sectionDirections_) {
        QVector3D p;
        castRay(direction, &path, &p, altitude, true);
        // One point is added per direction, whatever castRay returns, so the contour keeps the
        // number and order of sectionDirections_.
        points.append(p);
    }
    contours_[index].setPoints(points);
}

void SensorStation::computeFarContourPoints()
{
    if (!contours_.isEmpty()) {
        computeFarContour(contours_[0]);
    }
}

} // namespace Carto
} // namespace Orbiscan
