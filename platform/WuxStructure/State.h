#pragma once

#include "CommonProjectPart.h"

#include <QList>
#include <QString>

class StateProp;

//! \brief The properties of one application at one instant, owned by the state.
class State : public CommonProjectPart
{
public:
    State(CommonProject* project, int applicationId);

    int getApplicationId() const { return applicationId_; }
    //! \brief The property called \a name (case-sensitive), or null.
    StateProp* findProp(const QString& name) const;
    //! \brief Adds \a prop, replacing (deleting) a property of the same name.
    void addProp(StateProp* prop);
    QList<StateProp*> getProps() const;

private:
    int applicationId_;
};
