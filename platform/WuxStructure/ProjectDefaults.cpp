/*
 * Fills in the parts a project may lack, working down the tree: completeProject handles the sky
 * and event managers, then each body, which leads on to satellites, clusters, ground stations and
 * points of interest, and from there to components, sensors and mask points. Each step tests for a
 * missing part before creating it, so existing parts are kept and a repeated pass adds nothing to
 * a part already complete. Every complete method can also be called alone on a newly attached
 * part, as ProjectBuilder does. Apart from completeProject, they expect a non-null argument.
 */
#include "ProjectDefaults.h"

#include "CommonBody.h"
#include "CommonCluster.h"
#include "CommonComponent.h"
#include "CommonEclipseCircle.h"
#include "CommonEventManager.h"
#include "CommonEventTypeManager.h"
#include "CommonFactory.h"
#include "CommonGeometry.h"
#include "CommonGlobalEventManager.h"
#include "CommonGroundStation.h"
#include "CommonIcon.h"
#include "CommonLineStyle.h"
#include "CommonMaskPoint.h"
#include "CommonOrientation.h"
#include "CommonPOI.h"
#include "CommonPosition.h"
#include "CommonProject.h"
#include "CommonProp2d.h"
#include "CommonQuaternion.h"
#include "CommonSatellite.h"
#include "CommonSensorProp.h"
#include "CommonSensorSatellite.h"
#include "CommonSensorStation.h"
#include "CommonSky.h"
#include "CommonStarCatalog.h"
#include "CommonVisibilityCircle.h"
#include "ShapeIconLayer.h"
#include <MyException.h>

#include <QCoreApplication>
#include <QQuaternion>
#include <QVector3D>

namespace {
// Works in two levels: the holder needs a Prop2d before it can have an icon, and a Prop2d that
// exists without an icon still gets one. The shape matters only when the icon is made here.
template <typename Holder>
void completeIconProvider(Holder* holder, int shape)
{
    CommonProject* project = holder->project();
    CommonFactory* factory = ProjectDefaults::factoryOf(project);
    if (!holder->getProp2d())
        holder->setProp2d(ProjectDefaults::checked(factory->newProp2d(project), "newProp2d"));
    if (!holder->getProp2d()->getIcon())
        holder->getProp2d()->setIcon(ProjectDefaults::newDefaultIcon(project, shape));
}

template <typename Holder>
void completeTrack(Holder* holder)
{
    if (!holder->getTrack())
        holder->setTrack(ProjectDefaults::checked(
            ProjectDefaults::factoryOf(holder->project())->newLineStyle(holder->project()), "newLineStyle"));
}

template <typename Holder>
void completeVisibilityCircle(Holder* holder)
{
    if (!holder->getVisibilityCircle())
        holder->setVisibilityCircle(ProjectDefaults::checked(
            ProjectDefaults::factoryOf(holder->project())->newVisibilityCircle(holder->project()),
            "newVisibilityCircle"));
}

// Every geometry the program reads has a position and an orientation with a value: at rest at
// the parent's origin, with the parent's axes, unless the project says otherwise.
template <typename Holder>
void completeGeometry(Holder* holder)
{
    CommonProject* project = holder->project();
    CommonFactory* factory = ProjectDefaults::factoryOf(project);
    if (!holder->getGeometry())
        holder->setGeometry(ProjectDefaults::checked(factory->newGeometry(project), "newGeometry"));
    CommonGeometry* geometry = holder->getGeometry();
    // Position and orientation are tested separately, so a geometry that has just one of them
    // keeps it and gains the other.
    if (!geometry->getPosition()) {
        CommonPosition* position = ProjectDefaults::checked(factory->newPosition(project), "newPosition");
        geometry->setPosition(position);
        position->setDataKind(CommonValue::CONSTANT);
        // A default QVector3D is (0, 0, 0), which places the part at its parent's origin.
        position->setConstantValue(QVariant::fromValue(QVector3D()));
    }
    if (!geometry->getOrientation()) {
        CommonOrientation* orientation = ProjectDefaults::checked(factory->newOrientation(project), "newOrientation");
        geometry->setOrientation(orientation);
        CommonQuaternion* identity = ProjectDefaults::checked(factory->newQuaternion(project), "newQuaternion");
        orientation->setQuaternion(identity);
        identity->setDataKind(CommonValue::CONSTANT);
        // A default QQuaternion is the identity, scalar 1 and vector (0, 0, 0), so the part's axes
        // match its parent's.
        identity->setConstantValue(QVariant::fromValue(QQuaternion()));
    }
}

// Expects a non-null component; completeSatellite tests for that before calling.
void completeComponent(CommonComponent* main)
{
    // The tree is listed first: completing a geometry adds parts to its component.
    for (CommonComponent* component : main->getComponentTree()) {
        completeGeometry(component);
        for (CommonSensorSatellite* sensor : component->getSensors())
            ProjectDefaults::completeSensor(sensor);
    }
}
} // namespace

