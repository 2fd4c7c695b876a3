/*
 * Builds the live scene of a project and then steers it by name. createProjection() has to run
 * before init(), which throws while projection_ is null; init() places the bodies under one root
 * transform, initialises them and fills trackHelpers_ and stationSatelliteLinks_, which later
 * slots read. The typical slot turns a full name into an entity through ProjectEntityHelper, casts
 * it to the program's own class and calls the entity or partVisibility_; when the cast gives null,
 * nothing happens. Body-wide switches are also stored in the Body, so that single-entity calls and
 * regions created later can combine with them.
 */
#include "Carto/Project.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Cluster.h"
#include "Carto/Entities/Component.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/Link.h"
#include "Carto/Entities/MaskBase.h"
#include "Carto/Entities/POI.h"
#include "Carto/Entities/ROI.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/StarCatalog.h"
#include "Carto/Entities/Terminator.h"
#include "Carto/Entities/Track.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Entities/Trackable.h"
#include "Carto/Events/EventManager.h"
#include "Carto/Events/GlobalEventManager.h"
#include "Carto/SceneReference.h"
#include "Carto/Sensors/Sensor.h"
#include "Carto/Sensors/SensorSatellite.h"
#include "Carto/Sensors/SensorStation.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/LinkGeometricStrategy.h"
#include "Geometry/LinkZenithStrategy.h"
#include "Geometry/Projection.h"
#include "Geometry/ProjectionFactory.h"
#include "Geometry/ProjectionParameters.h"
#include "Geometry/RootTransform.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Layers/GraphicGridLayer.h"

#include <ChoiceHandler_t.h>
#include <CommonBody.h>
#include <CommonComponent.h>
#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonFactory.h>
#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonGlobalEventManager.h>
#include <CommonGroundStation.h>
#include <CommonLineStyle.h>
#include <CommonMaskLine.h>
#include <CommonMaskPoint.h>
#include <CommonMaskSurface.h>
#include <CommonNamedObject.h>
#include <CommonOrientation.h>
#include <CommonPOI.h>
#include <CommonPosition.h>
#include <CommonROI.h>
#include <CommonSatellite.h>
#include <CommonSensor.h>
#include <CommonSensorStation.h>
#include <CommonSky.h>
#include <CommonStarCatalog.h>
#include <Layer.h>
#include <MyException.h>
#include <ProjectEntityHelper.h>
#include <State.h>
#include <StateInstant.h>
#include <StateProp.h>
#include <VisualizerType.h>

#include <QDebug>
#include <QPointF>
#include <QQuaternion>
#include <QSet>
#include <QVariant>
#include <QVector>
#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

// The kinds of choice that "SceneReference" holds.
enum SceneReferenceKind { BodyReference = 2, SatelliteReference = 3, SensorReference = 5, StationReference = 6 };

// A choice with exactly this text names no entity: getSceneReference() then takes the first one of
// the chosen kind instead of looking the name up.
const QString defaultReferenceName = QStringLiteral("Default");

// Kind masks of the look-ups by full name.
const int bodyMask = CommonNamedObject::eBodyWithoutGeometry | CommonNamedObject::eBody;
const int bodyOrSatelliteMask = bodyMask | CommonNamedObject::eSatellite;
const int bodySatelliteOrStationMask = bodyOrSatelliteMask | CommonNamedObject::eGroundStation;

// The coverage thresholds are whole percents within 0 to 100.
int clampedPercent(double value)
{
    // The limits are tested on the double, before the cast, so a value far outside the range of
    // int never reaches it: 1e12 gives 100 and -3.5 gives 0.
    if (value > 100.0)
        return 100;
    if (value < 0.0)
        return 0;
    // The cast drops the fraction and does not round, so 72.9 becomes 72.
    return int(value);
}

// The operation's full signature, for the null-pointer message: written out so that the text
// does not depend on the compiler.
const char* nullValueSignature(const ChoiceHandler_t*)
{
    return "void Orbiscan::Carto::Project::getInitialStateValue(const QString&, _T_*) [with _T_ = ChoiceHandler_t]";
}

// The overload is chosen by the static type of the pointer alone. The argument is never read,
// which matters because the caller passes it exactly when it is null.
const char* nullValueSignature(const bool*)
{
    return "void Orbiscan::Carto::Project::getInitialStateValue(const QString&, _T_*) [with _T_ = bool]";
}

const char* nullValueSignature(const double*)
{
    return "void Orbiscan::Carto::Project::getInitialStateValue(const QString&, _T_*) [with _T_ = double]";
}

} // namespace

// Gives null when the look-up yields null or an object that is not this program's Satellite, so
// callers test the result before using it.
Satellite* Project::satelliteNamed(const QString& fullName)
{
    const ProjectEntityHelper helper(this);
    return dynamic_cast<Satellite*>(helper.getNamedObjectByFullName(fullName, CommonNamedObject::eSatellite));
}

// Same contract as satelliteNamed(), with the look-up restricted to ground stations; null means
// that there is nothing to act on.
GroundStation* Project::stationNamed(const QString& fullName)
{
    const ProjectEntityHelper helper(this);
    return dynamic_cast<GroundStation*>(helper.getNamedObjectByFullName(fullName, CommonNamedObject::eGroundStation));
}

// Uses the helper's body look-up instead of a kind mask. Callers need the program's Body because
// they write to its switches(), which the common description does not offer here.
Body* Project::bodyNamed(const QString& fullName)
{
    const ProjectEntityHelper helper(this);
    return dynamic_cast<Body*>(helper.getBodyByFullName(fullName));
}

// The result may be null; the slots either test it or hand it to showRegionElement(), which
// accepts null.
ROI* Project::regionNamed(const QString& fullName)
{
    const ProjectEntityHelper helper(this);
    return dynamic_cast<ROI*>(helper.getROIByFullName(fullName));
}

// QObject is given no parent, so no Qt parent will delete the project: whoever creates it has to.
Project::Project(CommonFactory* factory)
    : MessageHandler(QString())
    , QObject(nullptr)
    , CommonProject(factory)
{
}

// Frees what the project holds outside the entity tree: the root transform, the track helpers
// still registered and the station-satellite links.
Project::~Project()
{
    delete rootTransform_;
    rootTransform_ = nullptr;
    // Deletes the helpers, which are the values of the map; the trackables used as keys are left
    // alone. A helper taken out through setTrackHelper() is no longer found here.
    qDeleteAll(trackHelpers_);
    trackHelpers_.clear();
    // The station-satellite links belong to no part of the tree: the project made them and
    // deletes them, each once although the map holds each twice.
    QSet<Link*> links;
    // The set folds the two entries of a link into one pointer: three links make six map entries
    // but three deletions. Deleting straight from the map would free each link twice.
    for (const auto& entry : qAsConst(stationSatelliteLinks_))
        links.insert(entry.second);
    // The map is emptied before the links are deleted, so it never holds dangling pointers.
    stationSatelliteLinks_.clear();
    qDeleteAll(links);
}

