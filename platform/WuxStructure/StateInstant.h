#pragma once

#include "CommonProjectPart.h"

#include <QList>

class State;

//! \brief The states of the applications at one instant, one per application identifier.
class StateInstant : public CommonProjectPart
{
public:
    explicit StateInstant(CommonProject* project);

    //! \brief The state of application \a applicationId, or null.
    State* findState(int applicationId) const;
    //! \brief Adds \a state, replacing (deleting) the state of the same application.
    void addState(State* state);
    QList<State*> getStates() const;
};
