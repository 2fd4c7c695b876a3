/*
 * Keeps what both sensor kinds share as child parts and finds the sensor's body by climbing the
 * parents. Geometry and display properties are single children, replaced under a role, while masks
 * are adopted without naming one, so they add up and are told apart by type.
 */
#include "CommonSensor.h"

#include "CommonBody.h"
#include "CommonGeometry.h"
#include "CommonMaskLine.h"
#include "CommonMaskPoint.h"
#include "CommonMaskSurface.h"
#include "CommonSatellite.h"
#include "CommonSensorProp.h"

CommonSensor::CommonSensor(CommonProject* project)
    : CommonEntity(project)
{
}

CommonBody* CommonSensor::getBody() const
{
    // Climbs because the satellite may be several components up. The first satellite met ends the
    // search with its orbital body, even if that is null; otherwise the nearest body is taken.
    for (CommonProjectPart* p = getParentPart(); p; p = p->getParentPart()) {
        if (auto* satellite = dynamic_cast<CommonSatellite*>(p))
            return satellite->getOrbitalBody();
        if (auto* body = dynamic_cast<CommonBody*>(p))
            return body;
    }
    return nullptr;
}

QString CommonSensor::getViewerRefName() const
{
    return getShortName() + QStringLiteral("_sens_ref");
}

CommonGeometry* CommonSensor::getGeometry() const
{
    return childInRole<CommonGeometry>(eRoleGeometry);
}

void CommonSensor::setGeometry(CommonGeometry* geometry)
{
    replaceChildInRole(geometry, eRoleGeometry);
}

CommonSensorProp* CommonSensor::getSensorProp() const
{
    return childInRole<CommonSensorProp>(eRoleProp);
}

void CommonSensor::setSensorProp(CommonSensorProp* prop)
{
    replaceChildInRole(prop, eRoleProp);
}

void CommonSensor::addMaskPoint(CommonMaskPoint* mask)
{
    adoptChild(mask);
}

void CommonSensor::addMaskLine(CommonMaskLine* mask)
{
    adoptChild(mask);
}

void CommonSensor::addMaskSurface(CommonMaskSurface* mask)
{
    adoptChild(mask);
}

QList<CommonMaskPoint*> CommonSensor::getMaskPoints() const
{
    // Role 0 is none of Role_t's values, which start at 1; the template type selects the mask
    // kind.
    return childrenOfType<CommonMaskPoint>(0);
}

QList<CommonMaskLine*> CommonSensor::getMaskLines() const
{
    return childrenOfType<CommonMaskLine>(0);
}

QList<CommonMaskSurface*> CommonSensor::getMaskSurfaces() const
{
    return childrenOfType<CommonMaskSurface>(0);
}
