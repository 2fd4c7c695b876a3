/*
 * Keeps a point of interest's icon and data file as owned children in separate role slots, so
 * setting one deletes its predecessor and leaves the other alone; the body is found by casting the
 * parent part.
 */
#include "CommonPOI.h"

#include "CommonBody.h"
#include "CommonFileCcsds.h"
#include "CommonIcon.h"

CommonPOI::CommonPOI(CommonProject* project)
    : CommonEntity(project)
{
}

CommonNamedObject::WuxObjectTypeEnum_t CommonPOI::getType() const
{
    return ePOI;
}

CommonBody* CommonPOI::getBody() const
{
    // Null when the part is detached or hangs under something other than a body.
    return dynamic_cast<CommonBody*>(getParentPart());
}

CommonIcon* CommonPOI::getIcon() const
{
    return childInRole<CommonIcon>(eRoleIcon);
}

void CommonPOI::setIcon(CommonIcon* icon)
{
    replaceChildInRole(icon, eRoleIcon);
}

CommonFileCcsds* CommonPOI::getDataFile() const
{
    return childInRole<CommonFileCcsds>(eRoleFile);
}

void CommonPOI::setDataFile(CommonFileCcsds* file)
{
    replaceChildInRole(file, eRoleFile);
}
