/*
 * Reaches the region's body through the parent link, giving null when the parent is not a body,
 * and keeps the coordinates file as a child under a role.
 */
#include "CommonROI.h"

#include "CommonBody.h"
#include "CommonFileCcsds.h"

CommonROI::CommonROI(CommonProject* project, bool closed)
    : CommonNamedObject(project)
    , closed_(closed)
{
}

CommonNamedObject::WuxObjectTypeEnum_t CommonROI::getType() const
{
    return eROI;
}

CommonBody* CommonROI::getBody() const
{
    return dynamic_cast<CommonBody*>(getParentPart());
}

CommonFileCcsds* CommonROI::getCoordinatesFile() const
{
    return childInRole<CommonFileCcsds>(eRoleFile);
}

void CommonROI::setCoordinatesFile(CommonFileCcsds* file)
{
    replaceChildInRole(file, eRoleFile);
}

void CommonROI::setContourWidth(float width)
{
    contourWidth_ = width;
}
