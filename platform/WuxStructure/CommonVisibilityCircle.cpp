/*
 * Adopts a default line style under one role at construction, then lets setLineStyle swap it but
 * not remove it.
 */
#include "CommonVisibilityCircle.h"

#include "CommonLineStyle.h"

CommonVisibilityCircle::CommonVisibilityCircle(CommonProject* project)
    : CommonProjectPart(project)
{
    adoptChild(new CommonLineStyle(project), eRoleLine);
}

CommonLineStyle* CommonVisibilityCircle::getLineStyle() const
{
    return childInRole<CommonLineStyle>(eRoleLine);
}

void CommonVisibilityCircle::setLineStyle(CommonLineStyle* style)
{
    if (style)
        replaceChildInRole(style, eRoleLine);
}
