/*
 * Keeps an entity's events twice: as child parts, which gives ownership, and in byDate_, sorted
 * for period searches. Adding and removing must change both, because the list holds plain
 * pointers.
 */
#include "CommonEventManager.h"

#include "CommonEvent.h"

#include <algorithm>

CommonEventManager::CommonEventManager(CommonProject* project, IconProvider* entity)
    : CommonProjectPart(project)
    , entity_(entity)
{
}

CommonEventManager::~CommonEventManager()
{
    byDate_.clear(); // the part tree deletes the events
}

void CommonEventManager::addEvent(CommonEvent* event)
{
    if (!event || byDate_.contains(event))
        return;
    // An event moved from another manager leaves that manager's date list first.
    if (auto* previous = dynamic_cast<CommonEventManager*>(event->getParentPart()))
        previous->byDate_.removeOne(event);
    event->setParentPart(this);
    // upper_bound places a new event after those of the same date, so equal dates keep the order
    // they were added in.
    auto it = std::upper_bound(byDate_.begin(), byDate_.end(), event->getDate(),
                               [](const MyTime& d, const CommonEvent* e) { return d < e->getDate(); });
    byDate_.insert(it, event);
}

int CommonEventManager::removeEventsOfFile(const CommonFileCcsds* file)
{
    int removed = 0;
    for (CommonEvent* e : childrenOfType<CommonEvent>()) {
        if (e->getFile() != file)
            continue;
        // The pointer leaves the list before the delete, so byDate_ does not keep a dangling
        // entry.
        byDate_.removeOne(e);
        delete e;
        ++removed;
    }
    return removed;
}

QList<CommonEvent*> CommonEventManager::getAllEvents(int order) const
{
    if (order == 1)
        return childrenOfType<CommonEvent>();
    return byDate_;
}

QList<CommonEvent*> CommonEventManager::getPeriodEvents(const MyTime& from, const MyTime& to) const
{
    QList<CommonEvent*> result;
    if (!(from < to))
        return result;
    // Binary search relies on the sorted list. With events at 10, 20 and 30, the period from 10 to
    // 30 gives 10 and 20.
    auto first = std::lower_bound(byDate_.begin(), byDate_.end(), from,
                                  [](const CommonEvent* e, const MyTime& d) { return e->getDate() < d; });
    for (auto it = first; it != byDate_.end() && (*it)->getDate() < to; ++it)
        result.append(*it);
    return result;
}
