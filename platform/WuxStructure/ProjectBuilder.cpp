#include "ProjectBuilder.h"

#include "CommonApplication.h"
#include "CommonBody.h"
#include "CommonComponent.h"
#include "CommonFactory.h"
#include "CommonFileCcsds.h"
#include "CommonGroundStation.h"
#include "CommonPOI.h"
#include "CommonProject.h"
#include "CommonProjectTime.h"
#include "CommonROI.h"
#include "CommonSatellite.h"
#include "CommonSensorSatellite.h"
#include "CommonSensorStation.h"
#include "CommonSky.h"
#include "ProjectDefaults.h"
#include "State.h"
#include "StateInstant.h"
#include "StateProp.h"

#include <QVector3D>

ProjectBuilder::ProjectBuilder(CommonFactory* factory)
    : factory_(factory ? factory : ProjectDefaults::factoryOf(nullptr)),
      project_(factory_->newProject())
{
    CommonSky* sky = factory_->newSky(project_);
    project_->setSky(sky);
    CommonBody* sun = factory_->newBody(project_);
    sun->setName(QStringLiteral("Sun"));
    sun->setRadius(695700.0);
    sky->setSun(sun);
    ProjectDefaults::completeProject(project_);
}

ProjectBuilder::~ProjectBuilder()
{
    delete project_;
}

CommonProject* ProjectBuilder::takeProject()
{
    CommonProject* project = project_;
    project_ = nullptr;
    return project;
}

void ProjectBuilder::setTimeSpan(const MyTime& start, const MyTime& end, bool realTime)
{
    CommonProjectTime* time = project_->getProjectTime();
    if (!time) {
        time = factory_->newProjectTime(project_);
        project_->setProjectTime(time);
    }
    time->setStartTime(start);
    time->setEndTime(end);
    time->setRealTime(realTime);
}

CommonBody* ProjectBuilder::addBody(const QString& name, double radiusKm, CommonBody* parent)
{
    CommonBody* body = factory_->newBody(project_);
    body->setName(name);
    body->setRadius(radiusKm);
    if (parent)
        parent->addChildEntity(body);
    else
        project_->addBody(body);
    ProjectDefaults::completeBody(body);
    return body;
}

CommonSatellite* ProjectBuilder::addSatellite(const QString& name, CommonBody* body,
                                              const QString& componentName)
{
    CommonSatellite* satellite = factory_->newSatellite(project_);
    satellite->setName(name);
    body->addChildEntity(satellite);
    if (!componentName.isEmpty()) {
        CommonComponent* component = factory_->newComponent(project_);
        component->setName(componentName);
        satellite->setMainComponent(component);
    }
    ProjectDefaults::completeSatellite(satellite);
    return satellite;
}

CommonComponent* ProjectBuilder::mainComponent(const CommonSatellite* satellite)
{
    return satellite ? satellite->getMainComponent() : nullptr;
}

CommonComponent* ProjectBuilder::addComponent(const QString& name, CommonComponent* parent)
{
    CommonComponent* component = factory_->newComponent(project_);
    component->setName(name);
    parent->addSubComponent(component);
    return component;
}

CommonSensorSatellite* ProjectBuilder::addSatelliteSensor(const QString& name,
                                                          CommonComponent* component)
{
    CommonSensorSatellite* sensor = factory_->newSensorSatellite(project_);
    sensor->setName(name);
    component->addSensor(sensor);
    ProjectDefaults::completeSensor(sensor);
    return sensor;
}

CommonGroundStation* ProjectBuilder::addGroundStation(const QString& name, CommonBody* body,
                                                      double latDeg, double lonDeg,
                                                      double altMetres,
                                                      const QString& mainSensorName)
{
    CommonGroundStation* station = factory_->newGroundStation(project_);
    station->setName(name);
    body->addGroundStation(station);
    station->setGeoPosition(
        QVariant::fromValue(QVector3D(float(latDeg), float(lonDeg), float(altMetres))));
    if (!mainSensorName.isEmpty()) {
        CommonSensorStation* sensor = factory_->newSensorStation(project_);
        sensor->setName(mainSensorName);
        station->setMainSensor(sensor);
    }
    ProjectDefaults::completeGroundStation(station);
    return station;
}

CommonSensorStation* ProjectBuilder::addStationSensor(const QString& name,
                                                      CommonGroundStation* station)
{
    CommonSensorStation* sensor = factory_->newSensorStation(project_);
    sensor->setName(name);
    station->addSensor(sensor);
    ProjectDefaults::completeSensor(sensor);
    return sensor;
}

CommonPOI* ProjectBuilder::addPOI(const QString& name, CommonBody* body, const QString& file)
{
    CommonPOI* poi = factory_->newPOI(project_);
    poi->setName(name);
    body->addPOI(poi);
    CommonFileCcsds* data = factory_->newFileCcsds(project_);
    data->setFileInfo(QFileInfo(file));
    poi->setDataFile(data);
    ProjectDefaults::completePOI(poi);
    return poi;
}

CommonROI* ProjectBuilder::addROI(const QString& name, CommonBody* body, bool closed,
                                  const QString& file)
{
    CommonROI* roi = closed ? factory_->newClosedROI(project_) : factory_->newOpenROI(project_);
    roi->setName(name);
    body->addROI(roi);
    CommonFileCcsds* data = factory_->newFileCcsds(project_);
    data->setFileInfo(QFileInfo(file));
    roi->setCoordinatesFile(data);
    return roi;
}

void ProjectBuilder::setInitialStateProperty(int applicationId, const QString& name,
                                             const QVariant& value)
{
    CommonApplication* application = project_->findApplication(applicationId);
    if (!application) {
        application = factory_->newApplication(project_);
        application->setId(applicationId);
        project_->addApplication(application);
    }
    project_->addAppToStates(application);
    State* state = project_->getInitStateInstant()->findState(applicationId);
    state->addProp(new StateProp(project_, name, value));
}
