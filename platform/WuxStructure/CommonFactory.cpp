/*
 * Creates the parts of a project, with one virtual operation for each kind, so that a derived
 * factory can substitute its own classes. Every call returns a new object and the factory keeps no
 * record of it, so the caller must attach the result to the part tree or delete it. Most
 * operations pass their arguments straight to a constructor; the exceptions choose between classes
 * or fix a flag. Objects that parts build inside their own constructors do not pass through here.
 */
#include "CommonFactory.h"

#include "BuiltinLayer.h"
#include "CommonAltAzCoordinate.h"
#include "CommonAngle.h"
#include "CommonApplication.h"
#include "CommonAxis.h"
#include "CommonAxisAngle.h"
#include "CommonBody.h"
#include "CommonCluster.h"
#include "CommonComponent.h"
#include "CommonDimension.h"
#include "CommonDirection.h"
#include "CommonEclipseCircle.h"
#include "CommonEulerAngle.h"
#include "CommonEvent.h"
#include "CommonEventDecoration.h"
#include "CommonEventManager.h"
#include "CommonEventType.h"
#include "CommonEventTypeManager.h"
#include "CommonFile3ds.h"
#include "CommonFileCcsds.h"
#include "CommonFrame.h"
#include "CommonGeometry.h"
#include "CommonGlobalEventManager.h"
#include "CommonGraphics3d.h"
#include "CommonGroundStation.h"
#include "CommonIcon.h"
#include "CommonLatLongAlt.h"
#include "CommonLineStyle.h"
#include "CommonMaskLine.h"
#include "CommonMaskPoint.h"
#include "CommonMaskSurface.h"
#include "CommonOrientation.h"
#include "CommonPOI.h"
#include "CommonPosition.h"
#include "CommonProject.h"
#include "CommonProjectTime.h"
#include "CommonProp2d.h"
#include "CommonQuaternion.h"
#include "CommonROI.h"
#include "CommonSatellite.h"
#include "CommonSensorProp.h"
#include "CommonSensorSatellite.h"
#include "CommonSensorStation.h"
#include "CommonSky.h"
#include "CommonStarCatalog.h"
#include "CommonSymbolFile.h"
#include "CommonVisibilityCircle.h"
#include "CyclicTimedTextureLayer.h"
#include "Link.h"
#include "LocalTileMapLayer.h"
#include "TextureLayer.h"
#include "TimedTextureLayer.h"
#include "Visualizer.h"
#include "WMSTileMapLayer.h"
#include <MyDuration.h>
#include <MyTime.h>

// The name goes to the message handler base alone and has no influence on what is created.
CommonFactory::CommonFactory(const QString& name)
    : MessageHandler(name)
{
}

// Deletes none of the created parts, since the factory holds no pointers to them.
CommonFactory::~CommonFactory() = default;

CommonProject* CommonFactory::newProject()
{
    // The project receives this factory and uses it for later creations, so the factory must stay
    // alive as long as the project may call it.
    return new CommonProject(this);
}

// Nothing here limits a project to one time part: a second call builds a second object, and the
// caller decides which one to attach.
CommonProjectTime* CommonFactory::newProjectTime(CommonProject* project)
{
    return new CommonProjectTime(project);
}

CommonSky* CommonFactory::newSky(CommonProject* project)
{
    return new CommonSky(project);
}

CommonStarCatalog* CommonFactory::newStarCatalog(CommonProject* project)
{
    return new CommonStarCatalog(project);
}

CommonApplication* CommonFactory::newApplication(CommonProject* project)
{
    return new CommonApplication(project);
}

CommonBody* CommonFactory::newBody(CommonProject* project)
{
    return new CommonBody(project);
}

CommonSatellite* CommonFactory::newSatellite(CommonProject* project)
{
    return new CommonSatellite(project);
}

CommonSensorSatellite* CommonFactory::newSensorSatellite(CommonProject* project)
{
    return new CommonSensorSatellite(project);
}

// Separate from newSensorSatellite, so a program that extends both kinds of sensor has to override
// both operations.
CommonSensorStation* CommonFactory::newSensorStation(CommonProject* project)
{
    return new CommonSensorStation(project);
}

CommonSensorProp* CommonFactory::newSensorProp(CommonProject* project)
{
    return new CommonSensorProp(project);
}

CommonCluster* CommonFactory::newCluster(CommonProject* project)
{
    return new CommonCluster(project);
}