// Expects projection_ from createProjection() and a scene. The steps depend on each other: frames
// first, then the bodies one by one, then whatever may join entities of different bodies, and the
// connections to the scene last.
void Project::init(Graphics::Scene* scene, UpdatableMode mode, Updater* updater)
{
    if (!scene)
        throw MyException(QObject::tr("Invalid Scene in %1").arg(QStringLiteral("init")));
    if (!projection_)
        throw MyException(QObject::tr("Projection was not loaded in %1").arg(QStringLiteral("init")));
    // Resolved once here and passed on to the steps below, so that they all work with the same
    // reference. An unusable choice throws before anything has been added to the scene.
    SceneReference* reference = getSceneReference();
    if (!reference)
        throw MyException(tr("No scene reference defined!"));

    // Must come before the init() calls below, since it creates the root transform and hangs the
    // star catalogue, the sun and the project's own bodies on it.
    createLinkGeometry();
    initStarCatalog(scene, updater);
    reference->setReferenceMode(mode);
    // The zenith view gets no terminator or visibility circles from here; in the other modes they
    // are attached before the bodies are initialised.
    if (mode != ZenithMode)
        createTerminators(reference);
    // Has to stay ahead of the body loop: its gain is that the files are already read when the
    // components ask for them.
    preloadSatelliteData();

    // Each body passes through the whole sequence before the next one starts: init, track helpers,
    // event managers, station links, observer. A description that is not the program's Body is
    // skipped with all its children.
    for (CommonBody* description : getBodyListSunFirst()) {
        auto* body = dynamic_cast<Body*>(description);
        if (!body)
            continue;
        body->init(scene, updater);
        // The helper is registered under the Trackable side of the body, which is the key that
        // slotEnableTrack() and slotSetTrackWindow() look up. Without an entry here those slots do
        // nothing for the body.
        if (body->isTrackable()) {
            trackHelpers_.insert(body, new TrackHelper(body, scene, updater, body, body->getTrack()));
        }
        for (CommonEntity* child : body->getChildEntities()) {
            auto* satellite = dynamic_cast<Satellite*>(child);
            // Both the declared type and the class are checked, and a satellite without a track
            // gets no helper.
            if (child->getType() == CommonNamedObject::eSatellite && satellite && satellite->isTrackable()) {
                trackHelpers_.insert(satellite,
                                     new TrackHelper(satellite, scene, updater, satellite, satellite->getTrack()));
            }
        }
        // Done for each body after its init(); the event files themselves are loaded once, after
        // the loop, when the managers of all the bodies are attached.
        if (auto* events = dynamic_cast<GlobalEventManager*>(getGlobalEventManager()))
            events->attachEventManagers(body, scene, updater);
        createStationSatelliteLinks(body, reference, mode, scene, updater);
        // The updater's own mode is passed here, not the mode parameter that the rest of this
        // method uses.
        body->setChildrenObserver(dynamic_cast<Geometry::ProjectableFrame*>(reference), updater->getMode());
    }

    // Depends on the projection: where it has no view grid, no layer is made and the two view grid
    // signals have no receiver from here.
    if (Layers::GraphicGridLayer::hasViewGrid(projection_)) {
        // Both connections are made before the layer is handed to the scene, so no change of
        // visibility or colour signalled after that is missed.
        auto* layer = new Layers::GraphicGridLayer(QStringLiteral("View Grid"), projection_, mode == ZenithMode);
        connect(this, &Project::sigChangeViewGridVisibility, layer, &Layers::GraphicGridLayer::slotSetVisibility);
        connect(this, &Project::sigChangeViewGridColor, layer, &Layers::GraphicGridLayer::slotSetColor);
        scene->addLayer(layer);
    }

    // Waits until the loop has ended, because the two ends of such a link may belong to different
    // bodies and both must have their transforms.
    initLinkVisualizers(reference, scene, updater);

    if (CommonGlobalEventManager* events = getGlobalEventManager())
        events->loadEvents();

    // The scene is known here only through its interface, so the QObject behind it is fetched by
    // cast and connected by signature text. Qt checks such text at run time: renaming a slot of
    // the scene still compiles, but the connection then fails with a warning.
    auto* sceneObject = dynamic_cast<QObject*>(scene);
    connect(this, SIGNAL(sigChangeLayerVisibility(const QString&, bool)), sceneObject,
            SLOT(slotChangeLayerVisibility(const QString&, bool)));
    connect(this, SIGNAL(sigChangeLayerOpacity(const QString&, double)), sceneObject,
            SLOT(slotChangeLayerOpacity(const QString&, double)));
}

void Project::preloadSatelliteData()
{
    // The files each satellite's main component loads in its init, read on the worker pool
    // first: with thousands of satellites their reading is most of the start.
    QList<CommonFileCcsds*> files;
    // Values that are null or not of the FILE kind are passed over, so the callers below need no
    // checks of their own.
    auto add = [&files](CommonValue* value) {
        if (value && value->getDataKind() == CommonValue::FILE)
            files.append(value->getFile());
    };
    for (CommonSatellite* satellite : getSatelliteList()) {
        // Geometry hangs on the main component; a satellite lacking either contributes no files
        // and is skipped, not reported.
        const CommonComponent* component = satellite->getMainComponent();
        const CommonGeometry* geometry = component ? component->getGeometry() : nullptr;
        if (!geometry)
            continue;
        add(geometry->getPosition());
        // Orientation is optional, and each of its two parts may be a file of its own. One
        // satellite thus adds between zero and three files to the list.
        if (const CommonOrientation* orientation = geometry->getOrientation()) {
            add(orientation->getFirst());
            add(orientation->getSecond());
        }
    }
    // One call with the complete list, not one per satellite, so that the files can be read side
    // by side.
    CommonFileCcsds::preloadData(files);
}

// Draws a link from each listed satellite to its station for the surface and zenith views; in
// other modes stationSatelliteLinks_ stays as it is. Called once per body from init(), after the
// body itself is initialised.
void Project::createStationSatelliteLinks(Body* body, SceneReference* reference, UpdatableMode mode,
                                          Graphics::Scene* scene, Updater* updater)
{
    if (mode != SurfaceMode && mode != ZenithMode)
        return;
    for (CommonGroundStation* description : body->getGroundStations()) {
        auto* station = dynamic_cast<GroundStation*>(description);
        // In the zenith view just the station marked as root takes part; the surface view accepts
        // all stations of the body.
        if (!station || (mode == ZenithMode && !station->isRoot()))
            continue;
        // The main sensor's list names the satellites the station links to; no sensor, no links.
        CommonSensorStation* mainSensor = station->getMainSensor();
        if (!mainSensor)
            continue;
        for (CommonSatellite* linked : mainSensor->satellites_) {
            auto* satellite = dynamic_cast<Satellite*>(linked);
            // Without main component a satellite has no place to draw a link from.
            if (!satellite || !satellite->getTransform())
                continue;
            // Without a factory the result is null, which the check below treats like an object of
            // the wrong class: no link for this pair, and the loop goes on.
            Structure::Visualizers::Visualizer* made =
                getFactory() ? getFactory()->newVisualizer(Structure::Visualizers::VisualizerType(0), this) : nullptr;
            auto* link = dynamic_cast<Link*>(made);
            if (!link) {
                // The factory may have made some other visualizer. It has not been stored anywhere
                // yet, so it is freed here; deleting null is harmless.
                delete made;
                continue;
            }
            // Entered once under the station and once under the satellite, so either end can find
            // its links by key. Code that walks the whole map must therefore expect each link
            // twice, as the destructor and stationLinks() do.
            stationSatelliteLinks_.insert(station, qMakePair(static_cast<CommonNamedObject*>(satellite), link));
            stationSatelliteLinks_.insert(satellite, qMakePair(static_cast<CommonNamedObject*>(station), link));
            CommonLineStyle* style = link->getLineStyle();
            style->setColor(QColor(Qt::yellow));
            style->setStyle(CommonLineStyle::eDash);
            // The satellite is the first end and the station the second, the same order as in the
            // path given to the strategy below.
            link->setFirstEntity(satellite);
            link->setSecondEntity(station);
            // Visibility is decided along the path from the satellite's transform to the station's
            // rotation. The transform was checked above, before the link was made.
            std::unique_ptr<Geometry::LinkVisibilityStrategy> strategy = std::make_unique<Geometry::LinkZenithStrategy>(
                new Geometry::GeometricalPath(satellite->getTransform(), station->getRotation()));
            // A unique_ptr cannot be copied, so passing it by name means that setStrategy() takes
            // it by reference; do not use the local after this call.
            link->setStrategy(strategy);
            link->setAnchors(dynamic_cast<Geometry::ProjectableFrame*>(reference));
            // Comes last, when style, ends, strategy and anchors are all in place.
            link->init(scene, updater);
        }
    }
}

