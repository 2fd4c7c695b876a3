/*
 * Holds on/off switches in a two-level map and turns them into calls on satellites, stations,
 * links, tracks and sensors. A set call stores the switch first and then shows the part, because
 * the show functions read the map again to decide. They also take an optional snapshot, whose
 * values win over the switches; plain commands and the apply calls pass none. A toggle that hides
 * takes the snapshot from the items' present state, and the toggle that shows again consumes it.
 * Storing a part drops what the snapshots hold of it, so a later command beats an older memory.
 */
#include "Carto/PartVisibilityHelper.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/EclipseArea.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/Link.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/Terminator.h"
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

#include <iterator>

namespace Orbiscan {
namespace Carto {

namespace {

const QString allPart = QStringLiteral("all");
const QString togglePart = QStringLiteral("toggle");
const QString stationLinksPart = QStringLiteral("stationlinks");
const QString contourPart = QStringLiteral("contour");
const QString surfacePart = QStringLiteral("surface");

// What a toggle kept of (element, part), else what the switches say.
template <typename Shown>
bool shownOr(const Shown* shown, const QString& element, const QString& part, bool switched)
{
    if (!shown)
        return switched;
    // A kept value wins in both directions: with contour kept as false and its switch on, the
    // sensor comes back without its contour. A part missing from the snapshot falls back to the
    // switches.
    const auto kept = shown->constFind(qMakePair(element, part));
    return kept == shown->constEnd() ? switched : kept.value();
}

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
    // Looked up with constFind so that asking creates no entry; an entity with only icon stored
    // still answers on for all.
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

// Asked for the part all, both lookups read the same switch, which is how toggle learns the
// present state. With track on and all off the answer is off, though the track switch keeps its
// value.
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

void PartVisibilityHelper::storePart(const QString& fullName, const QString& part, bool value)
{
    switches_[fullName][part] = value;
    forgetHiddenPart(fullName, part);
}

void PartVisibilityHelper::forgetHiddenPart(const QString& fullName, const QString& part)
{
    // An explicit all outdates the whole snapshot: without this, the next toggle to show the
    // entity would bring back a state older than the command.
    if (part == allPart)
        hiddenByToggle_.remove(fullName);
    // All snapshots are searched, not just the entity's own, because a sensor's parts lie in its
    // carrier's snapshot and a station's link state lies in the satellite's.
    for (auto entity = hiddenByToggle_.begin(); entity != hiddenByToggle_.end(); ++entity) {
        Shown& shown = entity.value();
        shown.remove(qMakePair(fullName, part));
        // A link follows both ends' "all" and "stationlinks".
        if (part == allPart)
            shown.remove(qMakePair(fullName, stationLinksPart));
        // A satellite's snapshot files its links under the station names, so the removal by the
        // satellite's own name above misses them; they are all dropped here instead.
        if (part == stationLinksPart && entity.key() == fullName) {
            // Erase returns the following entry, so the loop header must not advance the iterator
            // as well.
            for (auto it = shown.begin(); it != shown.end();)
                it = it.key().second == stationLinksPart ? shown.erase(it) : std::next(it);
        }
    }
}

// Order matters here: the snapshot has to be read before showAll changes the items, and the
// direction is settled before all is flipped. For example, with all never written the first toggle
// reads on, keeps the shown parts and stores off; the second reads off, takes them back and stores
// on.
template <typename Entity>
void PartVisibilityHelper::toggle(Entity* entity)
{
    const QString name = entity->getFullName();
    const bool hiding = isPartVisible(entity, allPart);
    if (hiding)
        hiddenByToggle_.insert(name, shownParts(entity));
    // Written directly instead of through storePart, which would call forgetHiddenPart for all and
    // throw away the snapshot just kept.
    switches_[name][allPart] = !hiding;
    // Nothing kept (the broker hid it, or switched it since): every part by its switches.
    const Shown shown = hiding ? Shown() : hiddenByToggle_.take(name);
    // When hiding, the snapshot passed is empty, so the parts fall back to their switches and are
    // hidden by all being off.
    showAll(entity, &shown);
}

// Serves satellites and stations alike; the overloads of shownParts, showPart and showAll are
// picked by the entity's type. A toggle request leaves before anything is stored and ignores
// value.
template <typename Entity>
void PartVisibilityHelper::setPart(Entity* entity, const QString& part, bool value)
{
    if (part == togglePart) {
        toggle(entity);
        return;
    }
    storePart(entity->getFullName(), part, value);
    if (part == allPart)
        showAll(entity, nullptr);
    else
        showPart(entity, part, nullptr);
}

void PartVisibilityHelper::setSatellitePart(Satellite* satellite, const QString& part, bool value)
{
    setPart(satellite, part, value);
}

void PartVisibilityHelper::setStationPart(GroundStation* station, const QString& part, bool value)
{
    setPart(station, part, value);
}

QList<Sensor*> PartVisibilityHelper::sensorsOf(Satellite* satellite) const
{
    QList<Sensor*> sensors;
    const ProjectEntityHelper helper(project_);
    for (CommonSensorSatellite* description : helper.getChildSensorList(satellite)) {
        if (auto* sensor = dynamic_cast<Sensor*>(description))
            sensors.append(sensor);
    }
    return sensors;
}

QList<Sensor*> PartVisibilityHelper::sensorsOf(GroundStation* station) const
{
    QList<CommonSensorStation*> descriptions;
    if (CommonSensorStation* main = station->getMainSensor())
        descriptions.append(main);
    descriptions.append(station->getSensors());
    QList<Sensor*> sensors;
    for (CommonSensorStation* description : descriptions) {
        if (auto* sensor = dynamic_cast<Sensor*>(description))
            sensors.append(sensor);
    }
    return sensors;
}

// Reads what the items show now rather than the switches, because a part whose switch reads on may
// still be hidden. The keys must match those that showPart and showSensorPart look up, or the
// value is not restored.
PartVisibilityHelper::Shown PartVisibilityHelper::shownParts(Satellite* satellite) const
{
    const QString name = satellite->getFullName();
    Shown shown;
    shown.insert(qMakePair(name, QStringLiteral("subPoint")), satellite->isSubPointVisible());
    // The circles share one part, so one flag stands for them: on as soon as one of them is
    // visible.
    bool circles = false;
    for (const Terminator* circle : satellite->getCircles())
        circles = circles || circle->isVisible();
    shown.insert(qMakePair(name, QStringLiteral("circle")), circles);
    const auto* area = dynamic_cast<EclipseArea*>(satellite->getEclipseCircle());
    shown.insert(qMakePair(name, QStringLiteral("eclipseCircle")), area && area->isVisible());
    TrackHelper* helper = project_ ? project_->getTrackHelper(satellite) : nullptr;
    shown.insert(qMakePair(name, QStringLiteral("track")), helper && helper->getTrack()->isVisible());
    if (project_) {
        const auto& links = project_->getStationSatelliteLinks();
        // Entries with equal keys lie next to each other, so the walk starts at the satellite's
        // first link and stops at the first other key. Each link is recorded under the name of the
        // station at its far end.
        for (auto it = links.constFind(satellite); it != links.constEnd() && it.key() == satellite; ++it)
            shown.insert(qMakePair(it->first->getFullName(), stationLinksPart), it->second->isEnabled());
    }
    for (const Sensor* sensor : sensorsOf(satellite)) {
        shown.insert(qMakePair(sensor->getFullName(), contourPart), sensor->isContourVisible());
        shown.insert(qMakePair(sensor->getFullName(), surfacePart), sensor->isSurfaceVisible());
    }
    return shown;
}

// Links are not recorded for a station, because showAll leaves a station's links untouched and so
// has nothing to restore.
PartVisibilityHelper::Shown PartVisibilityHelper::shownParts(GroundStation* station) const
{
    const QString name = station->getFullName();
    Shown shown;
    shown.insert(qMakePair(name, QStringLiteral("icon")), station->isIconSwitchOn());
    shown.insert(qMakePair(name, QStringLiteral("text")), station->isLabelSwitchOn());
    for (const Sensor* sensor : sensorsOf(station)) {
        shown.insert(qMakePair(sensor->getFullName(), contourPart), sensor->isContourVisible());
        shown.insert(qMakePair(sensor->getFullName(), surfacePart), sensor->isSurfaceVisible());
    }
    return shown;
}

void PartVisibilityHelper::setSatelliteSensorPart(SensorSatellite* sensor, const QString& part, bool value)
{
    storePart(sensor->getFullName(), part, value);
    // The satellite is reached through the component that is the sensor's parent; if the parent is
    // not a component, the owner stays null and its all counts as on.
    auto* component = dynamic_cast<CommonComponent*>(sensor->getParentPart());
    const CommonNamedObject* owner = component ? component->getSatellite() : nullptr;
    applySatelliteSensorPart(owner, sensor, part);
}

void PartVisibilityHelper::setStationSensorPart(SensorStation* sensor, const QString& part, bool value)
{
    storePart(sensor->getFullName(), part, value);
    const auto* owner = dynamic_cast<const CommonNamedObject*>(sensor->getParentPart());
    applyStationSensorPart(owner, sensor, part);
}

void PartVisibilityHelper::applySatellitePart(Satellite* satellite, const QString& part)
{
    showPart(satellite, part, nullptr);
}

void PartVisibilityHelper::showPart(Satellite* satellite, const QString& part, const Shown* shown)
{
    const bool visible = shownOr(shown, satellite->getFullName(), part, isPartVisible(satellite, part));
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
        for (auto it = links.constFind(satellite); it != links.constEnd() && it.key() == satellite; ++it) {
            // Decided link by link: with the satellite on and one station's stationlinks off, just
            // that station's link is disabled. A snapshot value under the station's name replaces
            // this result.
            const bool switched = isPartVisible(satellite, part) && isPartVisible(it->first, stationLinksPart);
            it->second->setEnabled(shownOr(shown, it->first->getFullName(), stationLinksPart, switched));
        }
    }
}

void PartVisibilityHelper::applySatelliteAll(Satellite* satellite)
{
    showAll(satellite, nullptr);
}

void PartVisibilityHelper::showAll(Satellite* satellite, const Shown* shown)
{
    for (const char* part : {"subPoint", "circle", "eclipseCircle", "track"})
        showPart(satellite, QString::fromLatin1(part), shown);
    showPart(satellite, stationLinksPart, shown);
    for (Sensor* sensor : sensorsOf(satellite)) {
        showSensorPart(satellite, sensor, contourPart, shown);
        showSensorPart(satellite, sensor, surfacePart, shown);
    }
}

void PartVisibilityHelper::applyStationPart(GroundStation* station, const QString& part)
{
    showPart(station, part, nullptr);
}

void PartVisibilityHelper::showPart(GroundStation* station, const QString& part, const Shown* shown)
{
    const bool visible = shownOr(shown, station->getFullName(), part, isPartVisible(station, part));
    const auto* body = dynamic_cast<const Body*>(station->getBody());
    if (part == QLatin1String("icon")) {
        station->setVisibility(0, visible, body && body->switches().stations);
    } else if (part == QLatin1String("text")) {
        station->setVisibility(1, visible, body && body->switches().stationLabels);
    } else if (part == stationLinksPart && project_) {
        const auto& links = project_->getStationSatelliteLinks();
        // The same rule from the station's end: visible already covers the station's stationlinks
        // and all, so the satellite's pair is added here.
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
    showAll(station, nullptr);
}

void PartVisibilityHelper::showAll(GroundStation* station, const Shown* shown)
{
    showPart(station, QStringLiteral("icon"), shown);
    showPart(station, QStringLiteral("text"), shown);
    for (Sensor* sensor : sensorsOf(station)) {
        showSensorPart(station, sensor, contourPart, shown);
        showSensorPart(station, sensor, surfacePart, shown);
    }
}

void PartVisibilityHelper::applySatelliteSensorPart(const CommonNamedObject* satellite, Sensor* sensor,
                                                    const QString& part)
{
    showSensorPart(satellite, sensor, part, nullptr);
}

void PartVisibilityHelper::applyStationSensorPart(const CommonNamedObject* station, Sensor* sensor, const QString& part)
{
    // A station sensor combines this with its body's station-sensor switches itself.
    showSensorPart(station, sensor, part, nullptr);
}

void PartVisibilityHelper::showSensorPart(const CommonNamedObject* owner, Sensor* sensor, const QString& part,
                                          const Shown* shown)
{
    // A kept value replaces the whole result, the owner's all included; toggle has stored all as
    // on by the time it passes a filled snapshot.
    const bool visible = shownOr(shown, sensor->getFullName(), part, isSensorPartVisible(owner, sensor, part));
    if (part == contourPart)
        sensor->setContourVisible(visible);
    else if (part == surfacePart)
        sensor->setSurfaceVisible(visible);
}

} // namespace Carto
} // namespace Orbiscan