Structure::Visualizers::Visualizer* CommonFactory::newVisualizer(const Structure::Visualizers::VisualizerType& type,
                                                                 CommonProject* project)
{
    // The link type needs its own class, so it is tested before the general case. Link receives no
    // type argument, whereas a plain visualizer is told which type it is. An override should keep
    // this choice or call the base operation for types it does not handle.
    if (type.isLink())
        return new Structure::Visualizers::Link(project);
    return new Structure::Visualizers::Visualizer(project, type);
}

// An eclipse circle makes its first line style with new, not through this operation, so an
// override here does not change that default. Use setLineStyle on the circle to replace it.
CommonLineStyle* CommonFactory::newLineStyle(CommonProject* project)
{
    return new CommonLineStyle(project);
}

CommonVisibilityCircle* CommonFactory::newVisibilityCircle(CommonProject* project)
{
    return new CommonVisibilityCircle(project);
}

// The circle arrives with a default line style already attached by its constructor, so the caller
// need not create one.
CommonEclipseCircle* CommonFactory::newEclipseCircle(CommonProject* project)
{
    return new CommonEclipseCircle(project);
}

CommonProp2d* CommonFactory::newProp2d(CommonProject* project)
{
    return new CommonProp2d(project);
}

CommonGroundStation* CommonFactory::newGroundStation(CommonProject* project)
{
    return new CommonGroundStation(project);
}

CommonPOI* CommonFactory::newPOI(CommonProject* project)
{
    return new CommonPOI(project);
}

CommonROI* CommonFactory::newClosedROI(CommonProject* project)
{
    // The flag true makes the region closed. Open and closed regions share one class, so they
    // differ only in this argument.
    return new CommonROI(project, true);
}

CommonROI* CommonFactory::newOpenROI(CommonProject* project)
{
    // Overriding newClosedROI does not affect this operation; a program with its own region class
    // must override both.
    return new CommonROI(project, false);
}

CommonMaskPoint* CommonFactory::newMaskPoint(CommonProject* project)
{
    return new CommonMaskPoint(project);
}

CommonMaskLine* CommonFactory::newMaskLine(CommonProject* project)
{
    return new CommonMaskLine(project);
}

CommonMaskSurface* CommonFactory::newMaskSurface(CommonProject* project)
{
    return new CommonMaskSurface(project);
}

CommonIcon* CommonFactory::newIcon(CommonProject* project)
{
    return new CommonIcon(project);
}

CommonSymbolFile* CommonFactory::newSymbolFile(CommonProject* project)
{
    return new CommonSymbolFile(project);
}

CommonComponent* CommonFactory::newComponent(CommonProject* project)
{
    return new CommonComponent(project);
}

CommonGraphics3d* CommonFactory::newGraphics3d(CommonProject* project)
{
    return new CommonGraphics3d(project);
}

CommonFile3ds* CommonFactory::newFile3ds(CommonProject* project)
{
    return new CommonFile3ds(project);
}

// Events remember their file by pointer, and removeEventsOfFile compares addresses. Loading the
// same file into a second object therefore makes a different file as far as unloading is
// concerned.
CommonFileCcsds* CommonFactory::newFileCcsds(CommonProject* project)
{
    return new CommonFileCcsds(project);
}

CommonFrame* CommonFactory::newFrame(CommonProject* project)
{
    return new CommonFrame(project);
}

CommonGeometry* CommonFactory::newGeometry(CommonProject* project)
{
    return new CommonGeometry(project);
}

CommonPosition* CommonFactory::newPosition(CommonProject* project)
{
    return new CommonPosition(project);
}

CommonLatLongAlt* CommonFactory::newLatLongAlt(CommonProject* project)
{
    return new CommonLatLongAlt(project);
}

CommonOrientation* CommonFactory::newOrientation(CommonProject* project)
{
    return new CommonOrientation(project);
}

// Each way of writing a rotation has its own operation, so replacing the quaternion class leaves
// Euler angles, axis angles and directions unchanged.
CommonQuaternion* CommonFactory::newQuaternion(CommonProject* project)
{
    return new CommonQuaternion(project);
}

// The result reads three numbers per datum, taken as degrees about z, y and x in that order.
CommonEulerAngle* CommonFactory::newEulerAngle(CommonProject* project)
{
    return new CommonEulerAngle(project);
}

CommonAxisAngle* CommonFactory::newAxisAngle(CommonProject* project)
{
    return new CommonAxisAngle(project);
}

