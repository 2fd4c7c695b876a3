/*
 * Holds the properties of one application as child parts, so no separate list has to be kept in
 * step with the children.
 */
#include "State.h"

#include "StateProp.h"

State::State(CommonProject* project, int applicationId)
    : CommonProjectPart(project)
    , applicationId_(applicationId)
{
}

StateProp* State::findProp(const QString& name) const
{
    for (StateProp* prop : getProps()) {
        if (prop->getPropName() == name)
            return prop;
    }
    return nullptr;
}

void State::addProp(StateProp* prop)
{
    if (!prop)
        return;
    StateProp* old = findProp(prop->getPropName());
    // Adding a property already held must stop here, or the delete below would destroy the object
    // being added.
    if (old == prop)
        return;
    delete old;
    prop->setParentPart(this);
}

QList<StateProp*> State::getProps() const
{
    return childrenOfType<StateProp>();
}