// Prepares the links from the project's visualizer list, as opposed to the ones made in
// createStationSatelliteLinks(). They use a geometric sight test against the satellite's orbital
// body in place of the zenith test.
void Project::initLinkVisualizers(SceneReference* reference, Graphics::Scene* scene, Updater* updater)
{
    for (Structure::Visualizers::Visualizer* visualizer : getVisualizerList()) {
        auto* link = dynamic_cast<Link*>(visualizer);
        if (!link)
            continue;
        // Set before the checks below, so a link that ends up not being drawn has the format as
        // well.
        link->setTextFormat(QStringLiteral("${distance} km"));
        auto* first = dynamic_cast<Geometry::Projectable*>(link->getFirstEntity());
        auto* second = dynamic_cast<Geometry::Projectable*>(link->getSecondEntity());
        // Null when the first end is not a satellite. The body is then null too, and the single
        // test below catches both cases.
        auto* satellite = dynamic_cast<CommonSatellite*>(link->getFirstEntity());
        auto* body = dynamic_cast<Body*>(satellite ? satellite->getOrbitalBody() : nullptr);
        // The sight test needs the first end's orbital body and both ends in the tree: a link
        // that lacks them is left out, named, rather than drawn from nowhere.
        if (!first || !second || !body || !first->getTransform() || !second->getTransform()) {
            qWarning().noquote() << tr("Link \"%1\" is not drawn: its first end must be a satellite with an orbital "
                                       "body and both ends must have a place")
                                        .arg(link->getFullName());
            continue;
        }
        // Built from both ends, the body that may stand between them and that body's coordinate
        // system, which is why none of the first three may be null here.
        std::unique_ptr<Geometry::LinkVisibilityStrategy> strategy =
            std::make_unique<Geometry::LinkGeometricStrategy>(first, second, body, body->getCoordSystem());
        link->setStrategy(strategy);
        link->setAnchors(dynamic_cast<Geometry::ProjectableFrame*>(reference));
        link->init(scene, updater);
    }
}

// Makes a fresh root frame and hangs the star catalogue, the sun and the project's direct bodies
// on it, so that a path of transforms leads from one entity to another.
void Project::createLinkGeometry()
{
    // A root made earlier by getRootTransform() is replaced, so a pointer kept from before this
    // call is no longer valid. Deleting null on the first run is harmless.
    delete rootTransform_;
    rootTransform_ = new Geometry::RootTransform();
    // Throws when the sky or its catalogue is missing, so the getSky() call below can be used
    // without a test.
    StarCatalog* catalogue = starCatalog("createLinkGeometry");
    catalogue->setParentTransform(rootTransform_);
    if (auto* sun = dynamic_cast<Body*>(getSky()->getSun()))
        sun->setParentTransform(rootTransform_);
    // The project's own bodies (the planets, with their moons, satellites and surface
    // entities) are placed in the same frame as the sun: hung nowhere, they and everything
    // on them would have no path to the scene reference, nor their children a parent.
    for (CommonBody* description : getBodyList()) {
        // Bodies with another parent part, such as a moon under its planet, are left out: they
        // must keep their place in the parent's frame and not be moved to the root.
        auto* body = dynamic_cast<Body*>(description);
        if (body && description->getParentPart() == this)
            body->setParentTransform(rootTransform_);
    }
}

// Never returns null: a missing sky, or a catalogue of another class, throws with the operation's
// name in the message, so callers use the result directly.
StarCatalog* Project::starCatalog(const char* operation) const
{
    CommonSky* sky = getSky();
    if (!sky)
        throw MyException(QObject::tr("Invalid Sky in %1").arg(QLatin1String(operation)));
    auto* catalogue = dynamic_cast<StarCatalog*>(sky->getStarCatalog());
    if (!catalogue)
        throw MyException(QObject::tr("Invalid StarCatalog in %1").arg(QLatin1String(operation)));
    return catalogue;
}

// The catalogue already has its parent transform at this point, because init() calls
// createLinkGeometry() first.
void Project::initStarCatalog(Graphics::Scene* scene, Updater* updater)
{
    starCatalog("initStarCatalog")->init(scene, updater);
}

// Attaches three families of circles: sunlight on each body, the view of each satellite on its
// orbital body, and the view of each other body on the reference body. The receiver of addCircle()
// is the source of the light or view, not the body the circle lies on.
void Project::createTerminators(SceneReference* reference)
{
    // The sky was checked by starCatalog() earlier in init(). The sun may still be missing or of
    // another class, and then the first family alone is left out.
    auto* sun = dynamic_cast<Body*>(getSky()->getSun());
    if (sun) {
        // All these circles are collected in the sun, which also supplies the visibility circle
        // they are made from. This is the one call that passes true as the last argument.
        for (CommonBody* description : getBodyList()) {
            if (auto* body = dynamic_cast<Body*>(description))
                sun->addCircle(body->createTerminator(sun, sun->getVisibilityCircle(), true));
        }
    }
    for (CommonSatellite* description : getSatelliteList()) {
        auto* satellite = dynamic_cast<Satellite*>(description);
        auto* orbitalBody = dynamic_cast<Body*>(description->getOrbitalBody());
        auto* component = dynamic_cast<Component*>(description->getMainComponent());
        // A satellite without main component has no place to draw a circle from.
        if (!satellite || !orbitalBody || !component)
            continue;
        // The component is the source of the circle because it carries the place, while the
        // satellite keeps the circle and supplies its settings. slotEnableVisibilityCircle() can
        // then switch it through the satellite.
        satellite->addCircle(orbitalBody->createTerminator(component, satellite->getVisibilityCircle(), false));
    }
    // Applies when the reference itself is a body; with a satellite's component, a sensor or a
    // station as reference the cast gives null.
    if (auto* referenceBody = dynamic_cast<Body*>(reference)) {
        for (CommonBody* description : getBodyList()) {
            auto* body = dynamic_cast<Body*>(description);
            // The reference body is skipped, since it would otherwise be source and target at
            // once. With four bodies, one of them the reference, three circles are made.
            if (body && body != referenceBody)
                body->addCircle(referenceBody->createTerminator(body, body->getVisibilityCircle(), false));
        }
    }
}

// Writes the current state as command lines that can be replayed: the tracked stars and the
// orientation of the projection. Parts that are absent or cannot change add no line, so the list
// may be empty.
QStringList Project::getStoreCommands() const
{
    QStringList commands;
    if (CommonSky* sky = getSky()) {
        if (auto* catalogue = dynamic_cast<StarCatalog*>(sky->getStarCatalog())) {
            // With two tracked stars A and B the line ends in "StarTrackList A B". An empty list
            // gives no command, so that no property name is written without a value.
            const QString tracked = catalogue->getTrackedStarList().join(QLatin1Char(' '));
            if (!tracked.isEmpty())
                commands.append(QStringLiteral("CMD PROP StarTrackList %1").arg(tracked));
        }
    }
    // Guards against a call before createProjection(), and leaves out projections with a fixed
    // centre, for which an orientation would have nothing to restore.
    if (projection_ && projection_->canMoveCentre()) {
        const QQuaternion q = projection_->orientation();
        // The scalar part comes first, then x, y and z, so no rotation is written as "1 0 0 0". A
        // reader has to keep this order. The precision of -1 means Qt's default of six significant
        // digits.
        commands.append(QStringLiteral("CMD PROP ProjectionCenter \"%1 %2 %3 %4\"")
                            .arg(q.scalar(), 0, 'g', -1)
                            .arg(q.x(), 0, 'g', -1)
                            .arg(q.y(), 0, 'g', -1)
                            .arg(q.z(), 0, 'g', -1));
    }
    return commands;
}

// Registers a helper, or takes the entry out when the helper is null. Neither case deletes the
// helper that was there before: the project deletes just those still in the map when it is
// destroyed.
void Project::setTrackHelper(Trackable* trackable, TrackHelper* helper)
{
    if (helper)
        trackHelpers_.insert(trackable, helper);
    else
        trackHelpers_.remove(trackable);
}

// Creates the root on first use, so callers may ask before init(). The project keeps ownership,
// and createLinkGeometry() later puts a new object in its place.
Geometry::RootTransform* Project::getRootTransform()
{
    if (!rootTransform_) {
        rootTransform_ = new Geometry::RootTransform;
    }
    return rootTransform_;
}

// Finds this application's state in the initial instant and creates it on demand. The result is
// never null, which getInitialStateValue() relies on when it searches for a property at once.
State* Project::ownInitialState()
{
    StateInstant* instant = getInitStateInstant();
    State* state = instant ? instant->findState(getApplicationId()) : nullptr;
    // An instant without an entry for this application is filled in and searched again; with no
    // instant at all there is nothing to fill, and the method goes on to throw.
    if (!state && instant) {
        addAppToStates(getSelfApplication(), nullptr);
        // The instant is fetched afresh because adding the application may have changed the
        // states, so the earlier pointer is not relied on.
        instant = getInitStateInstant();
        state = instant ? instant->findState(getApplicationId()) : nullptr;
    }
    if (!state)
        throw MyException(QObject::tr("Can't create a defaut state for Orbiscan"));
    return state;
}

