#pragma once

#include "CommonProjectPart.h"
#include <MyTime.h>

#include <QList>

class CommonEvent;
class CommonFileCcsds;
class IconProvider;

/*!
 * \brief The events of one entity (a satellite), in date order. It owns its events; the
 * global event manager adds them when it loads a file and removes them when it unloads it.
 */
class CommonEventManager : public CommonProjectPart
{
public:
    CommonEventManager(CommonProject* project, IconProvider* entity);
    ~CommonEventManager() override;

    IconProvider* getEntity() const { return entity_; }

    //! \brief Takes \a event (the manager owns it) and keeps the list in date order.
    virtual void addEvent(CommonEvent* event);
    //! \brief Deletes the events read from \a file; returns how many.
    int removeEventsOfFile(const CommonFileCcsds* file);
    /*!
     * \brief Every event.
     * \param order 0: by date (events of one date in the order they were added); 1: in the
     * order they were added
     */
    QList<CommonEvent*> getAllEvents(int order) const;
    //! \brief The events dated in [from, to), by date; empty when to <= from.
    QList<CommonEvent*> getPeriodEvents(const MyTime& from, const MyTime& to) const;
    //! \brief Whether the manager holds any event.
    bool hasEvents() const { return !byDate_.isEmpty(); }

private:
    IconProvider* entity_;
    QList<CommonEvent*> byDate_;
};
