/*
 * Keeps the icon as a child part under one role, with no pointer member of its own.
 */
#include "CommonProp2d.h"

#include "CommonIcon.h"

CommonProp2d::CommonProp2d(CommonProject* project)
    : CommonProjectPart(project)
{
}

CommonIcon* CommonProp2d::getIcon() const
{
    return childInRole<CommonIcon>(eRoleIcon);
}

void CommonProp2d::setIcon(CommonIcon* icon)
{
    replaceChildInRole(icon, eRoleIcon);
}
