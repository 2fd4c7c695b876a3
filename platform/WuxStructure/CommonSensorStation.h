#pragma once

#include "CommonSensor.h"

#include <QList>

class CommonSatellite;

/*!
 * \brief A sensor of a ground station (its parent part). Its contour is drawn at a fixed
 * altitude or at the altitudes of the listed satellites; the list (not owned) is also the
 * satellites the station links to. The settings are plain members: the program copies them
 * from a station's main sensor to its other sensors.
 */
class CommonSensorStation : public virtual CommonSensor
{
public:
    //! Altitude modes of the contour.
    enum AltitudeMode_t { eFixedAltitude = 0, eSatelliteAltitudes = 1 };

    explicit CommonSensorStation(CommonProject* project);

    //! \brief eSensorStation.
    WuxObjectTypeEnum_t getType() const override;

    int altitudeMode_ = eFixedAltitude;
    double fixedAltitude_ = 0.0; //!< in the body frame's units (km)
    QList<CommonSatellite*> satellites_;
};
