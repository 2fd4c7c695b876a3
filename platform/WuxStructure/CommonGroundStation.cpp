#include "CommonGroundStation.h"

#include "CommonBody.h"
#include "CommonProp2d.h"
#include "CommonSensorStation.h"

#include <QVector3D>

CommonGroundStation::CommonGroundStation(CommonProject* project)
    : CommonEntity(project)
    , position_(QVector3D())
{
}

CommonNamedObject::WuxObjectTypeEnum_t CommonGroundStation::getType() const
{
    return eGroundStation;
}

CommonBody* CommonGroundStation::getBody() const
{
    return dynamic_cast<CommonBody*>(getParentPart());
}

CommonSensorStation* CommonGroundStation::getMainSensor() const
{
    return childInRole<CommonSensorStation>(eRoleMainSensor);
}

void CommonGroundStation::setMainSensor(CommonSensorStation* sensor)
{
    replaceChildInRole(sensor, eRoleMainSensor);
}

void CommonGroundStation::addSensor(CommonSensorStation* sensor)
{
    adoptChild(sensor);
}

QList<CommonSensorStation*> CommonGroundStation::getSensors() const
{
    return childrenOfType<CommonSensorStation>(0);
}

CommonProp2d* CommonGroundStation::getProp2d() const
{
    return childInRole<CommonProp2d>(eRoleProp2d);
}

void CommonGroundStation::setProp2d(CommonProp2d* prop)
{
    replaceChildInRole(prop, eRoleProp2d);
}
