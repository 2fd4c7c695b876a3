/*
 * Turns a station's geographic position into a place and local axes on its body, and shows it
 * there as an icon. setParentTransform hangs the station and its sensors in the tree, init
 * computes the fixed placement and builds what the view needs, and updateGraphics then moves the
 * icon and tests the horizon. Visibility combines the station's own switches, the body's station
 * switch and the horizon test, which setVisibility brings together. For the zenith reference,
 * setReferenceMode must run before init, because init reads isRoot to choose between icon and
 * sensors.
 */
#include "Carto/Entities/GroundStation.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/StationSensorSettings.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/IconItem.h"
#include "Graphics/Scene.h"

#include <CommonProp2d.h>
#include <CommonSensorStation.h>
#include <MathTools.h>
#include <MyException.h>

#include <QCoreApplication>
#include <QVector3D>

#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

const int iconZValue = 110;

QString noBodyText()
{
    return QCoreApplication::translate("Orbiscan::Carto::GroundStation", "Ground Station is not attached to any body.");
}

// x - 360 floor(x / 360): into [0, 360).
double wrap360(double x)
{
    return x - 360.0 * std::floor(x / 360.0);
}

} // namespace

GroundStation::GroundStation(CommonProject* project)
    : MessageHandler(QString())
    , CommonGroundStation(project)
{
}

GroundStation::~GroundStation()
{
    // The current coordinate system is a global pointer. It is cleared before the deletion so that
    // it does not dangle, but left alone when another system has become current.
    if (skyCoordSystem_ && Geometry::currentCoordSystem == skyCoordSystem_) {
        Geometry::setCurrentCoordSystem(nullptr);
    }
    delete skyCoordSystem_;
}

Body* GroundStation::body() const
{
    return dynamic_cast<Body*>(getBody());
}

bool GroundStation::bodyStations() const
{
    const Body* owner = body();
    return owner && owner->switches().stations;
}

void GroundStation::setParentTransform(Geometry::Transform* parent)
{
    translation_.setParent(parent);
    setUpdatable(this);
    QList<CommonSensorStation*> sensors;
    if (CommonSensorStation* main = getMainSensor()) {
        sensors.append(main);
    }
    sensors.append(getSensors());
    for (CommonSensorStation* sensor : sensors) {
        if (auto* projectable = dynamic_cast<Geometry::Projectable*>(sensor)) {
            // Sensors hang from the rotation, not the translation, so that their directions are
            // expressed in the station's local axes.
            projectable->setParentTransform(&rotation_);
        }
    }
}

void GroundStation::setReferenceMode(UpdatableMode mode)
{
    if (mode != ZenithMode) {
        throw MyException(QStringLiteral("Invalid reference mode for GroundStation"));
    }
    setAsRoot(true);
    // A repeated call replaces the sky system, so the global pointer is released before the old
    // object goes.
    if (skyCoordSystem_ && Geometry::currentCoordSystem == skyCoordSystem_) {
        Geometry::setCurrentCoordSystem(nullptr);
    }
    delete skyCoordSystem_;
    skyCoordSystem_ = new Geometry::SphericalCoordSystem(1.0, 0.0, true);
    Geometry::setCurrentCoordSystem(skyCoordSystem_);
}

void GroundStation::init(Graphics::Scene* scene, Updater* updater)
{
    Body* owner = body();
    if (!owner) {
        throw MyException(noBodyText());
    }
    const UpdatableMode mode = updater->getMode();
    // The comparison relies on the order of the enumerators: a mode placed after ZenithMode is
    // refused.
    if (mode > ZenithMode) {
        throw MyException(QStringLiteral("Invalid UpdatableMode for GroundStation"));
    }
    bool draw = true;
    bool sensors = true;
    // In the zenith view the two roles exclude each other: the reference station initialises its
    // sensors and has no icon, while another station has an icon and leaves its sensors
    // uninitialised. In the other accepted modes both are done.
    if (mode == ZenithMode) {
        draw = !isRoot();
        sensors = isRoot();
    }
    placeOnBody(*owner);
    if (draw) {
        createGraphics(scene);
        updater->registerUpdatable(this);
    }
    if (sensors) {
        initSensors(scene, updater);
    }
}

