/*
 * Keeps the circle's line style as a child under eRoleLine: the constructor attaches a default,
 * and passing null leaves the current one.
 */
#include "CommonEclipseCircle.h"

#include "CommonLineStyle.h"

CommonEclipseCircle::CommonEclipseCircle(CommonProject* project)
    : CommonProjectPart(project)
{
    adoptChild(new CommonLineStyle(project), eRoleLine);
}

CommonLineStyle* CommonEclipseCircle::getLineStyle() const
{
    return childInRole<CommonLineStyle>(eRoleLine);
}

void CommonEclipseCircle::setLineStyle(CommonLineStyle* style)
{
    if (style)
        replaceChildInRole(style, eRoleLine);
}
