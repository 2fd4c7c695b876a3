/*
 * Connects satellites' event managers to the map and carries out the event file commands. Once
 * attachEventManagers has given the kept managers their scene and updater, loading or reloading a
 * file refreshes the shown events of the managers listed under that file. The lists of managers
 * and files are held by the library base class.
 */
#include "Carto/Events/GlobalEventManager.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Trackable.h"
#include "Carto/Events/Event.h"
#include "Carto/Events/EventManager.h"

#include <CommonEntity.h>
#include <CommonEventManager.h>
#include <IconProvider.h>

namespace Orbiscan {
namespace Carto {

// MessageHandler is not a direct base, so it can be named here only as a virtual base, which the
// most derived class has to construct itself.
GlobalEventManager::GlobalEventManager(CommonProject* project)
    : MessageHandler(QString())
    , CommonGlobalEventManager(project)
{
}

GlobalEventManager::~GlobalEventManager() = default;

void GlobalEventManager::attachEventManagers(Body* body, Graphics::Scene* scene, Updater* updater)
{
    if (!body)
        return;
    for (CommonEntity* child : body->getChildEntities()) {
        if (child->getType() != CommonNamedObject::eSatellite)
            continue;
        CommonEventManager* manager = getEventManager(dynamic_cast<IconProvider*>(child));
        if (!manager)
            continue;
        auto* trackable = dynamic_cast<Trackable*>(child);
        if (!trackable || !trackable->isTrackable()) {
            // The scene reference has no track: its events have nowhere to go.
            unregisterEventManager(manager);
            continue;
        }
        if (auto* own = dynamic_cast<EventManager*>(manager))
            own->init(scene, updater);
    }
}

void GlobalEventManager::refreshManagersOf(CommonFileCcsds* file)
{
    if (!file)
        return;
    const auto& managers = getFileManagers();
    // One file can have several managers: equal keys lie side by side, so the walk starts at the
    // first and stops where the key changes.
    for (auto it = managers.constFind(file); it != managers.constEnd() && it.key() == file; ++it)
        if (auto* own = dynamic_cast<EventManager*>(it.value()))
            own->refreshShownEvents();
}

void GlobalEventManager::slotEventLoadFile(QString eventFile, QString satFullName)
{
    // The load comes first; when it returns null, refreshManagersOf does nothing.
    refreshManagersOf(loadFile(eventFile, satFullName));
}

void GlobalEventManager::slotEventReloadFile(QString eventFile)
{
    refreshManagersOf(reloadFile(eventFile));
}

void GlobalEventManager::slotEventUnloadFile(QString eventFile)
{
    unloadFile(eventFile);
}

void GlobalEventManager::slotSetAllEventTextVisible(bool visible)
{
    for (CommonEventManager* manager : getEventManagers())
        for (CommonEvent* event : manager->getAllEvents(0))
            if (auto* icon = dynamic_cast<Event*>(event))
                icon->setTextVisible(visible);
}

} // namespace Carto
} // namespace Orbiscan
