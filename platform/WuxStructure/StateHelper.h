#pragma once

#include <QString>
#include <QVariant>

class CommonProject;

namespace Structure {

/*!
 * \brief Reads the state properties of one application: its state in the project's initial
 * instant (the only state a project file holds). A light value, built where it is needed.
 */
class StateHelper
{
public:
    //! \param project the project (not owned; may be null) \param applicationId the application
    StateHelper(CommonProject* project, int applicationId);

    //! \brief The property's value; an invalid QVariant when the state or property is missing.
    QVariant getStateProperty(const QString& name) const;

private:
    CommonProject* project_;
    int applicationId_;
};

} // namespace Structure
