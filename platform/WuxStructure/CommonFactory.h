#pragma once

#include <MessageHandler.h>

#include <QString>
#include <QStringList>
#include <QVariant>

class CommonProject;
class CommonProjectTime;
class CommonSky;
class CommonStarCatalog;
class CommonApplication;
class CommonBody;
class CommonSatellite;
class CommonSensorSatellite;
class CommonSensorStation;
class CommonSensorProp;
class CommonCluster;
class CommonLineStyle;
class CommonVisibilityCircle;
class CommonEclipseCircle;
class CommonProp2d;
class CommonGroundStation;
class CommonPOI;
class CommonROI;
class CommonMaskPoint;
class CommonMaskLine;
class CommonMaskSurface;
class CommonIcon;
class CommonSymbolFile;
class CommonComponent;
class CommonGraphics3d;
class CommonFile3ds;
class CommonFileCcsds;
class CommonFrame;
class CommonGeometry;
class CommonPosition;
class CommonLatLongAlt;
class CommonOrientation;
class CommonQuaternion;
class CommonEulerAngle;
class CommonAxisAngle;
class CommonAxis;
class CommonAngle;
class CommonDirection;
class CommonAltAzCoordinate;
class CommonDimension;
class CommonEventManager;
class CommonGlobalEventManager;
class CommonEventTypeManager;
class CommonEventType;
class CommonEventDecoration;
class CommonEvent;
class IconProvider;
class MyTime;
class MyDuration;

namespace Structure {
namespace Visualizers {
class Visualizer;
class VisualizerType;
} // namespace Visualizers
namespace Layers {
class BuiltinLayer;
class TextureLayer;
class TimedTextureLayer;
class CyclicTimedTextureLayer;
class LocalTileMapLayer;
class WMSTileMapLayer;
} // namespace Layers
} // namespace Structure

/*!
 * \brief Creates every part of a project; the reader builds the whole tree through it.
 *
 * A program derives from it and overrides the operations whose parts it extends with classes of
 * its own. Every operation only constructs: the caller (the reader, the program at run time)
 * attaches the result to the tree, which owns it from then on. If a constructor throws, nothing
 * is kept and the exception goes on to the caller. The project keeps the factory it was built
 * with (CommonProject::getFactory) for creations after loading. The factory does not own the
 * projects it creates, and a project does not delete its factory.
 */
class CommonFactory : public MessageHandler
{
public:
    explicit CommonFactory(const QString& name = QString());
    ~CommonFactory() override;

