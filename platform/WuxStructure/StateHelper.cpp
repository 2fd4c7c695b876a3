/*
 * Looks a property up in steps, from project to initial instant to state to property, and yields
 * an invalid QVariant at the first missing link. Nothing is cached, so each call sees the current
 * project.
 */
#include "StateHelper.h"

#include "CommonProject.h"
#include "State.h"
#include "StateInstant.h"
#include "StateProp.h"

namespace Structure {

StateHelper::StateHelper(CommonProject* project, int applicationId)
    : project_(project)
    , applicationId_(applicationId)
{
}

QVariant StateHelper::getStateProperty(const QString& name) const
{
    if (!project_ || !project_->getInitStateInstant())
        return QVariant();
    const State* state = project_->getInitStateInstant()->findState(applicationId_);
    const StateProp* prop = state ? state->findProp(name) : nullptr;
    return prop ? prop->getValue() : QVariant();
}

} // namespace Structure
