/*
 * Looks up the chosen window title, giving an empty string for an index outside the list.
 */
#include "CommonApplication.h"

CommonApplication::CommonApplication(CommonProject* project)
    : CommonProjectPart(project)
{
}

QString CommonApplication::getTitle() const
{
    if (titleIndex_ < 0 || titleIndex_ >= titles_.size())
        return QString();
    return titles_.at(titleIndex_);
}
