/*
 * Builds a project tree in memory, one part per add call, through a CommonFactory. The constructor
 * makes the project, its sky and its sun. Most add methods then follow one path: ask the factory
 * for a part, pass it through ProjectDefaults::checked so a null result throws, name it, attach it
 * to its parent and fill in its defaults. The setConstant methods go through geometryOf, which
 * makes a geometry on demand. The pointers returned belong to the tree, and the builder deletes
 * that tree unless takeProject has released it.
 */
#include "ProjectBuilder.h"

#include "CommonApplication.h"
#include "CommonBody.h"
#include "CommonComponent.h"
#include "CommonFactory.h"
#include "CommonFileCcsds.h"
#include "CommonGeometry.h"
#include "CommonGroundStation.h"
#include "CommonMaskLine.h"
#include "CommonMaskPoint.h"
#include "CommonMaskSurface.h"
#include "CommonOrientation.h"
#include "CommonPOI.h"
#include "CommonPosition.h"
#include "CommonProject.h"
#include "CommonProjectTime.h"
#include "CommonQuaternion.h"
#include "CommonROI.h"
#include "CommonSatellite.h"
#include "CommonSensorSatellite.h"
#include "CommonSensorStation.h"
#include "CommonSky.h"
#include "ProjectDefaults.h"
#include "State.h"
#include "StateInstant.h"
#include "StateProp.h"
#include <MyException.h>

#include <QCoreApplication>
#include <QVector3D>

namespace {
// The geometry of a body, a component or a sensor, made when missing; null for other parts.
CommonGeometry* geometryOf(CommonNamedObject* entity, CommonFactory* factory)
{
    // A generic lambda, because getGeometry and setGeometry are called on three different static
    // types. An existing geometry is returned untouched, so a position set earlier survives a
    // later call for the orientation.
    auto make = [&](auto* holder) {
        if (!holder->getGeometry())
            holder->setGeometry(ProjectDefaults::checked(factory->newGeometry(holder->project()), "newGeometry"));
        return holder->getGeometry();
    };
    if (auto* body = dynamic_cast<CommonBody*>(entity))
        return make(body);
    if (auto* component = dynamic_cast<CommonComponent*>(entity))
        return make(component);
    if (auto* sensor = dynamic_cast<CommonSensor*>(entity))
        return make(sensor);
    // A null entity ends here too: dynamic_cast of null gives null in each of the tests above, and
    // the message then carries an empty name.
    throw MyException(QCoreApplication::translate("ProjectBuilder", "\"%1\" has no geometry")
                          .arg(entity ? entity->getFullName() : QString()));
}
} // namespace

// The initialiser of project_ already uses factory_, so factory_ must stay declared before
// project_ in the class. With no factory given, factoryOf(nullptr) supplies the shared library
// factory, which outlives the builder.
ProjectBuilder::ProjectBuilder(CommonFactory* factory)
    : factory_(factory ? factory : ProjectDefaults::factoryOf(nullptr))
    , project_(ProjectDefaults::checked(factory_->newProject(), "newProject"))
{
    // The sky is set before completeProject runs. That call makes a sky only when there is none,
    // so it keeps this one, with its sun, and just adds the star catalogue.
    CommonSky* sky = ProjectDefaults::checked(factory_->newSky(project_), "newSky");
    project_->setSky(sky);
    CommonBody* sun = ProjectDefaults::checked(factory_->newBody(project_), "newBody");
    sun->setName(QStringLiteral("Sun"));
    // In kilometres, the unit addBody uses for its radius.
    sun->setRadius(695700.0);
    sky->setSun(sun);
    ProjectDefaults::completeProject(project_);
}

ProjectBuilder::~ProjectBuilder()
{
    // After takeProject the pointer is null, and deleting null does nothing.
    delete project_;
}

// Clearing project_ is what passes ownership: the destructor then has nothing to delete, and the
// caller must delete the project. No building should follow, since setTimeSpan,
// setInitialStateProperty and addBody without a parent dereference project_.
CommonProject* ProjectBuilder::takeProject()
{
    CommonProject* project = project_;
    project_ = nullptr;
    return project;
}

// Reuses the project's time object when there is one, so a second call overwrites the first span.
// The order of start and end is not checked here.
void ProjectBuilder::setTimeSpan(const MyTime& start, const MyTime& end, bool realTime)
{
    CommonProjectTime* time = project_->getProjectTime();
    if (!time) {
        time = ProjectDefaults::checked(factory_->newProjectTime(project_), "newProjectTime");
        project_->setProjectTime(time);
    }
    time->setStartTime(start);
    time->setEndTime(end);
    time->setRealTime(realTime);
}

