/*
 * Builds the nested component structure of a satellite from children in the project tree.
 * Sub-components and sensors are told apart by type, and the geometry has a role of its own.
 * Walking up finds the owning satellite; walking down lists the whole tree.
 */
#include "CommonComponent.h"

#include "CommonGeometry.h"
#include "CommonSatellite.h"
#include "CommonSensorSatellite.h"

CommonComponent::CommonComponent(CommonProject* project)
    : CommonEntity(project)
{
}

CommonNamedObject::WuxObjectTypeEnum_t CommonComponent::getType() const
{
    return eComponent;
}

CommonSatellite* CommonComponent::getSatellite() const
{
    // Climbs through parent components only; any other kind of parent ends the search with null,
    // even if a satellite lies further up.
    for (CommonProjectPart* p = getParentPart(); p; p = p->getParentPart()) {
        if (auto* satellite = dynamic_cast<CommonSatellite*>(p))
            return satellite;
        if (!dynamic_cast<CommonComponent*>(p))
            return nullptr;
    }
    return nullptr;
}

CommonGeometry* CommonComponent::getGeometry() const
{
    // The cache member is mutable because this const getter passes it to the lookup.
    return childInRole(eRoleGeometry, geometryCache_);
}

void CommonComponent::setGeometry(CommonGeometry* geometry)
{
    replaceChildInRole(geometry, eRoleGeometry);
}

void CommonComponent::addSubComponent(CommonComponent* component)
{
    adoptChild(component);
}

QList<CommonComponent*> CommonComponent::getSubComponents() const
{
    return childrenOfType<CommonComponent>(0);
}

namespace {

// One template serves both overloads, with Component either const or not.
template <typename Component>
QList<Component*> componentTree(Component* main)
{
    QList<Component*> all;
    QList<Component*> todo{main};
    while (!todo.isEmpty()) {
        Component* component = todo.takeLast();
        all.append(component);
        const QList<CommonComponent*> subs = component->getSubComponents();
        // The list works as a stack, so children are pushed in reverse. For children A and B, B
        // goes in first, A is taken next, and A's own children come out before B.
        for (auto sub = subs.crbegin(); sub != subs.crend(); ++sub)
            todo.append(*sub);
    }
    return all;
}

} // namespace

QList<CommonComponent*> CommonComponent::getComponentTree()
{
    return componentTree(this);
}

QList<const CommonComponent*> CommonComponent::getComponentTree() const
{
    return componentTree(this);
}

void CommonComponent::addSensor(CommonSensorSatellite* sensor)
{
    adoptChild(sensor);
}

QList<CommonSensorSatellite*> CommonComponent::getSensors() const
{
    return childrenOfType<CommonSensorSatellite>(0);
}
