/*
 * Keeps each object's orbit file twice: as an adopted child, which settles ownership, and in a map
 * that finds it by name. The icon and track styles are single children under their own roles.
 */
#include "CommonCluster.h"

#include "CommonFileCcsds.h"
#include "CommonLineStyle.h"
#include "CommonProp2d.h"

CommonCluster::CommonCluster(CommonProject* project)
    : CommonEntity(project)
{
}

CommonNamedObject::WuxObjectTypeEnum_t CommonCluster::getType() const
{
    return eCluster;
}

void CommonCluster::addObject(const QString& name, CommonFileCcsds* orbitFile)
{
    if (!orbitFile)
        return;
    CommonFileCcsds* old = objects_.value(name, nullptr);
    // Adding the same file again under its name must stop here, or the delete below would destroy
    // it.
    if (old == orbitFile)
        return;
    // The map still holds this deleted pointer until the insert below overwrites it.
    delete old;
    adoptChild(orbitFile, eRoleObject);
    objects_.insert(name, orbitFile);
}

CommonProp2d* CommonCluster::getProp2d() const
{
    return childInRole<CommonProp2d>(eRoleProp2d);
}

void CommonCluster::setProp2d(CommonProp2d* prop)
{
    replaceChildInRole(prop, eRoleProp2d);
}

CommonLineStyle* CommonCluster::getTrack() const
{
    return childInRole<CommonLineStyle>(eRoleTrack);
}

void CommonCluster::setTrack(CommonLineStyle* style)
{
    replaceChildInRole(style, eRoleTrack);
}
