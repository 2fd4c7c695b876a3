#include "Carto/PartVisibilityHelper.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/EclipseArea.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/Link.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Project.h"
#include "Carto/Sensors/Sensor.h"
#include "Carto/Sensors/SensorSatellite.h"
#include "Carto/Sensors/SensorStation.h"

#include <CommonComponent.h>
#include <CommonNamedObject.h>
#include <CommonSensorSatellite.h>
#include <CommonSensorStation.h>
#include <ProjectEntityHelper.h>

namespace Orbiscan {
namespace Carto {

namespace {

const QString allPart = QStringLiteral("all");
const QString togglePart = QStringLiteral("toggle");
const QString stationLinksPart = QStringLiteral("stationlinks");
const QString contourPart = QStringLiteral("contour");
const QString surfacePart = QStringLiteral("surface");

} // namespace

PartVisibilityHelper::PartVisibilityHelper(Project* project)
    : project_(project)
{
}

PartVisibilityHelper::~PartVisibilityHelper()
{
    project_ = nullptr;
}

bool PartVisibilityHelper::storedSwitch(const QString& fullName, const QString& part) const
{
    const auto entity = switches_.constFind(fullName);
    if (entity == switches_.constEnd())
        return true;
    return entity->value(part, true);
}

bool PartVisibilityHelper::isStored(const QString& fullName, const QString& part) const
{
    const auto entity = switches_.constFind(fullName);
    return entity != switches_.constEnd() && entity->contains(part);
}

bool PartVisibilityHelper::isPartVisible(const CommonNamedObject* entity, const QString& part) const
{
    const QString fullName = entity->getFullName();
    return storedSwitch(fullName, part) && storedSwitch(fullName, allPart);
}

bool PartVisibilityHelper::isSensorPartVisible(const CommonNamedObject* owner, const CommonNamedObject* sensor,
                                               const QString& part) const
{
    // The sensor's own "all" plays no part: its owner's is the cap.
    const bool ownerShown = !owner || storedSwitch(owner->getFullName(), allPart);
    return storedSwitch(sensor->getFullName(), part) && ownerShown;
}

QString PartVisibilityHelper::storePart(const CommonNamedObject* entity, QString part, bool value)
{
    if (part == togglePart) {
        part = allPart;
        value = !isPartVisible(entity, allPart);
    }
    switches_[entity->getFullName()][part] = value;
    return part;
}

void PartVisibilityHelper::setSatellitePart(Satellite* satellite, QString part, bool value)
{
    const QString stored = storePart(satellite, part, value);
    if (stored == allPart)
        applySatelliteAll(satellite);
    else
        applySatellitePart(satellite, stored);
}

void PartVisibilityHelper::setStationPart(GroundStation* station, QString part, bool value)
{
    const QString stored = storePart(station, part, value);
    if (stored == allPart)
        applyStationAll(station);
    else
        applyStationPart(station, stored);
}

void PartVisibilityHelper::setSatelliteSensorPart(SensorSatellite* sensor, const QString& part, bool value)
{
    switches_[sensor->getFullName()][part] = value;
    auto* component = dynamic_cast<CommonComponent*>(sensor->getParentPart());
    const CommonNamedObject* owner = component ? component->getSatellite() : nullptr;
    applySatelliteSensorPart(owner, sensor, part);
}

void PartVisibilityHelper::setStationSensorPart(SensorStation* sensor, const QString& part, bool value)
{
    switches_[sensor->getFullName()][part] = value;
    const auto* owner = dynamic_cast<const CommonNamedObject*>(sensor->getParentPart());
    applyStationSensorPart(owner, sensor, part);
}

void PartVisibilityHelper::applySatellitePart(Satellite* satellite, const QString& part)
{
    const bool visible = isPartVisible(satellite, part);
    if (part == QLatin1String("subPoint")) {
        satellite->setSubPointVisible(visible);
    } else if (part == QLatin1String("circle")) {
        satellite->setCirclesVisible(visible);
    } else if (part == QLatin1String("eclipseCircle")) {
        if (auto* area = dynamic_cast<EclipseArea*>(satellite->getEclipseCircle()))
            area->setVisible(visible);
    } else if (part == QLatin1String("track")) {
        if (TrackHelper* helper = project_ ? project_->getTrackHelper(satellite) : nullptr)
            helper->setVisible(visible);
    } else if (part == stationLinksPart && project_) {
        // A link needs both of its ends switched on.
        const auto& links = project_->getStationSatelliteLinks();
        for (auto it = links.constFind(satellite); it != links.constEnd() && it.key() == satellite; ++it)
            it->second->setEnabled(visible && isPartVisible(it->first, stationLinksPart));
    }
}

void PartVisibilityHelper::applySatelliteAll(Satellite* satellite)
{
    for (const char* part : {"subPoint", "circle", "eclipseCircle", "track", "stationlinks"})
        applySatellitePart(satellite, QString::fromLatin1(part));
    const ProjectEntityHelper helper(project_);
    for (CommonSensorSatellite* description : helper.getChildSensorList(satellite)) {
        if (auto* sensor = dynamic_cast<Sensor*>(description)) {
            applySatelliteSensorPart(satellite, sensor, contourPart);
            applySatelliteSensorPart(satellite, sensor, surfacePart);
        }
    }
}

void PartVisibilityHelper::applyStationPart(GroundStation* station, const QString& part)
{
    const bool visible = isPartVisible(station, part);
    const auto* body = dynamic_cast<const Body*>(station->getBody());
    if (part == QLatin1String("icon")) {
        station->setVisibility(0, visible, body && body->switches().stations);
    } else if (part == QLatin1String("text")) {
        station->setVisibility(1, visible, body && body->switches().stationLabels);
    } else if (part == stationLinksPart && project_) {
        const auto& links = project_->getStationSatelliteLinks();
        for (auto it = links.constFind(station); it != links.constEnd() && it.key() == station; ++it)
            it->second->setEnabled(visible && isPartVisible(it->first, stationLinksPart));
    } else if (part == QLatin1String("stationlinkstexts") && project_) {
        // Link labels follow the station alone.
        const auto& links = project_->getStationSatelliteLinks();
        for (auto it = links.constFind(station); it != links.constEnd() && it.key() == station; ++it)
            it->second->setTextVisible(visible);
    }
}

void PartVisibilityHelper::applyStationAll(GroundStation* station)
{
    applyStationPart(station, QStringLiteral("icon"));
    applyStationPart(station, QStringLiteral("text"));
    QList<CommonSensorStation*> sensors;
    if (CommonSensorStation* main = station->getMainSensor())
        sensors.append(main);
    sensors.append(station->getSensors());
    for (CommonSensorStation* description : sensors) {
        if (auto* sensor = dynamic_cast<Sensor*>(description)) {
            applyStationSensorPart(station, sensor, contourPart);
            applyStationSensorPart(station, sensor, surfacePart);
        }
    }
}

void PartVisibilityHelper::applySatelliteSensorPart(const CommonNamedObject* satellite, Sensor* sensor,
                                                    const QString& part)
{
    applySensorPart(satellite, sensor, part);
}

void PartVisibilityHelper::applyStationSensorPart(const CommonNamedObject* station, Sensor* sensor, const QString& part)
{
    // A station sensor combines this with its body's station-sensor switches itself.
    applySensorPart(station, sensor, part);
}

void PartVisibilityHelper::applySensorPart(const CommonNamedObject* owner, Sensor* sensor, const QString& part)
{
    const bool visible = isSensorPartVisible(owner, sensor, part);
    if (part == contourPart)
        sensor->setContourVisible(visible);
    else if (part == surfacePart)
        sensor->setSurfaceVisible(visible);
}

} // namespace Carto
} // namespace Orbiscan
