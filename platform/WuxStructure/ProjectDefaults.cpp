#include "ProjectDefaults.h"

#include "CommonBody.h"
#include "CommonCluster.h"
#include "CommonComponent.h"
#include "CommonEclipseCircle.h"
#include "CommonEventManager.h"
#include "CommonEventTypeManager.h"
#include "CommonFactory.h"
#include "CommonGlobalEventManager.h"
#include "CommonGroundStation.h"
#include "CommonIcon.h"
#include "CommonLineStyle.h"
#include "CommonMaskPoint.h"
#include "CommonPOI.h"
#include "CommonProject.h"
#include "CommonProp2d.h"
#include "CommonSatellite.h"
#include "CommonSensorProp.h"
#include "CommonSensorSatellite.h"
#include "CommonSensorStation.h"
#include "CommonSky.h"
#include "CommonStarCatalog.h"
#include "CommonVisibilityCircle.h"
#include "ShapeIconLayer.h"

namespace {
template <typename Holder>
void completeIconProvider(Holder* holder, int shape)
{
    CommonProject* project = holder->project();
    CommonFactory* factory = ProjectDefaults::factoryOf(project);
    if (!holder->getProp2d())
        holder->setProp2d(factory->newProp2d(project));
    if (!holder->getProp2d()->getIcon())
        holder->getProp2d()->setIcon(ProjectDefaults::newDefaultIcon(project, shape));
}

template <typename Holder>
void completeTrack(Holder* holder)
{
    if (!holder->getTrack())
        holder->setTrack(ProjectDefaults::factoryOf(holder->project())->newLineStyle(holder->project()));
}

template <typename Holder>
void completeVisibilityCircle(Holder* holder)
{
    if (!holder->getVisibilityCircle())
        holder->setVisibilityCircle(
            ProjectDefaults::factoryOf(holder->project())->newVisibilityCircle(holder->project()));
}

void completeComponent(CommonComponent* component)
{
    for (CommonSensorSatellite* sensor : component->getSensors())
        ProjectDefaults::completeSensor(sensor);
    for (CommonComponent* sub : component->getSubComponents())
        completeComponent(sub);
}
} // namespace

CommonFactory* ProjectDefaults::factoryOf(CommonProject* project)
{
    static CommonFactory libraryFactory;
    return project && project->getFactory() ? project->getFactory() : &libraryFactory;
}

CommonIcon* ProjectDefaults::newDefaultIcon(CommonProject* project, int shape)
{
    CommonIcon* icon = factoryOf(project)->newIcon(project);
    auto* layer = new ShapeIconLayer(project);
    layer->setShape(shape);
    icon->addLayer(layer);
    return icon;
}

void ProjectDefaults::completeProject(CommonProject* project)
{
    if (!project)
        return;
    CommonFactory* factory = factoryOf(project);
    if (!project->getSky())
        project->setSky(factory->newSky(project));
    CommonSky* sky = project->getSky();
    if (!sky->getStarCatalog())
        sky->setStarCatalog(factory->newStarCatalog(project));
    if (!project->getGlobalEventManager())
        project->setGlobalEventManager(factory->newGlobalEventManager(project));
    if (!project->getEventTypeManager())
        project->setEventTypeManager(
            factory->newEventTypeManager(project, project->getGlobalEventManager()));
    for (CommonBody* body : project->getBodyListSunFirst())
        completeBody(body);
}

void ProjectDefaults::completeBody(CommonBody* body)
{
    completeIconProvider(body, ShapeIconLayer::eCircle);
    completeTrack(body);
    completeVisibilityCircle(body);
    for (CommonSatellite* satellite : body->getSatellites())
        completeSatellite(satellite);
    for (CommonCluster* cluster : body->getClusters())
        completeCluster(cluster);
    for (CommonGroundStation* station : body->getGroundStations())
        completeGroundStation(station);
    for (CommonPOI* poi : body->getPOIs())
        completePOI(poi);
}

void ProjectDefaults::completeSatellite(CommonSatellite* satellite)
{
    CommonProject* project = satellite->project();
    CommonFactory* factory = factoryOf(project);
    completeIconProvider(satellite, ShapeIconLayer::eTriangle);
    completeTrack(satellite);
    completeVisibilityCircle(satellite);
    if (!satellite->getEclipseCircle())
        satellite->setEclipseCircle(factory->newEclipseCircle(project));
    // Every satellite gets a manager, so events loaded later for it find one.
    if (!satellite->getEventManager())
        satellite->setEventManager(factory->newEventManager(project, satellite));
    if (satellite->getMainComponent())
        completeComponent(satellite->getMainComponent());
}

void ProjectDefaults::completeGroundStation(CommonGroundStation* station)
{
    completeIconProvider(station, ShapeIconLayer::eSquare);
    if (station->getMainSensor())
        completeSensor(station->getMainSensor());
    for (CommonSensorStation* sensor : station->getSensors())
        completeSensor(sensor);
}

void ProjectDefaults::completePOI(CommonPOI* poi)
{
    if (!poi->getIcon())
        poi->setIcon(newDefaultIcon(poi->project(), ShapeIconLayer::eCross));
}

void ProjectDefaults::completeMaskPoint(CommonMaskPoint* mask)
{
    if (!mask->getIcon())
        mask->setIcon(newDefaultIcon(mask->project(), ShapeIconLayer::eCross));
}

void ProjectDefaults::completeCluster(CommonCluster* cluster)
{
    completeIconProvider(cluster, ShapeIconLayer::eDiamond);
    completeTrack(cluster);
}

void ProjectDefaults::completeSensor(CommonSensor* sensor)
{
    CommonProject* project = sensor->project();
    CommonFactory* factory = factoryOf(project);
    if (!sensor->getSensorProp())
        sensor->setSensorProp(factory->newSensorProp(project));
    if (!sensor->getSensorProp()->getLineStyle())
        sensor->getSensorProp()->setLineStyle(factory->newLineStyle(project));
    for (CommonMaskPoint* mask : sensor->getMaskPoints())
        completeMaskPoint(mask);
}
