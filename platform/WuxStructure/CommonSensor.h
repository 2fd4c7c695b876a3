#pragma once

#include "CommonEntity.h"

#include <QList>

class CommonBody;
class CommonGeometry;
class CommonMaskLine;
class CommonMaskPoint;
class CommonMaskSurface;
class CommonSensorProp;

/*!
 * \brief What satellite and station sensors share: geometry (position in metres, attitude),
 * display properties and masks. A virtual base of both sensor kinds, so the most-derived class
 * constructs it.
 */
class CommonSensor : public CommonEntity
{
public:
    explicit CommonSensor(CommonProject* project);

    /*!
     * \brief The body the sensor looks at: a station sensor's station body, a satellite sensor's
     * orbital body; null when the sensor hangs nowhere.
     */
    CommonBody* getBody() const;
    //! \brief The name followed by "_sens_ref".
    QString getViewerRefName() const override;

    CommonGeometry* getGeometry() const;
    void setGeometry(CommonGeometry* geometry);
    CommonSensorProp* getSensorProp() const;
    void setSensorProp(CommonSensorProp* prop);

    void addMaskPoint(CommonMaskPoint* mask);
    void addMaskLine(CommonMaskLine* mask);
    void addMaskSurface(CommonMaskSurface* mask);
    QList<CommonMaskPoint*> getMaskPoints() const;
    QList<CommonMaskLine*> getMaskLines() const;
    QList<CommonMaskSurface*> getMaskSurfaces() const;

private:
    enum Role_t { eRoleGeometry = 1, eRoleProp };
};
