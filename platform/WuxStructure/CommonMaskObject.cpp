#include "CommonMaskObject.h"

#include "CommonFileCcsds.h"
#include "CommonSensor.h"

CommonMaskObject::CommonMaskObject(CommonProject* project)
    : CommonNamedObject(project)
{
}

CommonSensor* CommonMaskObject::getSensor() const
{
    return dynamic_cast<CommonSensor*>(getParentPart());
}

CommonFileCcsds* CommonMaskObject::getDataFile() const
{
    return childInRole<CommonFileCcsds>(eRoleFile);
}

void CommonMaskObject::setDataFile(CommonFileCcsds* file)
{
    replaceChildInRole(file, eRoleFile);
}
