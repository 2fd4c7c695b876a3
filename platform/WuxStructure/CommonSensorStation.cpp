/*
 * Passes the project to the shared sensor base and reports the station-sensor type.
 */
#include "CommonSensorStation.h"

CommonSensorStation::CommonSensorStation(CommonProject* project)
    : CommonSensor(project)
{
}

CommonNamedObject::WuxObjectTypeEnum_t CommonSensorStation::getType() const
{
    return eSensorStation;
}