CommonAxis* CommonFactory::newAxis(CommonProject* project)
{
    return new CommonAxis(project);
}

CommonAngle* CommonFactory::newAngle(CommonProject* project)
{
    return new CommonAngle(project);
}

// The result also reads three numbers, but as a vector whose length does not matter unless it is
// zero.
CommonDirection* CommonFactory::newDirection(CommonProject* project)
{
    return new CommonDirection(project);
}

CommonAltAzCoordinate* CommonFactory::newAltAzCoordinate(CommonProject* project)
{
    return new CommonAltAzCoordinate(project);
}

CommonDimension* CommonFactory::newDimension(CommonProject* project, int count, QVariant::Type type,
                                             const QStringList& names, const QStringList& units)
{
    // The count is not compared with the lengths of the two lists here, so 3 columns with 2 names
    // would pass unnoticed; the caller must keep them consistent.
    return new CommonDimension(project, count, type, names, units);
}

// The manager stores the entity as a plain pointer and does not delete it, so the entity must
// outlive any use made of it through the manager.
CommonEventManager* CommonFactory::newEventManager(CommonProject* project, IconProvider* entity)
{
    return new CommonEventManager(project, entity);
}

// Create this before the event type manager, whose operation takes it as an argument.
CommonGlobalEventManager* CommonFactory::newGlobalEventManager(CommonProject* project)
{
    return new CommonGlobalEventManager(project);
}

CommonEventTypeManager* CommonFactory::newEventTypeManager(CommonProject* project,
                                                           CommonGlobalEventManager* globalManager)
{
    return new CommonEventTypeManager(project, globalManager);
}

// Unlike most operations, this one can attach its result: a non-null parent becomes the owner
// inside the constructor. Only a root, created with a null parent, is left for the caller to
// place.
CommonEventType* CommonFactory::newEventType(const QString& name, CommonEventType* parent, CommonProject* project)
{
    return new CommonEventType(name, parent, project);
}

// The type does not own the result yet; call addDecoration on it, or getEntityDecoration will not
// find the decoration.
CommonEventDecoration* CommonFactory::newEventDecoration(const IconProvider* entity, CommonEventType* type)
{
    return new CommonEventDecoration(entity, type);
}

// There is no project argument because the event takes its project from the type; a null type
// gives an event without one. Pass the result to addEvent, which takes ownership and files it by
// date.
CommonEvent* CommonFactory::newEvent(const MyTime& date, const QString& name, CommonEventType* type,
                                     CommonFileCcsds* file, const IconProvider* entity)
{
    return new CommonEvent(date, name, type, file, entity);
}

Structure::Layers::BuiltinLayer* CommonFactory::newBuiltinLayer(CommonProject* project, const QString& name)
{
    return new Structure::Layers::BuiltinLayer(project, name);
}

// The path is handed on as received; this operation neither resolves it nor checks that the file
// exists.
Structure::Layers::TextureLayer* CommonFactory::newTextureLayer(CommonProject* project, const QString& name,
                                                                const QString& path)
{
    return new Structure::Layers::TextureLayer(project, name, path);
}

Structure::Layers::TimedTextureLayer* CommonFactory::newTimedTextureLayer(CommonProject* project, const QString& name)
{
    return new Structure::Layers::TimedTextureLayer(project, name);
}

// The cycle is fixed at creation, unlike newTimedTextureLayer, which takes only a name. The period
// is not checked here, so a zero or negative one reaches the constructor.
Structure::Layers::CyclicTimedTextureLayer* CommonFactory::newCyclicTimedTextureLayer(CommonProject* project,
                                                                                      const QString& name,
                                                                                      const MyTime& start,
                                                                                      const MyDuration& period)
{
    return new Structure::Layers::CyclicTimedTextureLayer(project, name, start, period);
}

Structure::Layers::LocalTileMapLayer* CommonFactory::newLocalTileMapLayer(CommonProject* project, const QString& name,
                                                                          const QString& path)
{
    return new Structure::Layers::LocalTileMapLayer(project, name, path);
}

// The address is passed on unparsed, so a malformed one is not reported by this operation.
Structure::Layers::WMSTileMapLayer* CommonFactory::newWMSTileMapLayer(CommonProject* project, const QString& name,
                                                                      const QString& url)
{
    return new Structure::Layers::WMSTileMapLayer(project, name, url);
}