// With a parent the body hangs below it; without one it joins the project's own list. completeBody
// handles what the body holds at this moment, so parts attached later need their own completion.
CommonBody* ProjectBuilder::addBody(const QString& name, double radiusKm, CommonBody* parent)
{
    CommonBody* body = ProjectDefaults::checked(factory_->newBody(project_), "newBody");
    body->setName(name);
    body->setRadius(radiusKm);
    if (parent)
        parent->addChildEntity(body);
    else
        project_->addBody(body);
    ProjectDefaults::completeBody(body);
    return body;
}

// The body must not be null. An empty componentName leaves the satellite without a main component;
// mainComponent then returns null, which addComponent and addSatelliteSensor cannot take as their
// component.
CommonSatellite* ProjectBuilder::addSatellite(const QString& name, CommonBody* body, const QString& componentName)
{
    CommonSatellite* satellite = ProjectDefaults::checked(factory_->newSatellite(project_), "newSatellite");
    satellite->setName(name);
    body->addChildEntity(satellite);
    if (!componentName.isEmpty()) {
        CommonComponent* component = ProjectDefaults::checked(factory_->newComponent(project_), "newComponent");
        component->setName(componentName);
        satellite->setMainComponent(component);
    }
    // Runs after the main component is set, because completeSatellite goes down into that
    // component and gives it a geometry.
    ProjectDefaults::completeSatellite(satellite);
    return satellite;
}

CommonComponent* ProjectBuilder::mainComponent(const CommonSatellite* satellite)
{
    return satellite ? satellite->getMainComponent() : nullptr;
}

// The parent must not be null. No completion step runs here; geometryOf makes a geometry when a
// constant position or orientation is set and the component has none.
CommonComponent* ProjectBuilder::addComponent(const QString& name, CommonComponent* parent)
{
    CommonComponent* component = ProjectDefaults::checked(factory_->newComponent(project_), "newComponent");
    component->setName(name);
    parent->addSubComponent(component);
    return component;
}

CommonSensorSatellite* ProjectBuilder::addSatelliteSensor(const QString& name, CommonComponent* component)
{
    CommonSensorSatellite* sensor =
        ProjectDefaults::checked(factory_->newSensorSatellite(project_), "newSensorSatellite");
    sensor->setName(name);
    component->addSensor(sensor);
    // Completed directly, because the pass over the satellite in addSatellite ran before this
    // sensor was attached.
    ProjectDefaults::completeSensor(sensor);
    return sensor;
}

CommonGroundStation* ProjectBuilder::addGroundStation(const QString& name, CommonBody* body, double latDeg,
                                                      double lonDeg, double altMetres, const QString& mainSensorName)
{
    CommonGroundStation* station = ProjectDefaults::checked(factory_->newGroundStation(project_), "newGroundStation");
    station->setName(name);
    body->addGroundStation(station);
    // The vector holds latitude in x, longitude in y and altitude in z, so 5.2, -52.8, 10.0
    // becomes (5.2, -52.8, 10). The values are narrowed to float: near 52.8 neighbouring floats
    // lie about 0.000004 degrees apart, roughly 0.4 m on the Earth's surface.
    station->setGeoPosition(QVariant::fromValue(QVector3D(float(latDeg), float(lonDeg), float(altMetres))));
    if (!mainSensorName.isEmpty()) {
        CommonSensorStation* sensor =
            ProjectDefaults::checked(factory_->newSensorStation(project_), "newSensorStation");
        sensor->setName(mainSensorName);
        station->setMainSensor(sensor);
    }
    // Comes after setMainSensor so that the main sensor is completed along with the station.
    ProjectDefaults::completeGroundStation(station);
    return station;
}

CommonSensorStation* ProjectBuilder::addStationSensor(const QString& name, CommonGroundStation* station)
{
    CommonSensorStation* sensor = ProjectDefaults::checked(factory_->newSensorStation(project_), "newSensorStation");
    sensor->setName(name);
    station->addSensor(sensor);
    ProjectDefaults::completeSensor(sensor);
    return sensor;
}

CommonPOI* ProjectBuilder::addPOI(const QString& name, CommonBody* body, const QString& file)
{
    CommonPOI* poi = ProjectDefaults::checked(factory_->newPOI(project_), "newPOI");
    poi->setName(name);
    body->addPOI(poi);
    // The data object is made even when the file name is empty, unlike for masks. Only the path is
    // recorded here; the file is neither opened nor checked.
    CommonFileCcsds* data = ProjectDefaults::checked(factory_->newFileCcsds(project_), "newFileCcsds");
    data->setFileInfo(QFileInfo(file));
    poi->setDataFile(data);
    ProjectDefaults::completePOI(poi);
    return poi;
}