void GroundStation::placeOnBody(const Body& owner)
{
    QVector3D raw;
    const QVariant& position = getGeoPosition();
    // A position that does not convert to a vector leaves raw at zero, which puts the station at
    // latitude 0, longitude 0, altitude 0.
    if (position.canConvert<QVector3D>()) {
        raw = position.value<QVector3D>();
    }
    const double x = raw.x();
    double y = raw.y();
    if (wrap360(x + 90.0) >= 180.0) {
        // Beyond a pole: the point lies on the other half of the meridian circle.
        y += 180.0;
    }
    // The sine folds the latitude into -90 to 90, and the wrap brings the longitude into [-180,
    // 180). For x = 100, y = 20 the test above sees 190, so y becomes 200; the results are
    // latitude 80 and longitude 200 - 360 = -160, the same point reached over the pole.
    latitude_ = std::asin(std::sin(x * PI / 180.0)) * 180.0 / PI;
    longitude_ = wrap360(y + 180.0) - 180.0;
    // The input is in metres, the stored altitude in kilometres.
    altitude_ = raw.z() / 1000.0;

    const Geometry::CoordSystem* coords = owner.getCoordSystem();
    if (!coords) {
        return;
    }
    setPosition(coords->toCartesian(Geometry::GeoPosition(latitude_, longitude_, altitude_)));
    const QVector3D equatorial = coords->toCartesian(Geometry::GeoPosition(0.0, longitude_, altitude_));
    // The product acts from right to left. At latitude 0 the two rightmost turns send local x to
    // +z (north), local y to -y (west) and local z to +x (up). The turn by -latitude then tilts up
    // towards the pole, and the leftmost one swings the result to the station's meridian, which is
    // why it takes the equatorial direction and not the station's own.
    setOrientation(direction2quat(equatorial) * QQuaternion::fromAxisAndAngle(0.0f, 1.0f, 0.0f, float(-latitude_)) *
                   QQuaternion::fromAxisAndAngle(0.0f, 1.0f, 0.0f, 90.0f) *
                   QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 180.0f));
}

void GroundStation::initSensors(Graphics::Scene* scene, Updater* updater)
{
    CommonSensorStation* main = getMainSensor();
    if (!main) {
        return;
    }
    if (auto* updatable = dynamic_cast<Updatable*>(main)) {
        updatable->init(scene, updater);
    }
    for (CommonSensorStation* sensor : getSensors()) {
        if (auto* settings = dynamic_cast<StationSensorSettings*>(sensor)) {
            // The settings are copied before the sensor's own init, so that its init already finds
            // the main sensor's contour settings.
            settings->copyContourSettingsFrom(*main);
        }
        if (auto* updatable = dynamic_cast<Updatable*>(sensor)) {
            updatable->init(scene, updater);
        }
    }
}

void GroundStation::createGraphics(Graphics::Scene* scene)
{
    CommonProp2d* prop = getProp2d();
    auto* item = new Graphics::IconItem(prop ? prop->getIcon() : nullptr);
    item->setZValue(iconZValue);
    item->setText(getShortName());
    item->setFullName(getFullName());
    const int geographic = Orbiscan::geographicPrecision;
    item->setIconToolTip(QStringLiteral("<pre><center><b><font color=\"#FFA812\">%1</font></b></center>Latitude  : "
                                        "<b>%2°</b><br>Longitude : <b>%3°</b><br>Altitude  : <b>%4</b> m</pre>")
                             .arg(getShortName().toHtmlEscaped(), QString::number(latitude_, 'f', geographic),
                                  QString::number(longitude_, 'f', geographic),
                                  QString::number(altitude_ * 1000.0, 'f', Orbiscan::cartesianPrecision)));
    item_ = item;
    // Kind 0 also stores the switch, so this turns iconSwitch_ from its initial true to false and
    // later passes keep the icon hidden. It has to follow the assignment of item_, without which
    // setVisibility returns at once.
    setVisibility(0, false, bodyStations());
    scene->addItem(item);
}

UpdateTrigger GroundStation::getUpdateTrigger(UpdatableMode mode) const
{
    const Body* owner = body();
    if (!owner) {
        throw MyException(noBodyText());
    }
    // On the map of its own body the station does not move with time, so its icon needs a new
    // place only when the projection changes.
    if (mode == SurfaceMode && owner->isRoot()) {
        return ProjectionChangeTrigger;
    }
    return TimeTrigger;
}

int GroundStation::getUpdateFlags(UpdatableMode) const
{
    return GraphicsPass;
}

Geometry::GeometricalPath* GroundStation::createVisibilityPath()
{
    if (!observer_) {
        return nullptr;
    }
    return new Geometry::GeometricalPath(observer_->getRotation(), &rotation_);
}

void GroundStation::updateGraphics(const MyTime&)
{
    if (!item_) {
        return;
    }
    item_->setPos(getScenePosition());
    if (visibilityPath_) {
        // The path leads from the observer to the station's local frame, where z points up, so a
        // negative z means the observer is below the station's horizontal plane.
        belowHorizon_ = visibilityPath_->getOrigin().z() < 0.0f;
    }
    setVisibility(0, iconSwitch_, bodyStations());
}

void GroundStation::setVisibility(int kind, bool enabled, bool bodyEnabled)
{
    if (!item_) {
        return;
    }
    // The horizon result counts only while a visibility path exists; a station without an observer
    // is treated as seen.
    const bool seen = !(belowHorizon_ && visibilityPath_);
    switch (kind) {
    case 1:
        labelSwitch_ = enabled;
        item_->setTextVisible(enabled && bodyEnabled && seen);
        break;
    case 2:
        // Kinds 2 and 3 ignore the enabled argument and reapply the stored switch, so turning the
        // body's switch off and on again restores the station's own choice.
        item_->setVisible(iconSwitch_ && bodyEnabled && seen);
        break;
    case 3:
        item_->setTextVisible(labelSwitch_ && bodyEnabled && seen);
        break;
    default:
        iconSwitch_ = enabled;
        item_->setVisible(enabled && bodyEnabled && seen);
        break;
    }
}

} // namespace Carto
} // namespace Orbiscan
