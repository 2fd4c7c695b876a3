#pragma once

class CommonEventManager;

//! \brief An entity that has events (satellites): its event manager.
class EventProvider
{
public:
    virtual ~EventProvider();

    //! \brief The entity's event manager, or null.
    virtual CommonEventManager* getEventManager() const = 0;
};
