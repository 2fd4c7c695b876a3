#pragma once

#include "Carto/PartVisibilityHelper.h"
#include "Carto/UpdatableMode.h"
#include "Carto/Updater.h"
#include "Graphics/Scene.h"

#include <CommonProject.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class ChoiceHandler_t;
class CommonBody;
class CommonFactory;
class CommonMaskObject;
class CommonNamedObject;
class State;

// Lets a cast by name ("CommonProject") reach the library's part of a project.
Q_DECLARE_INTERFACE(CommonProject, "CommonProject")

namespace Orbiscan {
namespace Geometry {
class Projection;
class RootTransform;
struct ProjectionParameters;
} // namespace Geometry
namespace Carto {

class Body;
class GroundStation;
class Link;
class POI;
class ROI;
class Satellite;
class StarCatalog;
class SceneReference;
class TrackHelper;
class Trackable;

/*!
 * The loaded mission project.
 *
 * Life: the entity factory creates it while the library's reader reads the project file, and the
 * reader fills it with the program's entity classes; the controller owns it from then on. The
 * controller then calls createProjection once (the map projection for the start mode), builds
 * the world scene on the projection it returns, and calls init once, which starts from the scene
 * reference that getSceneReference resolves. After that the broker's display commands reach the
 * slots. Every failure of these steps is a MyException for the controller.
 *
 * The project never deletes its projection: the world scene lives until the process ends and
 * keeps painting with it.
 */
class Project : public QObject, public CommonProject
{
    Q_OBJECT
    Q_INTERFACES(CommonProject)

public:
    //! \param factory the factory that creates the project; kept for later creations, not owned
    explicit Project(CommonFactory* factory);
    ~Project() override;

    /*!
     * Builds the projection that the initial state names for \a mode and makes the projection
     * in force current: in the sensor, sky and nadir views a longitude-reversing decorator
     * around it, in the zenith view a projection whose centre cannot be dragged. Returns the
     * undecorated projection, on which the world scene is built. Called once.
     * \throws MyException "Unknown map projection : %1" for a name the projection factory does
     * not know (nothing is built and the current projection is left as it was), and the texts
     * of getInitialStateValue
     */
    Geometry::Projection* createProjection(UpdatableMode mode);
    /*!
     * The projection's name and parameters for \a mode: the azimuthal view with the state's
     * "ProjectionOnHorizon" and "FieldOfView" in the zenith view, the state's "MapProjection"
     * (with the default parameters) in the others.
     */
    void readProjectionParameters(UpdatableMode mode, QString& name, Geometry::ProjectionParameters& parameters);
    /*!
     * The entity that the state's "SceneReference" names: a body (kind 2), a satellite's main
     * component (kind 3), a satellite sensor (kind 5) or a ground station (kind 6), the first
     * of its kind for "Default". Never null.
     * \throws MyException when the kind is another, when no such entity exists or when it
     * cannot serve as reference
     */
    SceneReference* getSceneReference();
    //! The track helper of \a trackable, or null when it has none.
    TrackHelper* getTrackHelper(Trackable* trackable) const { return trackHelpers_.value(trackable, nullptr); }
    //! Records the track helper of \a trackable; null forgets it.
    void setTrackHelper(Trackable* trackable, TrackHelper* helper);
    //! The broker's switches of the satellites', stations' and sensors' parts.
    PartVisibilityHelper& partVisibility() { return partVisibility_; }
    //! Each station-satellite link twice: under the station with (satellite, link), under the
    //! satellite with (station, link).
    const QMultiMap<CommonNamedObject*, QPair<CommonNamedObject*, Link*>>& getStationSatelliteLinks() const
    {
        return stationSatelliteLinks_;
    }
    //! The projection in force (the decorator in the mirrored views); null before createProjection.
    Geometry::Projection* getProjection() const { return projection_; }
    //! The identity node at the top of the project's tree, made at the first call and kept.
    Geometry::RootTransform* getRootTransform();

    /*!
     * Reads the mandatory property \a name of this application's initial state into \a value;
     * for T = ChoiceHandler_t, bool and double. The application's state is created when the
     * initial instant has none. A value of another type is converted when the framework can;
     * should that fail (a text that is no number), the default value is stored and a warning
     * names the property.
     * \throws MyException for a null \a value, a missing property or a value that does not
     * convert to T
     */
    template <typename T>
    void getInitialStateValue(const QString& name, T* value);

