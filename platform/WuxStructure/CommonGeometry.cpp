#include "CommonGeometry.h"

#include "CommonOrientation.h"
#include "CommonPosition.h"

CommonGeometry::CommonGeometry(CommonProject* project)
    : CommonProjectPart(project)
{
}

CommonGeometry::~CommonGeometry() = default;

CommonPosition* CommonGeometry::getPosition() const
{
    return childInRole(eRolePosition, positionCache_);
}

void CommonGeometry::setPosition(CommonPosition* position)
{
    replaceChildInRole(position, eRolePosition);
}

CommonOrientation* CommonGeometry::getOrientation() const
{
    return childInRole(eRoleOrientation, orientationCache_);
}

void CommonGeometry::setOrientation(CommonOrientation* orientation)
{
    replaceChildInRole(orientation, eRoleOrientation);
}
