#pragma once

#include "CommonSensor.h"

//! \brief A sensor carried by a satellite component (its parent part).
class CommonSensorSatellite : public virtual CommonSensor
{
public:
    explicit CommonSensorSatellite(CommonProject* project);

    //! \brief eSensorSatellite.
    WuxObjectTypeEnum_t getType() const override;
};