// Copies a mandatory property of the initial state into *value. A null target, a missing property
// or an unconvertible type throws; content that cannot be converted gives T() and a warning. After
// a normal return *value has therefore been written.
template <typename T>
void Project::getInitialStateValue(const QString& name, T* value)
{
    if (!value)
        throw MyException(QStringLiteral("nullptr value in %1").arg(QLatin1String(nullValueSignature(value))));
    const StateProp* property = ownInitialState()->findProp(name);
    if (!property)
        throw MyException(tr("Can't find the %1 state property which is mandatory").arg(name));
    const QVariant& stored = property->getValue();
    // The type must be known to Qt's meta-type system, as ChoiceHandler_t has to be; for bool and
    // double Qt provides this itself.
    const int type = qMetaTypeId<T>();
    // Compares types alone and does not look at the content: for a double, the text "abc" passes
    // here and fails later in convert().
    if (!stored.canConvert(type))
        throw MyException(tr("The %1 state property cannot be converted to the specified type").arg(name));
    // A value that already has the wanted type is copied as it is, without a conversion.
    if (stored.userType() == type) {
        *value = stored.value<T>();
        return;
    }
    // convert() changes the variant in place, so it works on a copy and the stored property stays
    // untouched. For a double, the text "12.5" becomes 12.5, while "abc" makes convert() fail and
    // leaves 0.
    QVariant converted(stored);
    if (converted.convert(type)) {
        *value = converted.value<T>();
        return;
    }
    // Convertible by type but not by content (a text that is no number): the default value
    // stands, and the log shows which property to mend.
    *value = T();
    qWarning().noquote() << tr("The %1 state property could not be converted; its default value is used").arg(name);
}

// The template body is defined in this source file, so other sources can link just to the types
// instantiated here. A new type needs a line here and its own nullValueSignature() overload.
template void Project::getInitialStateValue<ChoiceHandler_t>(const QString&, ChoiceHandler_t*);
template void Project::getInitialStateValue<bool>(const QString&, bool*);
template void Project::getInitialStateValue<double>(const QString&, double*);

// Fills the projection's name and parameters from the initial state. The zenith mode reads two
// parameters and fixes the name; the other modes read the name and leave the parameters at their
// defaults.
void Project::readProjectionParameters(UpdatableMode mode, QString& name, Geometry::ProjectionParameters& parameters)
{
    // Clears whatever the caller's object held, so that no zenith setting can slip into another
    // mode.
    parameters = Geometry::ProjectionParameters();
    if (mode == ZenithMode) {
        // The sky above a station is always the azimuthal view; "MapProjection" is not read.
        name = QStringLiteral("Azimuthal");
        getInitialStateValue(QStringLiteral("ProjectionOnHorizon"), &parameters.projectionOnHorizon);
        getInitialStateValue(QStringLiteral("FieldOfView"), &parameters.fieldOfView);
        return;
    }
    // The property is a typed choice, not plain text; its text form is what the factory uses to
    // select the projection.
    ChoiceHandler_t projection;
    getInitialStateValue(QStringLiteral("MapProjection"), &projection);
    name = projection.toString();
}

// Creates the projection for the mode and publishes it in projection_ and as the current
// projection. In the mirrored modes the returned pointer is not projection_: the caller gets the
// plain projection, the entities get the decorated one.
Geometry::Projection* Project::createProjection(UpdatableMode mode)
{
    QString name;
    Geometry::ProjectionParameters parameters;
    readProjectionParameters(mode, name, parameters);

    const Geometry::ProjectionFactory factory;
    Geometry::Projection* projection = factory.createProjection(name, parameters);
    // A name the factory does not know comes back as null. Throwing here keeps projection_ and the
    // current projection unchanged.
    if (!projection)
        throw MyException(QObject::tr("Unknown map projection : %1").arg(name));
    // Set on the plain projection before any use. A projection with a fixed centre also keeps
    // getStoreCommands() from writing a centre for it.
    if (mode == ZenithMode)
        projection->setCanMoveCentre(false);
    // The mirrored views: the scene is built on the projection itself (its size, its
    // background), while every entity projects through the decorator.
    if (mode == SensorMode || mode == SkyMode || mode == NadirMode)
        projection_ = factory.createReverseLongitudeDecorator(projection);
    else
        projection_ = projection;
    // Publishes the same object that projection_ holds, decorator included, so entities that use
    // the current projection see the mirrored longitudes as well.
    Geometry::setCurrentProjection(projection_);
    return projection;
}

// Turns the "SceneReference" choice, a kind and a name, into the entity that the view refers to.
// It either returns a usable reference or throws, never null. With the satellite kind, the default
// name and satellites A and B, the result is the main component of A.
SceneReference* Project::getSceneReference()
{
    ChoiceHandler_t choice;
    getInitialStateValue(QStringLiteral("SceneReference"), &choice);
    const QString name = choice.toString();
    const bool isDefault = name == defaultReferenceName;
    const ProjectEntityHelper helper(this);

    // The first entity of a kind whose full names the helper lists, or the named one.
    auto byKindFlag = [&](int flag, const char* noneText) -> CommonProjectPart* {
        // The flag limits the look-up to one kind, so an entity of another kind with the same name
        // is not meant by it. A null result is not an error yet; the final cast handles it.
        if (!isDefault)
            return helper.getNamedObjectByFullName(name, flag);
        const QStringList names = helper.getProjectFullNameList(flag);
        // Checked before first(), which must not be called on an empty list. The message is the
        // one supplied for the kind asked for.
        if (names.isEmpty())
            throw MyException(tr(noneText));
        return helper.getNamedObjectByFullName(names.first(), flag);
    };

    CommonProjectPart* found = nullptr;
    switch (choice.getType()) {
    case BodyReference:
        if (!isDefault) {
            found = helper.getNamedObjectByFullName(name, CommonNamedObject::eBody);
        } else {
            // By default the first body of the project is taken, and the sun steps in when the
            // project has no body. With neither, found stays null and the end of the method
            // throws.
            const QList<CommonBody*> bodies = getBodyList();
            if (!bodies.isEmpty())
                found = bodies.first();
            else if (getSky())
                found = getSky()->getSun();
        }
        break;
    case SatelliteReference: {
        CommonSatellite* satellite = nullptr;
        if (!isDefault) {
            satellite =
                dynamic_cast<CommonSatellite*>(helper.getNamedObjectByFullName(name, CommonNamedObject::eSatellite));
        } else {
            const QList<CommonSatellite*> satellites = getSatelliteList();
            // A missing satellite gets a message of its own here, which is clearer than the
            // general one below that would just quote the name "Default".
            if (satellites.isEmpty())
                throw MyException(tr("At least one satellite should be defined in the project."));
            satellite = satellites.first();
        }
        // The map follows the satellite's main component, not the satellite.
        if (satellite)
            found = satellite->getMainComponent();
        break;
    }
    case SensorReference:
        // QT_TR_NOOP marks the text for the translation tools, since tr() in the lambda sees just
        // a variable. The translation itself happens when the text is thrown.
        found = byKindFlag(CommonNamedObject::eSensorSatellite,
                           QT_TR_NOOP("At least one sensor should be defined in the project."));
        break;
    case StationReference:
        found = byKindFlag(CommonNamedObject::eGroundStation,
                           QT_TR_NOOP("At least one station should be defined in the project."));
        break;
    default:
        throw MyException(tr("Wrong type for properties %1.").arg(QStringLiteral("SceneReference")));
    }

    // The common end of all the branches: an unknown name, a satellite without main component and
    // an entity that cannot serve as a reference all become null here and raise the same error.
    auto* reference = dynamic_cast<SceneReference*>(found);
    if (!reference)
        throw MyException(tr("%1 should be defined in the project to be used as a scene reference").arg(name));
    return reference;
}