    /*!
     * Turns the loaded project into scene content, once, after createProjection: the geometry's
     * root, the scene reference for \a mode, every body (the sun first) with its track helpers,
     * event managers and station-satellite links, the view grid layer, the project file's
     * links, the events and the layer signals wired to \a scene. Catches nothing:
     * an entity's exception reaches the caller with what was built so far.
     * \throws MyException "Invalid Scene in %1", "Projection was not loaded in %1", "No scene
     * reference defined!", "Invalid Sky in %1", and what the entities throw
     */
    void init(Graphics::Scene* scene, UpdatableMode mode, Updater* updater);
    //! The broker commands that restore the view: the tracked stars, then the projection's
    //! centre when it can move.
    QStringList getStoreCommands() const;

Q_SIGNALS:
    //! A request to set the time, relayed from the event icons.
    void sigSetTime(MyTime time);
    void sigStatusBar(QString message, int timeout);
    void sigChangeLayerVisibility(QString layerName, bool visible);
    void sigChangeLayerOpacity(QString layerName, double opacity);
    //! Relay of the broker's view-grid visibility, for the view grid layer.
    void sigChangeViewGridVisibility(bool visible);
    //! Relay of the broker's view-grid colour, for the view grid layer.
    void sigChangeViewGridColor(QColor color);

public Q_SLOTS:
    void slotToggleSatellitesVisible();
    void slotToggleStationsVisible();
    void slotEnableTrack(QString objectName, bool enabled);
    void slotSetTrackWindow(QString objectName, MyDuration beginDuration, MyDuration endDuration);
    void slotEnableStationLinksForSatellite(QString objectName, bool enabled);
    void slotEnablePlanetographicGrid(QString objectName, bool enabled);
    void slotEnableAimContour(QString objectName, bool enabled);
    void slotEnableSensorTrace(QString objectName, bool enabled);
    void slotChangeLayerVisibility(QString layerFullName, bool visible);
    void slotChangeLayerOpacity(QString layerFullName, double opacity);
    void slotEnableSatelliteFrameAxes(QString objectName, bool enabled);
    void slotEnableInertialFrameAxes(QString objectName, bool enabled);
    void slotEnableQSWFrameAxes(QString objectName, bool enabled);
    void slotEnableStation(QString objectName, bool enabled);
    void slotEnableStationText(QString objectName, bool enabled);
    void slotEnableAllStation(QString bodyName, bool enabled);
    void slotEnableAllStationText(QString bodyName, bool enabled);
    void slotEnableAllSensorStationContour(QString bodyName, bool enabled);
    void slotEnableAllSensorStationSurface(QString bodyName, bool enabled);
    void slotEnableAllStationSatelliteLinks(QString bodyName, bool enabled);
    void slotEnableAllStationSatelliteLinksTexts(QString bodyName, bool enabled);
    void slotEnablePOI(QString objectName, bool enabled);
    void slotEnablePOIText(QString objectName, bool enabled);
    void slotEnableAllPOI(QString bodyName, bool enabled);
    void slotEnableAllPOIText(QString bodyName, bool enabled);
    void slotChangePOIIconColor(QString objectName, QColor color);
    void slotEnableROI(QString objectName, bool enabled);
    void slotEnableROIText(QString objectName, bool enabled);
    void slotEnableAllROI(QString bodyName, bool enabled);
    void slotEnableAllROIText(QString bodyName, bool enabled);
    void slotEnableROIContour(QString objectName, bool enabled);
    void slotEnableROIFill(QString objectName, bool enabled);
    void slotEnableAllROIContour(QString bodyName, bool enabled);
    void slotEnableAllROIFill(QString bodyName, bool enabled);
    void slotChangeROIFillOpacity(QString objectName, int opacity);
    void slotChangeROIContourColor(QString objectName, QColor color);
    void slotChangeROIContourWidth(QString objectName, float width);
    void slotHierarchyVisibility(QString objectName, bool isVisible);
    void slotEnableVisibilityCircle(QString objectName, bool enabled);
    void slotEnableEclipseCircle(QString objectName, bool enabled);
    void slotEnableSubEntityPoint(QString objectName, bool enabled);
    void slotSetEventsVisible(QString objectName, QStringList eventList);
    void slotSetStarTrackList(QStringList starList);
    void slotSetSensorGeometrySectionCount(uint sectionCount);
    void slotSetSensorCoverageSignificantThreshold(double significantThreshold);
    void slotSetSensorCoverageMergingThreshold(double mergingThreshold);
    void slotSetSensorCoverageNadirOptimization(bool enabled);
    void slotSetTrackSamplingResolution(int trackSamplingResolution);
    void slotChangeStationSatelliteLinksTextFont(QFont font);
    void slotChangeStationSatelliteLinksTextFormat(QString format);
    void slotCreateROI(QString name, QString bodyName, QStringList coordinates, Graphics::Scene* scene,
                       Carto::Updater* updater);
    void slotEnableAllMask(QString sensorName, bool enabled);
    void slotEnableAllMaskText(QString sensorName, bool enabled);
    void slotEnableMaskPoint(QString name, bool enabled);
    void slotEnableMaskPointText(QString name, bool enabled);
    void slotEnableMaskLine(QString name, bool enabled);
    void slotEnableMaskLineText(QString name, bool enabled);
    void slotEnableMaskSurface(QString name, bool enabled);
    void slotEnableMaskSurfaceText(QString name, bool enabled);
    void slotEnableMaskSurfaceOutline(QString name, bool enabled);
    void slotEnableMaskSurfaceFill(QString name, bool enabled);
    void slotChangeClusterSymbol(QString name, QString filename);
    void slotChangeClusterVisibility(QString name, QString visibilityRule);
    void slotChangeVisualizerVisibility(QString name, bool enabled);

protected Q_SLOTS:
    void slotOnSimulationTimeModeChanged(bool isSimulationRealTime);

private:
    //! The root of the geometrical tree, with the sky's sun hung under it.
    void createLinkGeometry();
    //! The project file's links between two entities: distance label, sight test, anchors, init.
    void initLinkVisualizers(SceneReference* reference, Graphics::Scene* scene, Updater* updater);
    /*!
     * The links from \a body's ground stations to the satellites their main sensors list: every
     * station in the surface view, the reference station in the zenith view, none elsewhere.
     */
    void createStationSatelliteLinks(Body* body, SceneReference* reference, UpdatableMode mode, Graphics::Scene* scene,
                                     Updater* updater);
    //! The sky's star catalogue, initialised for the updater's mode.
    void initStarCatalog(Graphics::Scene* scene, Updater* updater);
    //! Reads the satellites' orbit and attitude files side by side before their entities load them.
    void preloadSatelliteData();
    /*!
     * The sky's star catalogue as the program's class.
     * \throws MyException "Invalid Sky in %1" or "Invalid StarCatalog in %1" with \a operation
     */
    StarCatalog* starCatalog(const char* operation) const;
    /*!
     * The day-night terminators of every body, each satellite's visibility circle on its
     * orbital body and, in the surface view, every other body's circle on the reference body.
     */
    void createTerminators(SceneReference* reference);
    //! The satellite of that full name, or null.
    Satellite* satelliteNamed(const QString& fullName);
    //! The ground station of that full name, or null.
    GroundStation* stationNamed(const QString& fullName);
    //! The point-of-interest set of that full name, or null.
    POI* poiNamed(const QString& fullName);
    //! Records a sensor's part (by its owner's kind) in the part-visibility state.
    void setSensorPart(const QString& sensorName, const QString& part, bool enabled);
    //! The mask's switch of \a kind; nothing for null or a mask not of the program's class.
    static void setMaskVisibility(CommonMaskObject* mask, int kind, bool enabled);
    //! The station-satellite links under every ground station of the project.
    QList<Link*> stationLinks() const;
    //! The region of interest of that full name, or null.
    ROI* regionNamed(const QString& fullName);
    //! The body of that full name, or null.
    Body* bodyNamed(const QString& fullName);
    //! Records the part of every ground station of \a body in the part-visibility state.
    void setStationsPart(const CommonBody* body, const QString& part, bool enabled);
    //! This application's state in the initial instant, created when missing; never null.
    State* ownInitialState();

    QMap<Trackable*, TrackHelper*> trackHelpers_;
    Geometry::Projection* projection_ = nullptr;
    Geometry::RootTransform* rootTransform_ = nullptr;
    //! Each link twice: under the station with (satellite, link), under the satellite with (station, link).
    QMultiMap<CommonNamedObject*, QPair<CommonNamedObject*, Link*>> stationSatelliteLinks_;
    PartVisibilityHelper partVisibility_{this};
};

// Defined for these three types only.
extern template void Project::getInitialStateValue<ChoiceHandler_t>(const QString&, ChoiceHandler_t*);
extern template void Project::getInitialStateValue<bool>(const QString&, bool*);
extern template void Project::getInitialStateValue<double>(const QString&, double*);

} // namespace Carto
} // namespace Orbiscan
