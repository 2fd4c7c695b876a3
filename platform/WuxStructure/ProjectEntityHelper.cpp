/*
 * Looks up a project's named objects in two ways. The ByFullName methods ask the project's name
 * index, passing a predicate that accepts only the wanted C++ type or kind flag. The list methods
 * walk the whole tree and filter what they collect. A null project gives null or an empty list,
 * and the pointers returned still belong to the project.
 */
#include "ProjectEntityHelper.h"

#include "CommonBody.h"
#include "CommonCluster.h"
#include "CommonComponent.h"
#include "CommonMaskLine.h"
#include "CommonMaskPoint.h"
#include "CommonMaskSurface.h"
#include "CommonPOI.h"
#include "CommonProject.h"
#include "CommonROI.h"
#include "CommonSatellite.h"
#include "CommonSensorSatellite.h"
#include "Layer.h"
#include "Visualizer.h"

namespace {
void collectNamed(const CommonProjectPart* part, QList<CommonNamedObject*>& out)
{
    part->walkDescendants([&out](CommonProjectPart* child) {
        if (auto* named = dynamic_cast<CommonNamedObject*>(child))
            out.append(named);
        // The answer is the same for named and unnamed parts, so an unnamed part does not hide
        // named ones below it.
        return true;
    });
}

void collectSensors(const CommonComponent* component, QList<CommonSensorSatellite*>& out)
{
    // A component's sensors, then those of its sub-components, depth first.
    for (const CommonComponent* each : component->getComponentTree())
        out.append(each->getSensors());
}
} // namespace

ProjectEntityHelper::ProjectEntityHelper(CommonProject* project)
    : project_(project)
{
}

QList<CommonNamedObject*> ProjectEntityHelper::allNamedObjects() const
{
    QList<CommonNamedObject*> all;
    if (project_)
        collectNamed(project_, all);
    return all;
}

// The predicate makes the index pass over objects that share the name but have another type. The
// outer cast then only restores the static type, and turns a miss into null. The template can stay
// in this source file because it is private and used only here.
template <typename T>
T* ProjectEntityHelper::findByFullName(const QString& fullName) const
{
    if (!project_)
        return nullptr;
    return dynamic_cast<T*>(project_->getNamedObjectIndex().first(
        fullName, [](const CommonNamedObject* named) { return dynamic_cast<const T*>(named) != nullptr; }));
}

// One shared bit is enough: with mask 3, kind 2 matches (2 & 3 = 2) and kind 4 does not (4 & 3 =
// 0). A mask of 0 matches nothing.
CommonNamedObject* ProjectEntityHelper::getNamedObjectByFullName(const QString& fullName, int mask) const
{
    if (!project_)
        return nullptr;
    return project_->getNamedObjectIndex().first(
        fullName, [mask](const CommonNamedObject* named) { return (named->getType() & mask) != 0; });
}

CommonBody* ProjectEntityHelper::getBodyByFullName(const QString& fullName) const
{
    return findByFullName<CommonBody>(fullName);
}

CommonSatellite* ProjectEntityHelper::getSatelliteByFullName(const QString& fullName) const
{
    return findByFullName<CommonSatellite>(fullName);
}

// Asking for the base class lets one call find satellite sensors and station sensors alike.
CommonSensor* ProjectEntityHelper::getAnySensorByFullName(const QString& fullName) const
{
    return findByFullName<CommonSensor>(fullName);
}

CommonPOI* ProjectEntityHelper::getPOIByFullName(const QString& fullName) const
{
    return findByFullName<CommonPOI>(fullName);
}

CommonROI* ProjectEntityHelper::getROIByFullName(const QString& fullName) const
{
    return findByFullName<CommonROI>(fullName);
}

CommonMaskPoint* ProjectEntityHelper::getMaskPointByFullName(const QString& fullName) const
{
    return findByFullName<CommonMaskPoint>(fullName);
}

CommonMaskLine* ProjectEntityHelper::getMaskLineByFullName(const QString& fullName) const
{
    return findByFullName<CommonMaskLine>(fullName);
}

CommonMaskSurface* ProjectEntityHelper::getMaskSurfaceByFullName(const QString& fullName) const
{
    return findByFullName<CommonMaskSurface>(fullName);
}

CommonCluster* ProjectEntityHelper::getClusterByFullName(const QString& fullName) const
{
    return findByFullName<CommonCluster>(fullName);
}

Structure::Layers::Layer* ProjectEntityHelper::getLayerByFullName(const QString& fullName) const
{
    return findByFullName<Structure::Layers::Layer>(fullName);
}

Structure::Visualizers::Visualizer* ProjectEntityHelper::getVisualizerByFullName(const QString& fullName) const
{
    return findByFullName<Structure::Visualizers::Visualizer>(fullName);
}

// Collects every named object before filtering, so the cost follows the size of the project even
// when few objects match.
QList<CommonNamedObject*> ProjectEntityHelper::getProjectNamedObjectsList(int mask) const
{
    QList<CommonNamedObject*> result;
    for (CommonNamedObject* named : allNamedObjects()) {
        if ((named->getType() & mask) != 0)
            result.append(named);
    }
    return result;
}

// Names keep the order of getProjectNamedObjectsList, so for an unchanged project entry i names
// object i of that list for the same mask. Repeated names are not merged.
QStringList ProjectEntityHelper::getProjectFullNameList(int mask) const
{
    QStringList names;
    for (const CommonNamedObject* named : getProjectNamedObjectsList(mask))
        names.append(named->getFullName());
    return names;
}

// A null satellite, or one without a main component, gives an empty list.
QList<CommonSensorSatellite*> ProjectEntityHelper::getChildSensorList(const CommonSatellite* satellite) const
{
    QList<CommonSensorSatellite*> sensors;
    if (satellite && satellite->getMainComponent())
        collectSensors(satellite->getMainComponent(), sensors);
    return sensors;
}