// No present state is read here: each satellite is passed on with the part name "toggle", and
// partVisibility_ decides what that changes.
void Project::slotToggleSatellitesVisible()
{
    for (CommonSatellite* description : getSatelliteList()) {
        if (auto* satellite = dynamic_cast<Satellite*>(description))
            partVisibility_.setSatellitePart(satellite, QStringLiteral("toggle"), true);
    }
}

// Goes through the bodies because stations are listed per body; setStationsPart() then handles the
// stations of one body.
void Project::slotToggleStationsVisible()
{
    for (CommonBody* body : getBodyList())
        setStationsPart(body, QStringLiteral("toggle"), true);
}

// Works on whatever has an entry in trackHelpers_, so before init() has filled it, and for
// entities without a track, the call has no effect.
void Project::slotEnableTrack(QString objectName, bool enabled)
{
    const ProjectEntityHelper helper(this);
    CommonNamedObject* object = helper.getNamedObjectByFullName(objectName, bodyOrSatelliteMask);
    auto* trackable = dynamic_cast<Trackable*>(object);
    // value() with a null default leaves the map unchanged, whereas operator[] would add an empty
    // entry for each unknown trackable.
    TrackHelper* trackHelper = trackable ? trackHelpers_.value(trackable, nullptr) : nullptr;
    if (!trackHelper)
        return;
    // A satellite's track is one of its parts, switched with the rest of it.
    if (auto* satellite = dynamic_cast<Satellite*>(object)) {
        partVisibility_.setSatellitePart(satellite, QStringLiteral("track"), enabled);
        return;
    }
    trackHelper->setVisible(enabled);
}

// Changes the stretch of track shown for a body or satellite that has a helper; others are
// ignored.
void Project::slotSetTrackWindow(QString objectName, MyDuration beginDuration, MyDuration endDuration)
{
    const ProjectEntityHelper helper(this);
    auto* trackable = dynamic_cast<Trackable*>(helper.getNamedObjectByFullName(objectName, bodyOrSatelliteMask));
    TrackHelper* trackHelper = trackable ? trackHelpers_.value(trackable, nullptr) : nullptr;
    if (!trackHelper)
        return;
    trackHelper->setTrackWindow(beginDuration, endDuration);
    // The entity receives just the begin duration, while the helper receives both ends of the
    // window. Keep the two calls together so that they agree on where the track starts.
    trackable->setStreamWindow(beginDuration);
}

void Project::slotEnableStationLinksForSatellite(QString objectName, bool enabled)
{
    if (Satellite* satellite = satelliteNamed(objectName))
        partVisibility_.setSatellitePart(satellite, QStringLiteral("stationlinks"), enabled);
}

// The mask accepts bodies with and without geometry, so the grid can be switched on either kind.
void Project::slotEnablePlanetographicGrid(QString objectName, bool enabled)
{
    const ProjectEntityHelper helper(this);
    if (auto* body = dynamic_cast<Body*>(helper.getNamedObjectByFullName(objectName, bodyMask)))
        body->setPlanetographicGridVisible(enabled);
}

// Shared by the contour and trace slots. It sends the request to the satellite or station branch
// of partVisibility_ according to the sensor's declared type; other types and unknown names are
// ignored.
void Project::setSensorPart(const QString& sensorName, const QString& part, bool enabled)
{
    const ProjectEntityHelper helper(this);
    CommonSensor* sensor = helper.getAnySensorByFullName(sensorName);
    if (!sensor)
        return;
    if (sensor->getType() == CommonNamedObject::eSensorSatellite) {
        if (auto* own = dynamic_cast<SensorSatellite*>(sensor))
            partVisibility_.setSatelliteSensorPart(own, part, enabled);
    } else if (sensor->getType() == CommonNamedObject::eSensorStation) {
        if (auto* own = dynamic_cast<SensorStation*>(sensor))
            partVisibility_.setStationSensorPart(own, part, enabled);
    }
}

void Project::slotEnableAimContour(QString objectName, bool enabled)
{
    setSensorPart(objectName, QStringLiteral("contour"), enabled);
}

// The trace of a sensor is the part called "surface"; the contour is switched separately by
// slotEnableAimContour().
void Project::slotEnableSensorTrace(QString objectName, bool enabled)
{
    setSensorPart(objectName, QStringLiteral("surface"), enabled);
}

// The command gives the full name, but the signal carries the short one, which the scene's slot
// connected in init() receives. An unknown layer sends no signal.
void Project::slotChangeLayerVisibility(QString layerFullName, bool visible)
{
    const ProjectEntityHelper helper(this);
    if (const Structure::Layers::Layer* layer = helper.getLayerByFullName(layerFullName))
        emit sigChangeLayerVisibility(layer->getShortName(), visible);
}

void Project::slotChangeLayerOpacity(QString layerFullName, double opacity)
{
    const ProjectEntityHelper helper(this);
    if (const Structure::Layers::Layer* layer = helper.getLayerByFullName(layerFullName))
        emit sigChangeLayerOpacity(layer->getShortName(), opacity);
}

// The three axes slots act on the satellite directly and do not pass through partVisibility_,
// unlike its track, circles and links.
void Project::slotEnableSatelliteFrameAxes(QString objectName, bool enabled)
{
    if (Satellite* satellite = satelliteNamed(objectName))
        satellite->setSatelliteAxesVisible(enabled);
}

void Project::slotEnableInertialFrameAxes(QString objectName, bool enabled)
{
    if (Satellite* satellite = satelliteNamed(objectName))
        satellite->setInertialAxesVisible(enabled);
}

void Project::slotEnableQSWFrameAxes(QString objectName, bool enabled)
{
    if (Satellite* satellite = satelliteNamed(objectName))
        satellite->setQSWAxesVisible(enabled);
}

// Switches one station with all its parts and leaves the body's switch for stations alone;
// slotEnableAllStation() is the body-wide form.
void Project::slotEnableStation(QString objectName, bool enabled)
{
    if (GroundStation* station = stationNamed(objectName))
        partVisibility_.setStationPart(station, QStringLiteral("all"), enabled);
}

void Project::slotEnableStationText(QString objectName, bool enabled)
{
    if (GroundStation* station = stationNamed(objectName))
        partVisibility_.setStationPart(station, QStringLiteral("text"), enabled);
}

namespace {

/*
 * A body-wide switch: stored in the body first, so that an entity switched on later still
 * respects it, then shown by each of the body's \a descriptions of the program's class Entity.
 */
template <typename Entity, typename Descriptions, typename Show>
void switchAllOfBody(bool& bodySwitch, bool enabled, const Descriptions& descriptions, Show show)
{
    bodySwitch = enabled;
    for (auto* description : descriptions) {
        if (auto* entity = dynamic_cast<Entity*>(description))
            show(entity);
    }
}

// A station's main sensor first, then its further sensors, as the program's class.
QList<Sensor*> stationSensors(const CommonGroundStation* station)
{
    // The main sensor is fetched separately and may be missing, in which case the list starts with
    // the further sensors. Descriptions that are not the program's Sensor are dropped at the end,
    // so the result holds no null.
    QList<CommonSensorStation*> descriptions;
    if (CommonSensorStation* main = station->getMainSensor())
        descriptions.append(main);
    descriptions.append(station->getSensors());
    QList<Sensor*> sensors;
    for (CommonSensorStation* description : qAsConst(descriptions)) {
        if (auto* sensor = dynamic_cast<Sensor*>(description))
            sensors.append(sensor);
    }
    return sensors;
}

// One switch of a point-of-interest set, with its body's switch for it; nothing for null.
void showPOIPart(POI* poi, int kind, bool Body::SurfaceSwitches::*bodySwitch, bool enabled)
{
    // The pointer to member lets one function serve both switches. With labels switched off for
    // the body, enabling one label calls setVisibility(1, true, false): the set's own wish and the
    // body's switch travel side by side.
    if (Body* body = poi ? dynamic_cast<Body*>(poi->getBody()) : nullptr)
        poi->setVisibility(kind, enabled, body->switches().*bodySwitch);
}

// One element of a region, with its body's switch for it; nothing for null.
void showRegionElement(ROI* roi, int kind, bool Body::SurfaceSwitches::*bodySwitch, bool enabled)
{
    // A region finds its body as its parent part, where a point of interest asks getBody(). A
    // region under anything but a Body is left unchanged.
    if (Body* body = roi ? dynamic_cast<Body*>(roi->getParentPart()) : nullptr)
        roi->setElementVisible(kind, enabled, body->switches().*bodySwitch);
}

} // namespace