namespace {
// A template because it needs only setName and setDataFile, which the three mask classes each
// offer. An empty file name still names the mask but leaves it without a data file.
template <typename Mask>
void attachFile(Mask* mask, CommonFactory* factory, CommonProject* project, const QString& name, const QString& file)
{
    mask->setName(name);
    if (file.isEmpty())
        return;
    CommonFileCcsds* data = ProjectDefaults::checked(factory->newFileCcsds(project), "newFileCcsds");
    data->setFileInfo(QFileInfo(file));
    mask->setDataFile(data);
}
} // namespace

CommonMaskSurface* ProjectBuilder::addMaskSurface(const QString& name, CommonSensor* sensor, const QString& file)
{
    CommonMaskSurface* mask = ProjectDefaults::checked(factory_->newMaskSurface(project_), "newMaskSurface");
    sensor->addMaskSurface(mask);
    attachFile(mask, factory_, project_, name, file);
    return mask;
}

CommonMaskLine* ProjectBuilder::addMaskLine(const QString& name, CommonSensor* sensor, const QString& file)
{
    CommonMaskLine* mask = ProjectDefaults::checked(factory_->newMaskLine(project_), "newMaskLine");
    sensor->addMaskLine(mask);
    attachFile(mask, factory_, project_, name, file);
    return mask;
}

CommonMaskPoint* ProjectBuilder::addMaskPoint(const QString& name, CommonSensor* sensor, const QString& file)
{
    CommonMaskPoint* mask = ProjectDefaults::checked(factory_->newMaskPoint(project_), "newMaskPoint");
    sensor->addMaskPoint(mask);
    attachFile(mask, factory_, project_, name, file);
    // completeSensor covers only the mask points present when it runs, so a point added afterwards
    // gets its icon here.
    ProjectDefaults::completeMaskPoint(mask);
    return mask;
}

// The closed flag only selects the factory method; both kinds are then named, attached and given a
// coordinates file in the same way.
CommonROI* ProjectBuilder::addROI(const QString& name, CommonBody* body, bool closed, const QString& file)
{
    CommonROI* roi = closed ? ProjectDefaults::checked(factory_->newClosedROI(project_), "newClosedROI")
                            : ProjectDefaults::checked(factory_->newOpenROI(project_), "newOpenROI");
    roi->setName(name);
    body->addROI(roi);
    CommonFileCcsds* data = ProjectDefaults::checked(factory_->newFileCcsds(project_), "newFileCcsds");
    data->setFileInfo(QFileInfo(file));
    roi->setCoordinatesFile(data);
    return roi;
}

void ProjectBuilder::setInitialStateProperty(int applicationId, const QString& name, const QVariant& value)
{
    // Looking the id up first lets several calls with one id add their properties to the same
    // application.
    CommonApplication* application = project_->findApplication(applicationId);
    if (!application) {
        application = ProjectDefaults::checked(factory_->newApplication(project_), "newApplication");
        application->setId(applicationId);
        project_->addApplication(application);
    }
    // Must come before findState, whose result is used below without a null check. It is called
    // for a newly made application and for one already in the project.
    project_->addAppToStates(application);
    State* state = project_->getInitStateInstant()->findState(applicationId);
    state->addProp(new StateProp(project_, name, value));
}

// Puts a new position object in place of any earlier one, including the zero position from
// ProjectDefaults, so nothing set on the old object carries over.
void ProjectBuilder::setConstantPosition(CommonNamedObject* entity, const QVector3D& position)
{
    CommonGeometry* geometry = geometryOf(entity, factory_);
    CommonPosition* value = ProjectDefaults::checked(factory_->newPosition(project_), "newPosition");
    geometry->setPosition(value);
    value->setDataKind(CommonValue::CONSTANT);
    value->setConstantValue(QVariant::fromValue(position));
}

void ProjectBuilder::setConstantOrientation(CommonNamedObject* entity, const QQuaternion& orientation)
{
    CommonGeometry* geometry = geometryOf(entity, factory_);
    if (!geometry->getOrientation())
        geometry->setOrientation(ProjectDefaults::checked(factory_->newOrientation(project_), "newOrientation"));
    CommonQuaternion* value = ProjectDefaults::checked(factory_->newQuaternion(project_), "newQuaternion");
    // Only the quaternion is replaced. An existing orientation object is kept, so its other
    // settings stay as they were.
    geometry->getOrientation()->setQuaternion(value);
    value->setDataKind(CommonValue::CONSTANT);
    value->setConstantValue(QVariant::fromValue(orientation));
}
