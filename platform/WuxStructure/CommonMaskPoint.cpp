#include "CommonMaskPoint.h"

#include "CommonIcon.h"

CommonMaskPoint::CommonMaskPoint(CommonProject* project)
    : CommonMaskObject(project)
{
}

CommonIcon* CommonMaskPoint::getIcon() const
{
    return childInRole<CommonIcon>(eRoleIcon);
}

void CommonMaskPoint::setIcon(CommonIcon* icon)
{
    replaceChildInRole(icon, eRoleIcon);
}