// In the body-wide calls the second argument is fixed at true and the new switch goes third. The
// single-entity calls are the other way round: the entity's flag second and the stored body switch
// third. Swapping them would mix the two levels.
void Project::slotEnableAllStation(QString bodyName, bool enabled)
{
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<GroundStation>(body->switches().stations, enabled, body->getGroundStations(),
                                       [enabled](GroundStation* station) { station->setVisibility(2, true, enabled); });
}

// Labels have their own body switch and their own kind, 3 where the stations use 2, so hiding the
// labels leaves the stations' switch unchanged.
void Project::slotEnableAllStationText(QString bodyName, bool enabled)
{
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<GroundStation>(body->switches().stationLabels, enabled, body->getGroundStations(),
                                       [enabled](GroundStation* station) { station->setVisibility(3, true, enabled); });
}

// The common class is named as Entity because stationSensors() needs nothing more than the
// description, so stations of any class are reached.
void Project::slotEnableAllSensorStationContour(QString bodyName, bool enabled)
{
    // Each sensor shows its own flag again, now with the new body switch.
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<CommonGroundStation>(body->switches().stationSensorContours, enabled, body->getGroundStations(),
                                             [](CommonGroundStation* station) {
                                                 // Reading a flag and setting it again looks idle but
                                                 // makes the sensor apply the changed switch. A
                                                 // sensor whose own contour is off stays off when the
                                                 // body switch comes on.
                                                 for (Sensor* sensor : stationSensors(station))
                                                     sensor->setContourVisible(sensor->isContourVisible());
                                             });
}

// Follows the same pattern as the contours with a separate switch, so surfaces and contours can be
// hidden independently for a whole body.
void Project::slotEnableAllSensorStationSurface(QString bodyName, bool enabled)
{
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<CommonGroundStation>(body->switches().stationSensorSurfaces, enabled, body->getGroundStations(),
                                             [](CommonGroundStation* station) {
                                                 for (Sensor* sensor : stationSensors(station))
                                                     sensor->setSurfaceVisible(sensor->isSurfaceVisible());
                                             });
}

// Applies one named part to the stations of a body. The body is used without a test, so callers
// must pass a non-null one, as the slots do after their look-up.
void Project::setStationsPart(const CommonBody* body, const QString& part, bool enabled)
{
    for (CommonGroundStation* description : body->getGroundStations()) {
        if (auto* station = dynamic_cast<GroundStation*>(description))
            partVisibility_.setStationPart(station, part, enabled);
    }
}

// Unlike the station and label switches, nothing is stored in the body here: the request goes to
// partVisibility_ station by station. The common description of the body is therefore enough.
void Project::slotEnableAllStationSatelliteLinks(QString bodyName, bool enabled)
{
    const ProjectEntityHelper helper(this);
    if (CommonBody* body = helper.getBodyByFullName(bodyName))
        setStationsPart(body, QStringLiteral("stationlinks"), enabled);
}

void Project::slotEnableAllStationSatelliteLinksTexts(QString bodyName, bool enabled)
{
    const ProjectEntityHelper helper(this);
    if (CommonBody* body = helper.getBodyByFullName(bodyName))
        setStationsPart(body, QStringLiteral("stationlinkstexts"), enabled);
}

// May return null; showPOIPart() accepts that, and slotChangePOIIconColor() tests for it.
POI* Project::poiNamed(const QString& fullName)
{
    const ProjectEntityHelper helper(this);
    return dynamic_cast<POI*>(helper.getPOIByFullName(fullName));
}

// Kinds 0 and 1 address the icons and labels of one set together with the stored body switch; the
// body-wide slots below use 2 and 3 for the same pair.
void Project::slotEnablePOI(QString objectName, bool enabled)
{
    showPOIPart(poiNamed(objectName), 0, &Body::SurfaceSwitches::pois, enabled);
}

void Project::slotEnablePOIText(QString objectName, bool enabled)
{
    showPOIPart(poiNamed(objectName), 1, &Body::SurfaceSwitches::poiLabels, enabled);
}

// Stores the switch in the body before telling the sets, so a later slotEnablePOI() for one of
// them passes on the new value.
void Project::slotEnableAllPOI(QString bodyName, bool enabled)
{
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<POI>(body->switches().pois, enabled, body->getPOIs(),
                             [enabled](POI* poi) { poi->setVisibility(2, true, enabled); });
}

void Project::slotEnableAllPOIText(QString bodyName, bool enabled)
{
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<POI>(body->switches().poiLabels, enabled, body->getPOIs(),
                             [enabled](POI* poi) { poi->setVisibility(3, true, enabled); });
}

void Project::slotChangePOIIconColor(QString objectName, QColor color)
{
    if (POI* poi = poiNamed(objectName))
        poi->setIconColor(color);
}

// The region element and the body switch must match: Region goes with regions, Label with
// regionLabels, and likewise for contours and fills. A mixed pair would let one switch hide the
// wrong element.
void Project::slotEnableROI(QString objectName, bool enabled)
{
    showRegionElement(regionNamed(objectName), ROI::Region, &Body::SurfaceSwitches::regions, enabled);
}

void Project::slotEnableROIText(QString objectName, bool enabled)
{
    showRegionElement(regionNamed(objectName), ROI::Label, &Body::SurfaceSwitches::regionLabels, enabled);
}

// Uses AllRegions, the body-wide counterpart of Region. The region's own flag is passed as true
// and the switch as the last argument.
void Project::slotEnableAllROI(QString bodyName, bool enabled)
{
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<ROI>(body->switches().regions, enabled, body->getROIs(),
                             [enabled](ROI* roi) { roi->setElementVisible(ROI::AllRegions, true, enabled); });
}

void Project::slotEnableAllROIText(QString bodyName, bool enabled)
{
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<ROI>(body->switches().regionLabels, enabled, body->getROIs(),
                             [enabled](ROI* roi) { roi->setElementVisible(ROI::AllLabels, true, enabled); });
}

void Project::slotEnableROIContour(QString objectName, bool enabled)
{
    showRegionElement(regionNamed(objectName), ROI::Contour, &Body::SurfaceSwitches::regionContours, enabled);
}

void Project::slotEnableROIFill(QString objectName, bool enabled)
{
    showRegionElement(regionNamed(objectName), ROI::Fill, &Body::SurfaceSwitches::regionFills, enabled);
}

// Contours and fills each have a switch in the body, apart from the one for whole regions, so the
// outlines of a body can be hidden while its fills keep their setting.
void Project::slotEnableAllROIContour(QString bodyName, bool enabled)
{
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<ROI>(body->switches().regionContours, enabled, body->getROIs(),
                             [enabled](ROI* roi) { roi->setElementVisible(ROI::AllContours, true, enabled); });
}

void Project::slotEnableAllROIFill(QString bodyName, bool enabled)
{
    if (Body* body = bodyNamed(bodyName))
        switchAllOfBody<ROI>(body->switches().regionFills, enabled, body->getROIs(),
                             [enabled](ROI* roi) { roi->setElementVisible(ROI::AllFills, true, enabled); });
}

void Project::slotChangeROIFillOpacity(QString objectName, int opacity)
{
    if (ROI* roi = regionNamed(objectName))
        roi->setFillOpacity(opacity);
}

void Project::slotChangeROIContourColor(QString objectName, QColor color)
{
    if (ROI* roi = regionNamed(objectName))
        roi->setContourColor(color);
}

void Project::slotChangeROIContourWidth(QString objectName, float width)
{
    if (ROI* roi = regionNamed(objectName))
        roi->setContourWidth(width);
}

// The part name "all" stands for the satellite as a whole, handled by partVisibility_ in the same
// way as its single parts.
void Project::slotHierarchyVisibility(QString objectName, bool isVisible)
{
    if (Satellite* satellite = satelliteNamed(objectName))
        partVisibility_.setSatellitePart(satellite, QStringLiteral("all"), isVisible);
}

