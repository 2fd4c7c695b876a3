/*
 * Makes the program's own classes where the library asks for a model part, and returns each as a
 * pointer to its library base. Callers can therefore work through the base interface while virtual
 * calls reach the classes included here. The methods share no state and do not call one another,
 * so their order does not matter here, and nothing in them keeps or deletes what was made.
 */
#include "Carto/Factory.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Cluster.h"
#include "Carto/Entities/Component.h"
#include "Carto/Entities/EclipseArea.h"
#include "Carto/Entities/Frame.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/Link.h"
#include "Carto/Entities/MaskLine.h"
#include "Carto/Entities/MaskPoint.h"
#include "Carto/Entities/MaskSurface.h"
#include "Carto/Entities/POI.h"
#include "Carto/Entities/ROI.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/StarCatalog.h"
#include "Carto/Events/Event.h"
#include "Carto/Events/EventManager.h"
#include "Carto/Events/GlobalEventManager.h"
#include "Carto/Project.h"
#include "Carto/Sensors/SensorSatellite.h"
#include "Carto/Sensors/SensorStation.h"

#include <VisualizerType.h>

namespace Orbiscan {
namespace Carto {

Factory::Factory() = default;

Factory::~Factory() = default;

CommonProject* Factory::newProject()
{
    // The project is given the factory itself, because it goes on creating parts through it after
    // loading.
    return new Project(this);
}

CommonBody* Factory::newBody(CommonProject* project)
{
    return new Body(project);
}

CommonComponent* Factory::newComponent(CommonProject* project)
{
    return new Component(project);
}

CommonFrame* Factory::newFrame(CommonProject* project)
{
    return new Frame(project);
}

CommonGroundStation* Factory::newGroundStation(CommonProject* project)
{
    return new GroundStation(project);
}

CommonPOI* Factory::newPOI(CommonProject* project)
{
    return new POI(project);
}

CommonMaskPoint* Factory::newMaskPoint(CommonProject* project)
{
    return new MaskPoint(project);
}

CommonMaskLine* Factory::newMaskLine(CommonProject* project)
{
    return new MaskLine(project);
}

CommonMaskSurface* Factory::newMaskSurface(CommonProject* project)
{
    return new MaskSurface(project);
}

Structure::Visualizers::Visualizer* Factory::newVisualizer(const Structure::Visualizers::VisualizerType& type,
                                                           CommonProject* project)
{
    // Only links are replaced. Every other type has to fall through to the library's version
    // below, or its visualizer would not be created.
    if (type.isLink()) {
        return new Link(project);
    }
    return CommonFactory::newVisualizer(type, project);
}

CommonSatellite* Factory::newSatellite(CommonProject* project)
{
    return new Satellite(project);
}

CommonCluster* Factory::newCluster(CommonProject* project)
{
    return new Cluster(project);
}

CommonEclipseCircle* Factory::newEclipseCircle(CommonProject* project)
{
    return new EclipseArea(project);
}

CommonGlobalEventManager* Factory::newGlobalEventManager(CommonProject* project)
{
    return new GlobalEventManager(project);
}

CommonEventManager* Factory::newEventManager(CommonProject* project, IconProvider* entity)
{
    return new EventManager(project, entity);
}

CommonEvent* Factory::newEvent(const MyTime& date, const QString& name, CommonEventType* type, CommonFileCcsds* file,
                               const IconProvider* entity)
{
    // An event is built without the project: all it is given is its date, name, type, file and
    // entity.
    return new Event(date, name, type, file, entity);
}

CommonStarCatalog* Factory::newStarCatalog(CommonProject* project)
{
    return new StarCatalog(project);
}

CommonROI* Factory::newClosedROI(CommonProject* project)
{
    // The flag true makes the region closed; newOpenROI builds the same class with false, so the
    // two calls must keep opposite values.
    return new ROI(project, true);
}

CommonROI* Factory::newOpenROI(CommonProject* project)
{
    return new ROI(project, false);
}

CommonSensorSatellite* Factory::newSensorSatellite(CommonProject* project)
{
    return new SensorSatellite(project);
}

CommonSensorStation* Factory::newSensorStation(CommonProject* project)
{
    return new SensorStation(project);
}

} // namespace Carto
} // namespace Orbiscan
