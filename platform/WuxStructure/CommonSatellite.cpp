/*
 * Stores a satellite's optional parts as children, each under its own role, and gathers the values
 * behind its geometry. A getter and its setter must name the same role, or the part set would not
 * be the one found. getValuesList starts at the main component and goes through its component tree
 * and the sensors there, building a new list on each call.
 */
#include "CommonSatellite.h"

#include "CommonBody.h"
#include "CommonComponent.h"
#include "CommonEclipseCircle.h"
#include "CommonEventManager.h"
#include "CommonGeometry.h"
#include "CommonLineStyle.h"
#include "CommonOrientation.h"
#include "CommonPosition.h"
#include "CommonProp2d.h"
#include "CommonSensorSatellite.h"
#include "CommonVisibilityCircle.h"

CommonSatellite::CommonSatellite(CommonProject* project)
    : CommonEntity(project)
{
}

CommonNamedObject::WuxObjectTypeEnum_t CommonSatellite::getType() const
{
    return eSatellite;
}

CommonBody* CommonSatellite::getOrbitalBody() const
{
    // The cast gives null both without a parent and under a parent that is not a body.
    return dynamic_cast<CommonBody*>(getParentPart());
}

CommonComponent* CommonSatellite::getMainComponent() const
{
    return childInRole<CommonComponent>(eRoleComponent);
}

void CommonSatellite::setMainComponent(CommonComponent* component)
{
    replaceChildInRole(component, eRoleComponent);
}

CommonEclipseCircle* CommonSatellite::getEclipseCircle() const
{
    return childInRole<CommonEclipseCircle>(eRoleEclipse);
}

void CommonSatellite::setEclipseCircle(CommonEclipseCircle* circle)
{
    replaceChildInRole(circle, eRoleEclipse);
}

CommonProp2d* CommonSatellite::getProp2d() const
{
    return childInRole<CommonProp2d>(eRoleProp2d);
}

void CommonSatellite::setProp2d(CommonProp2d* prop)
{
    replaceChildInRole(prop, eRoleProp2d);
}

CommonLineStyle* CommonSatellite::getTrack() const
{
    return childInRole<CommonLineStyle>(eRoleTrack);
}

void CommonSatellite::setTrack(CommonLineStyle* style)
{
    replaceChildInRole(style, eRoleTrack);
}

CommonVisibilityCircle* CommonSatellite::getVisibilityCircle() const
{
    return childInRole<CommonVisibilityCircle>(eRoleVisibility);
}

void CommonSatellite::setVisibilityCircle(CommonVisibilityCircle* circle)
{
    replaceChildInRole(circle, eRoleVisibility);
}

CommonEventManager* CommonSatellite::getEventManager() const
{
    return childInRole<CommonEventManager>(eRoleEvents);
}

void CommonSatellite::setEventManager(CommonEventManager* manager)
{
    replaceChildInRole(manager, eRoleEvents);
}

namespace {
// Appends at most three values. Missing parts are skipped, so the list holds no null, but an index
// does not tell what a value is: a geometry with a position and only a second orientation value
// adds two entries.
void addGeometryValues(const CommonGeometry* geometry, QList<CommonValue*>* values)
{
    if (!geometry)
        return;
    if (CommonPosition* position = geometry->getPosition())
        values->append(position);
    if (const CommonOrientation* orientation = geometry->getOrientation()) {
        if (CommonValue* first = orientation->getFirst())
            values->append(first);
        if (CommonValue* second = orientation->getSecond())
            values->append(second);
    }
}

void addComponentValues(const CommonComponent* main, QList<CommonValue*>* values)
{
    // A component's own geometry goes in before those of its sensors. A main component with one
    // sensor and one sub-component gives main, sensor, sub-component.
    for (const CommonComponent* component : main->getComponentTree()) {
        addGeometryValues(component->getGeometry(), values);
        for (const CommonSensorSatellite* sensor : component->getSensors())
            addGeometryValues(sensor->getGeometry(), values);
    }
}
} // namespace

QList<CommonValue*> CommonSatellite::getValuesList() const
{
    QList<CommonValue*> values;
    // addComponentValues uses its pointer unchecked, so the null test belongs here; without a main
    // component the list is empty.
    if (const CommonComponent* main = getMainComponent())
        addComponentValues(main, &values);
    return values;
}