// Kept out of the checked template so that the header need not include MyException. For example, a
// null icon gives "The factory created nothing in newIcon".
void ProjectDefaults::throwNoPart(const char* operation)
{
    throw MyException(QCoreApplication::translate("ProjectDefaults", "The factory created nothing in %1")
                          .arg(QString::fromLatin1(operation)));
}

// Accepts a null project, which ProjectBuilder relies on before it has one. The fallback is a
// function-local static: built on the first call, shared by all projects without a factory of
// their own and alive until the program ends, so callers must never delete it.
CommonFactory* ProjectDefaults::factoryOf(CommonProject* project)
{
    static CommonFactory libraryFactory;
    return project && project->getFactory() ? project->getFactory() : &libraryFactory;
}

// The icon comes from the project's factory, while the shape layer is constructed directly. The
// caller has to attach the returned icon to a holder.
CommonIcon* ProjectDefaults::newDefaultIcon(CommonProject* project, int shape)
{
    CommonIcon* icon = ProjectDefaults::checked(factoryOf(project)->newIcon(project), "newIcon");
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
    // The sky must exist before the star catalogue, which is stored on it.
    if (!project->getSky())
        project->setSky(ProjectDefaults::checked(factory->newSky(project), "newSky"));
    CommonSky* sky = project->getSky();
    if (!sky->getStarCatalog())
        sky->setStarCatalog(ProjectDefaults::checked(factory->newStarCatalog(project), "newStarCatalog"));
    if (!project->getGlobalEventManager())
        project->setGlobalEventManager(
            ProjectDefaults::checked(factory->newGlobalEventManager(project), "newGlobalEventManager"));
    // Created after the global event manager, because the factory call takes that manager as an
    // argument.
    if (!project->getEventTypeManager())
        project->setEventTypeManager(ProjectDefaults::checked(
            factory->newEventTypeManager(project, project->getGlobalEventManager()), "newEventTypeManager"));
    for (CommonBody* body : project->getBodyListSunFirst())
        completeBody(body);
}

// Completes the body itself, then the parts attached to it. Child bodies are not followed from
// here: completeProject goes through the project's body list, and ProjectBuilder::addBody
// completes each body it adds.
void ProjectDefaults::completeBody(CommonBody* body)
{
    completeIconProvider(body, ShapeIconLayer::eCircle);
    completeGeometry(body);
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

// The satellite itself gets no geometry; its components and their sensors do, through the main
// component.
void ProjectDefaults::completeSatellite(CommonSatellite* satellite)
{
    CommonProject* project = satellite->project();
    CommonFactory* factory = factoryOf(project);
    completeIconProvider(satellite, ShapeIconLayer::eTriangle);
    completeTrack(satellite);
    completeVisibilityCircle(satellite);
    if (!satellite->getEclipseCircle())
        satellite->setEclipseCircle(ProjectDefaults::checked(factory->newEclipseCircle(project), "newEclipseCircle"));
    // Every satellite gets a manager, so events loaded later for it find one.
    if (!satellite->getEventManager())
        satellite->setEventManager(
            ProjectDefaults::checked(factory->newEventManager(project, satellite), "newEventManager"));
    // A satellite may have no main component, and none is invented for it.
    if (satellite->getMainComponent())
        completeComponent(satellite->getMainComponent());
}

void ProjectDefaults::completeGroundStation(CommonGroundStation* station)
{
    completeIconProvider(station, ShapeIconLayer::eSquare);
    if (station->getMainSensor())
        completeSensor(station->getMainSensor());
    // Should the main sensor also be in this list, its second pass finds the parts present and
    // changes nothing.
    for (CommonSensorStation* sensor : station->getSensors())
        completeSensor(sensor);
}

// A point of interest holds its icon directly, without the Prop2d level that completeIconProvider
// deals with.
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

// Clusters get an icon and a track style only, with no visibility circle.
void ProjectDefaults::completeCluster(CommonCluster* cluster)
{
    completeIconProvider(cluster, ShapeIconLayer::eDiamond);
    completeTrack(cluster);
}

// Takes the base class, so satellite and station sensors share this code. Of the masks only the
// points are visited, as they are the ones given a default icon.
void ProjectDefaults::completeSensor(CommonSensor* sensor)
{
    CommonProject* project = sensor->project();
    CommonFactory* factory = factoryOf(project);
    completeGeometry(sensor);
    if (!sensor->getSensorProp())
        sensor->setSensorProp(ProjectDefaults::checked(factory->newSensorProp(project), "newSensorProp"));
    // Tested after the sensor properties exist, since the line style is stored on them. Properties
    // that came without a style therefore get one too.
    if (!sensor->getSensorProp()->getLineStyle())
        sensor->getSensorProp()->setLineStyle(ProjectDefaults::checked(factory->newLineStyle(project), "newLineStyle"));
    for (CommonMaskPoint* mask : sensor->getMaskPoints())
        completeMaskPoint(mask);
}
