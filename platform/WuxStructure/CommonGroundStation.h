#pragma once

#include "CommonEntity.h"
#include "IconProvider.h"

#include <QList>
#include <QVariant>

class CommonBody;
class CommonSensorStation;

/*!
 * \brief A ground station on the surface of its body (its parent part), with a main sensor
 * (which may be absent) and further sensors.
 */
class CommonGroundStation : public CommonEntity, public IconProvider
{
public:
    explicit CommonGroundStation(CommonProject* project);

    //! \brief eGroundStation.
    WuxObjectTypeEnum_t getType() const override;
    //! \brief The body the station stands on, or null.
    CommonBody* getBody() const;

    //! \brief The position: a QVector3D of latitude (deg), longitude (deg), altitude (m).
    const QVariant& getGeoPosition() const { return position_; }
    void setGeoPosition(const QVariant& position) { position_ = position; }

    //! \brief The main sensor, or null.
    CommonSensorStation* getMainSensor() const;
    //! \brief Replaces the main sensor (the old one is deleted).
    void setMainSensor(CommonSensorStation* sensor);
    //! \brief Attaches a further sensor.
    void addSensor(CommonSensorStation* sensor);
    //! \brief The further sensors (the main sensor is not among them), in order.
    QList<CommonSensorStation*> getSensors() const;

    CommonProp2d* getProp2d() const override;
    void setProp2d(CommonProp2d* prop);
    CommonNamedObject* getNamedObject() override { return this; }
    const CommonNamedObject* getNamedObject() const override { return this; }

private:
    enum Role_t { eRoleMainSensor = 1, eRoleProp2d };
    QVariant position_;
};
