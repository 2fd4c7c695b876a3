#include "Carto/PartVisibilityHelper.h"

#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Project.h"
#include "Graphics/IconItem.h"

#include <CommonNamedObject.h>

namespace Orbiscan {
namespace Carto {

namespace {

const QString allPart = QStringLiteral("all");
const QString togglePart = QStringLiteral("toggle");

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

void PartVisibilityHelper::setSatellitePart(Satellite* satellite, QString part, bool value)
{
    if (part == togglePart) {
        part = allPart;
        value = !isPartVisible(satellite, allPart);
    }
    switches_[satellite->getFullName()][part] = value;
    if (part == allPart)
        applySatelliteAll(satellite);
    else
        applySatellitePart(satellite, part);
}

void PartVisibilityHelper::applySatellitePart(Satellite* satellite, const QString& part)
{
    const bool visible = isPartVisible(satellite, part);
    if (part == QLatin1String("subPoint")) {
        satellite->setSubPointVisible(visible);
    } else if (part == QLatin1String("circle")) {
        satellite->setCirclesVisible(visible);
    } else if (part == QLatin1String("track")) {
        if (TrackHelper* helper = project_ ? project_->getTrackHelper(satellite) : nullptr)
            helper->setVisible(visible);
    }
    // The eclipse area, the station links and the sensors' parts join with their classes.
}

void PartVisibilityHelper::applySatelliteAll(Satellite* satellite)
{
    for (const char* part : {"subPoint", "circle", "eclipseCircle", "track", "stationlinks"})
        applySatellitePart(satellite, QString::fromLatin1(part));
}

} // namespace Carto
} // namespace Orbiscan
