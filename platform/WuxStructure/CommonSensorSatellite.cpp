/*
 * Passes the project to the shared sensor base and reports the satellite-sensor type.
 */
#include "CommonSensorSatellite.h"

CommonSensorSatellite::CommonSensorSatellite(CommonProject* project)
    : CommonSensor(project)
{
}

CommonNamedObject::WuxObjectTypeEnum_t CommonSensorSatellite::getType() const
{
    return eSensorSatellite;
}