// The satellite test comes first and returns, so a satellite never reaches the general container
// branch, which would bypass partVisibility_. That branch serves the bodies.
void Project::slotEnableVisibilityCircle(QString objectName, bool enabled)
{
    const ProjectEntityHelper helper(this);
    CommonNamedObject* object = helper.getNamedObjectByFullName(objectName, bodyOrSatelliteMask);
    if (auto* satellite = dynamic_cast<Satellite*>(object)) {
        partVisibility_.setSatellitePart(satellite, QStringLiteral("circle"), enabled);
        return;
    }
    if (auto* container = dynamic_cast<VisibilityCircleContainer*>(object))
        container->setCirclesVisible(enabled);
}

void Project::slotEnableEclipseCircle(QString objectName, bool enabled)
{
    if (Satellite* satellite = satelliteNamed(objectName))
        partVisibility_.setSatellitePart(satellite, QStringLiteral("eclipseCircle"), enabled);
}

// One command for three kinds of entity, each with its own way of showing a point on the map.
// Names that match none of them are ignored.
void Project::slotEnableSubEntityPoint(QString objectName, bool enabled)
{
    const ProjectEntityHelper helper(this);
    CommonNamedObject* object = helper.getNamedObjectByFullName(objectName, bodySatelliteOrStationMask);
    // A body shows or hides its icon (the reference body keeps it as it is); a satellite's
    // sub-point is one of its parts.
    if (auto* body = dynamic_cast<Body*>(object)) {
        body->setIconVisible(enabled);
    } else if (auto* satellite = dynamic_cast<Satellite*>(object)) {
        partVisibility_.setSatellitePart(satellite, QStringLiteral("subPoint"), enabled);
    } else if (auto* station = dynamic_cast<GroundStation*>(object)) {
        // The station's icon directly, past its parts' switches.
        const auto* owner = dynamic_cast<const Body*>(station->getBody());
        // A station whose body is not the program's Body counts as having its station switch off,
        // since the combined test then gives false.
        station->setVisibility(0, enabled, owner && owner->switches().stations);
        // The icon was just set without partVisibility_ knowing, so a record it may hold of this
        // icon as hidden is dropped; otherwise the two could disagree.
        partVisibility_.forgetHiddenPart(station->getFullName(), QStringLiteral("icon"));
    }
}

// Sets which event types are shown for one satellite. The list replaces the former choice and does
// not add to it, so an empty list leaves them all hidden.
void Project::slotSetEventsVisible(QString objectName, QStringList eventList)
{
    const ProjectEntityHelper helper(this);
    CommonSatellite* description = helper.getSatelliteByFullName(objectName);
    auto* satellite = dynamic_cast<Satellite*>(description);
    // Only a satellite with a track shows events.
    if (!satellite || !satellite->isTrackable())
        return;
    // The index selects the satellite's column in the visibility table of each event type. A
    // negative one means that there is no column to write, and the method stops before touching
    // the table.
    const int index = getSatelliteIndex(description);
    CommonEventTypeManager* types = getEventTypeManager();
    if (index < 0 || !types)
        return;
    // The satellite's column is reset, then the listed types are marked.
    types->getRootType()->initAppVisibilities(CommonEventType::eHidden, index);
    // Must follow the reset: in the opposite order the reset would wipe out the types just marked.
    // The refresh afterwards makes the satellite show the new choice.
    types->setVisibleTypes(index, 0, eventList);
    if (auto* events = dynamic_cast<EventManager*>(satellite->getEventManager()))
        events->refreshShownEvents();
}

// Does nothing when the project has no sky or its catalogue is of another class.
// getStoreCommands() reads the tracked stars back from the same catalogue.
void Project::slotSetStarTrackList(QStringList starList)
{
    CommonSky* sky = getSky();
    if (auto* catalogue = sky ? dynamic_cast<StarCatalog*>(sky->getStarCatalog()) : nullptr)
        catalogue->setStarTrackList(starList);
}

// Brings the count within its limits, keeps it and has each satellite and station sensor recompute
// its sections. A count out of range is corrected with a warning, not refused.
void Project::slotSetSensorGeometrySectionCount(uint sectionCount)
{
    unsigned count = sectionCount;
    if (count < minimumSensorSectionCount) {
        qWarning().noquote() << tr("Geometry section count set to minimum %1").arg(minimumSensorSectionCount);
        count = minimumSensorSectionCount;
    } else if (count > maximumSensorSectionCount) {
        // One broker line must not make every sensor allocate and cast billions of directions.
        qWarning().noquote() << tr("Geometry section count set to maximum %1").arg(maximumSensorSectionCount);
        count = maximumSensorSectionCount;
    }
    // The comparison uses the corrected count, so asking again for something beyond the maximum
    // does not recompute the sensors when they already stand at it.
    if (count == sensorSectionCount)
        return;
    // Stored before the loop, so the new count stands even when some sensors cannot follow it.
    sensorSectionCount = count;
    const ProjectEntityHelper helper(this);
    const QList<CommonNamedObject*> sensors =
        helper.getProjectNamedObjectsList(CommonNamedObject::eSensorSatellite | CommonNamedObject::eSensorStation);
    for (CommonNamedObject* object : sensors) {
        auto* sensor = dynamic_cast<Sensor*>(object);
        if (!sensor)
            continue;
        // A sensor whose aperture has no section computer keeps its directions; thrown out of a
        // broker line's slot, the failure would unwind through the parser and leave the
        // sensors after it on the old count.
        try {
            // The try block lies inside the loop, so one failing sensor costs a warning and the
            // others still get the new count.
            sensor->recomputeSections(count);
        } catch (const MyException& exception) {
            qWarning().noquote() << QStringLiteral("%1: %2").arg(object->getFullName(), exception.getText());
        }
    }
}

// The value is held for the whole program, not per sensor. Values are cut to whole percents, so
// 49.9 is stored as 49 and 120 as 100.
void Project::slotSetSensorCoverageSignificantThreshold(double significantThreshold)
{
    Orbiscan::sensorCoverageSignificantThreshold = clampedPercent(significantThreshold);
}

void Project::slotSetSensorCoverageMergingThreshold(double mergingThreshold)
{
    Orbiscan::sensorCoverageMergingThreshold = clampedPercent(mergingThreshold);
}

// Affects sensors on satellites alone; station sensors are not in the list asked for.
void Project::slotSetSensorCoverageNadirOptimization(bool enabled)
{
    // The optimisation is only ever switched on: the traces keep their mode on false.
    if (!enabled)
        return;
    const ProjectEntityHelper helper(this);
    for (CommonNamedObject* object : helper.getProjectNamedObjectsList(CommonNamedObject::eSensorSatellite)) {
        if (auto* sensor = dynamic_cast<SensorSatellite*>(object))
            sensor->setTraceMode(1);
    }
}

// Called on the class and not on a track object, so the resolution is shared and no name is
// needed.
void Project::slotSetTrackSamplingResolution(int trackSamplingResolution)
{
    Track::setSamplingResolution(trackSamplingResolution);
}

// Lists each station-satellite link once by looking under station keys only. A station linked to
// two satellites accounts for four map entries, of which the two under the station's own key are
// returned.
QList<Link*> Project::stationLinks() const
{
    QList<Link*> links;
    // The helper takes a non-const project; the cast is there for its constructor, and this method
    // just reads through it.
    const ProjectEntityHelper helper(const_cast<Project*>(this));
    for (CommonNamedObject* station : helper.getProjectNamedObjectsList(CommonNamedObject::eGroundStation)) {
        // constFind() lands on the first entry of the key and entries with the same key follow
        // each other, so the walk stops at the first different key. A station without links gives
        // no step.
        for (auto it = stationSatelliteLinks_.constFind(station);
             it != stationSatelliteLinks_.constEnd() && it.key() == station; ++it)
            links.append(it->second);
    }
    return links;
}

void Project::slotChangeStationSatelliteLinksTextFont(QFont font)
{
    for (Link* link : stationLinks())
        link->setTextFont(font);
}

// Reaches the links made by createStationSatelliteLinks(); the format that initLinkVisualizers()
// gives to the project's own links is set apart from this.
void Project::slotChangeStationSatelliteLinksTextFormat(QString format)
{
    for (Link* link : stationLinks())
        link->setTextFormat(format);
}

