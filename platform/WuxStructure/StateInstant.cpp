/*
 * Keeps at most one state per application when states come in through addState, using the child
 * parts themselves as the store.
 */
#include "StateInstant.h"

#include "State.h"

StateInstant::StateInstant(CommonProject* project)
    : CommonProjectPart(project)
{
}

State* StateInstant::findState(int applicationId) const
{
    for (State* state : getStates()) {
        if (state->getApplicationId() == applicationId)
            return state;
    }
    return nullptr;
}

void StateInstant::addState(State* state)
{
    if (!state)
        return;
    State* old = findState(state->getApplicationId());
    // Re-adding the held state changes nothing; without this test it would be deleted and then
    // used.
    if (old == state)
        return;
    delete old;
    state->setParentPart(this);
}

QList<State*> StateInstant::getStates() const
{
    return childrenOfType<State>();
}