    //! \brief A new project that keeps this factory.
    virtual CommonProject* newProject();
    virtual CommonProjectTime* newProjectTime(CommonProject* project);
    virtual CommonSky* newSky(CommonProject* project);
    virtual CommonStarCatalog* newStarCatalog(CommonProject* project);
    virtual CommonApplication* newApplication(CommonProject* project);
    virtual CommonBody* newBody(CommonProject* project);
    virtual CommonSatellite* newSatellite(CommonProject* project);
    virtual CommonSensorSatellite* newSensorSatellite(CommonProject* project);
    virtual CommonSensorStation* newSensorStation(CommonProject* project);
    virtual CommonSensorProp* newSensorProp(CommonProject* project);
    virtual CommonCluster* newCluster(CommonProject* project);
    /*!
     * \brief A new visualizer of \a type: a Structure::Visualizers::Link for the link type, a
     * plain visualizer of that type otherwise. A link comes with a default line style.
     */
    virtual Structure::Visualizers::Visualizer* newVisualizer(const Structure::Visualizers::VisualizerType& type,
                                                              CommonProject* project);
    virtual CommonLineStyle* newLineStyle(CommonProject* project);
    virtual CommonVisibilityCircle* newVisibilityCircle(CommonProject* project);
    virtual CommonEclipseCircle* newEclipseCircle(CommonProject* project);
    virtual CommonProp2d* newProp2d(CommonProject* project);
    virtual CommonGroundStation* newGroundStation(CommonProject* project);
    virtual CommonPOI* newPOI(CommonProject* project);
    //! \brief A new closed region of interest (the kind a run-time region is).
    virtual CommonROI* newClosedROI(CommonProject* project);
    //! \brief A new open region of interest (a polyline).
    virtual CommonROI* newOpenROI(CommonProject* project);
    virtual CommonMaskPoint* newMaskPoint(CommonProject* project);
    virtual CommonMaskLine* newMaskLine(CommonProject* project);
    virtual CommonMaskSurface* newMaskSurface(CommonProject* project);
    virtual CommonIcon* newIcon(CommonProject* project);
    virtual CommonSymbolFile* newSymbolFile(CommonProject* project);
    virtual CommonComponent* newComponent(CommonProject* project);
    virtual CommonGraphics3d* newGraphics3d(CommonProject* project);
    virtual CommonFile3ds* newFile3ds(CommonProject* project);
    virtual CommonFileCcsds* newFileCcsds(CommonProject* project);
    virtual CommonFrame* newFrame(CommonProject* project);
    virtual CommonGeometry* newGeometry(CommonProject* project);
    virtual CommonPosition* newPosition(CommonProject* project);
    virtual CommonLatLongAlt* newLatLongAlt(CommonProject* project);
    virtual CommonOrientation* newOrientation(CommonProject* project);
    virtual CommonQuaternion* newQuaternion(CommonProject* project);
    virtual CommonEulerAngle* newEulerAngle(CommonProject* project);
    virtual CommonAxisAngle* newAxisAngle(CommonProject* project);
    virtual CommonAxis* newAxis(CommonProject* project);
    virtual CommonAngle* newAngle(CommonProject* project);
    virtual CommonDirection* newDirection(CommonProject* project);
    virtual CommonAltAzCoordinate* newAltAzCoordinate(CommonProject* project);
    /*!
     * \brief A column description of a data file.
     * \param count the number of columns
     * \param type the type of the columns' values
     * \param names the columns' names
     * \param units the columns' units
     */
    virtual CommonDimension* newDimension(CommonProject* project, int count, QVariant::Type type,
                                          const QStringList& names, const QStringList& units);
    virtual CommonEventManager* newEventManager(CommonProject* project, IconProvider* entity);
    virtual CommonGlobalEventManager* newGlobalEventManager(CommonProject* project);
    virtual CommonEventTypeManager* newEventTypeManager(CommonProject* project,
                                                        CommonGlobalEventManager* globalManager);
    virtual CommonEventType* newEventType(const QString& name, CommonEventType* parent, CommonProject* project);
    virtual CommonEventDecoration* newEventDecoration(const IconProvider* entity, CommonEventType* type);
    virtual CommonEvent* newEvent(const MyTime& date, const QString& name, CommonEventType* type, CommonFileCcsds* file,
                                  const IconProvider* entity);
    virtual Structure::Layers::BuiltinLayer* newBuiltinLayer(CommonProject* project, const QString& name);
    //! \param path the texture file, as written in the project
    virtual Structure::Layers::TextureLayer* newTextureLayer(CommonProject* project, const QString& name,
                                                             const QString& path);
    virtual Structure::Layers::TimedTextureLayer* newTimedTextureLayer(CommonProject* project, const QString& name);
    //! \param start the start of the first cycle \param period the length of one cycle
    virtual Structure::Layers::CyclicTimedTextureLayer* newCyclicTimedTextureLayer(CommonProject* project,
                                                                                   const QString& name,
                                                                                   const MyTime& start,
                                                                                   const MyDuration& period);
    //! \param path the tile pyramid's directory, as written in the project
    virtual Structure::Layers::LocalTileMapLayer* newLocalTileMapLayer(CommonProject* project, const QString& name,
                                                                       const QString& path);
    //! \param url the WMS or WMTS service address
    virtual Structure::Layers::WMSTileMapLayer* newWMSTileMapLayer(CommonProject* project, const QString& name,
                                                                   const QString& url);
};