// Creates a region on a body from "lat,lon" texts while the scene is running. Bad coordinates are
// dropped one by one, and the region is made as long as one point is left.
void Project::slotCreateROI(QString name, QString bodyName, QStringList coordinates, Graphics::Scene* scene,
                            Carto::Updater* updater)
{
    QVector<QPointF> points;
    points.reserve(coordinates.size());
    for (const QString& coordinate : qAsConst(coordinates)) {
        // Caught inside the loop, so a bad coordinate costs that point and a warning, and the rest
        // of the list is still read.
        try {
            if (coordinate.isEmpty())
                throw MyException(QObject::tr("Invalid coordinate (empty string)"));
            const QStringList parts = coordinate.split(QLatin1Char(','));
            bool latitudeOk = false;
            bool longitudeOk = false;
            // value(0) gives an empty text where at(0) would need an existing element. A missing
            // longitude leaves longitudeOk false, so "48.5" is rejected while "48.5,2.25" is
            // accepted.
            const double latitude = parts.value(0).toDouble(&latitudeOk);
            const double longitude = parts.size() > 1 ? parts.at(1).toDouble(&longitudeOk) : 0.0;
            // "nan" and "inf" convert, yet are no place.
            if (!latitudeOk || !longitudeOk || !std::isfinite(latitude) || !std::isfinite(longitude))
                throw MyException(
                    QObject::tr("Invalid coordinate: \"%1\". Should be formatted as \"lat,lon\".").arg(coordinate));
            // The latitude goes into x and the longitude into y, the order of the text and not the
            // usual one of a map. initFromPoints() receives the points in this order.
            points.append(QPointF(latitude, longitude));
        } catch (const MyException&) {
            qWarning().noquote()
                << QObject::tr("Ignoring invalid coordinate (\"%1\") in ROI \"%2\")").arg(coordinate, name);
        }
    }
    if (points.isEmpty()) {
        qWarning().noquote() << QObject::tr("Could not create ROI \"%1\" (no valid coordinates where found)").arg(name);
        return;
    }
    // Thrown out of a broker line's slot, these would unwind through the parser and drop the
    // lines read with this one: they are reported as warnings instead.
    try {
        CommonROI* created = getFactory() ? getFactory()->newClosedROI(this) : nullptr;
        auto* roi = dynamic_cast<ROI*>(created);
        if (!roi) {
            // The object may exist but be of another class; it belongs to no body yet, so it is
            // freed before the error is raised.
            delete created;
            throw MyException(QObject::tr("Could not create ROI \"%1\"").arg(name));
        }
        roi->setName(name);
        const ProjectEntityHelper helper(this);
        auto* body = dynamic_cast<Body*>(helper.getBodyByFullName(bodyName));
        if (!body) {
            // The region has not been added to a body, so it has to be deleted here or nothing
            // would.
            delete roi;
            throw MyException(QObject::tr("No body \"%1\" for ROI \"%2\"").arg(bodyName, name));
        }
        body->addROI(roi, -1);
        // Ties the region to the body's frame, so that it moves with the body. It has to precede
        // initFromPoints(), which builds the region into the scene.
        roi->setParentTransform(body->getInnermostTranslation());
        const Body::SurfaceSwitches& switches = body->switches();
        // A new region starts with its own four flags on and takes the body's switches as they
        // stand. If regions were switched off for the body earlier, this call is (Region, true,
        // false), and the region obeys that switch from the start.
        roi->setElementVisible(ROI::Region, true, switches.regions);
        roi->setElementVisible(ROI::Label, true, switches.regionLabels);
        roi->setElementVisible(ROI::Contour, true, switches.regionContours);
        roi->setElementVisible(ROI::Fill, true, switches.regionFills);
        roi->initFromPoints(scene, updater, points);
    } catch (const MyException& exception) {
        qWarning().noquote() << exception.getText();
    }
}

// The look-up covers sensors of satellites and stations alike, so one command serves both. The
// masks' texts have their own slot and flag.
void Project::slotEnableAllMask(QString sensorName, bool enabled)
{
    const ProjectEntityHelper helper(this);
    if (auto* sensor = dynamic_cast<Sensor*>(helper.getAnySensorByFullName(sensorName)))
        sensor->setMasksVisible(enabled);
}

void Project::slotEnableAllMaskText(QString sensorName, bool enabled)
{
    const ProjectEntityHelper helper(this);
    if (auto* sensor = dynamic_cast<Sensor*>(helper.getAnySensorByFullName(sensorName)))
        sensor->setMaskTextsVisible(enabled);
}

// Common end of the mask slots. The kind is 0 for the mask and 1 for its text; surfaces add 2 for
// the outline and 3 for the fill. A null description is accepted, because the cast then gives null
// too.
void Project::setMaskVisibility(CommonMaskObject* description, int kind, bool enabled)
{
    if (auto* mask = dynamic_cast<MaskBase*>(description))
        mask->setVisibility(kind, enabled);
}

void Project::slotEnableMaskPoint(QString name, bool enabled)
{
    const ProjectEntityHelper helper(this);
    setMaskVisibility(helper.getMaskPointByFullName(name), 0, enabled);
}

void Project::slotEnableMaskPointText(QString name, bool enabled)
{
    const ProjectEntityHelper helper(this);
    setMaskVisibility(helper.getMaskPointByFullName(name), 1, enabled);
}

void Project::slotEnableMaskLine(QString name, bool enabled)
{
    const ProjectEntityHelper helper(this);
    setMaskVisibility(helper.getMaskLineByFullName(name), 0, enabled);
}

void Project::slotEnableMaskLineText(QString name, bool enabled)
{
    const ProjectEntityHelper helper(this);
    setMaskVisibility(helper.getMaskLineByFullName(name), 1, enabled);
}

void Project::slotEnableMaskSurface(QString name, bool enabled)
{
    const ProjectEntityHelper helper(this);
    setMaskVisibility(helper.getMaskSurfaceByFullName(name), 0, enabled);
}

void Project::slotEnableMaskSurfaceText(QString name, bool enabled)
{
    const ProjectEntityHelper helper(this);
    setMaskVisibility(helper.getMaskSurfaceByFullName(name), 1, enabled);
}

// Kinds 2 and 3 are used for surfaces alone; the point and line slots stop at 1.
void Project::slotEnableMaskSurfaceOutline(QString name, bool enabled)
{
    const ProjectEntityHelper helper(this);
    setMaskVisibility(helper.getMaskSurfaceByFullName(name), 2, enabled);
}

void Project::slotEnableMaskSurfaceFill(QString name, bool enabled)
{
    const ProjectEntityHelper helper(this);
    setMaskVisibility(helper.getMaskSurfaceByFullName(name), 3, enabled);
}

void Project::slotChangeClusterSymbol(QString name, QString filename)
{
    // The symbol of a cluster is chosen in the project file; the command only names it.
    Q_UNUSED(filename)
    const ProjectEntityHelper helper(this);
    helper.getClusterByFullName(name);
}

// The rule is passed on as text without being checked here, so its meaning and its valid forms are
// the cluster's matter.
void Project::slotChangeClusterVisibility(QString name, QString visibilityRule)
{
    const ProjectEntityHelper helper(this);
    if (auto* cluster = dynamic_cast<Cluster*>(helper.getClusterByFullName(name)))
        cluster->setVisibilityRule(visibilityRule);
}

// The look-up accepts any visualizer, but just links can be switched this way; another kind is
// left as it is.
void Project::slotChangeVisualizerVisibility(QString name, bool enabled)
{
    const ProjectEntityHelper helper(this);
    if (auto* link = dynamic_cast<Link*>(helper.getVisualizerByFullName(name)))
        link->setEnabled(enabled);
}

void Project::slotOnSimulationTimeModeChanged(bool isSimulationRealTime)
{
    // Choosing a time by dragging along a track only makes sense while the broker's time is
    // not the wall clock.
    const QList<TrackHelper*> helpers = trackHelpers_.values();
    // The flag is inverted: real time (true) turns dragging off, simulated time turns it on.
    // Helpers registered after this call are not reached until the mode changes again.
    for (TrackHelper* trackHelper : helpers)
        trackHelper->setDraggable(!isSimulationRealTime);
}

} // namespace Carto
} // namespace Orbiscan
