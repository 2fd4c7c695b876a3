/*
 * Ties the loaded project, the updater, the time loop and the map view together, and turns broker
 * traffic into scene changes. The constructor loads the project and makes the connections,
 * setWorldView() then builds the projection and the scene, and start() opens the broker link, in
 * that order because the tick and projection slots use the scene. Ticks go from the time loop
 * through slotTick() to the updater and on to the view's frame, while most display commands go
 * straight from the time loop to the project. The slots share currentTime_, the time at which the
 * scene is recomputed when only the projection changes, and the view's frame-pending flag, which
 * keeps ticks and drags from piling up behind a paint.
 */
#include "App/Orbiscan.h"

#include "App/BrokerProtocol.h"
#include "App/WorldView.h"
#include "Carto/Events/GlobalEventManager.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/Projection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/IconItem.h"
#include "Graphics/WorldScene.h"

#include <CommonXmlReader.h>
#include <MyException.h>
#include <StateHelper.h>

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QPointer>
#include <QVariant>

#include <algorithm>

namespace Orbiscan {
namespace App {

namespace {

// Numbers in the status texts: fixed notation, left-aligned in nine characters, never cut.
constexpr int numberFieldWidth = -9;

// The negative width makes arg() pad on the right: 12.5 at precision 2 gives "12.50" and four
// spaces, while -123.456789 at precision 6 keeps its eleven characters.
QString number(double value, int precision)
{
    return QStringLiteral("%1").arg(value, numberFieldWidth, 'f', precision);
}

// The tile-cache root: beside the program's directory, or the application's directory under
// the temporary directory the command line gave.
QDir tileCacheRoot(const QDir& temporaryDirectory)
{
    // A directory equal to the one QDir makes from a null path counts as no directory given.
    if (temporaryDirectory == QDir(QString())) {
        // The parent of the executable's directory is taken: a program in /opt/demo/bin gets
        // /opt/demo.
        QDir root(QCoreApplication::applicationDirPath());
        root.cdUp();
        return root;
    }
    return QDir(temporaryDirectory.filePath(QCoreApplication::applicationName()));
}

// The scene's items, topmost first. The scene's own sorted list cannot serve: without an item
// index it comes in insertion order, whatever order is asked for.
void appendPaintingOrder(QList<QGraphicsItem*> siblings, QList<QGraphicsItem*>& out)
{
    // The sort must be stable: siblings of equal z value keep the order they came in, and that
    // order decides which of them is painted on top. The list is taken by value, so the caller's
    // list stays as it was.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const QGraphicsItem* a, const QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    for (QGraphicsItem* item : qAsConst(siblings)) {
        // Children come sorted by stacking order; those behind their parent are painted first.
        const QList<QGraphicsItem*> children = item->childItems();
        // Both lists keep the relative order of childItems(), which the stable sort of the
        // recursive call then preserves for equal z values.
        QList<QGraphicsItem*> behind;
        QList<QGraphicsItem*> above;
        for (QGraphicsItem* child : children) {
            if (child->flags().testFlag(QGraphicsItem::ItemStacksBehindParent))
                behind << child;
            else
                above << child;
        }
        // Whole subtrees are emitted, not single items: a parent P with child A behind it and
        // child B above it gives A, P, B. Whatever hangs below A therefore also comes before P.
        appendPaintingOrder(behind, out);
        out << item;
        appendPaintingOrder(above, out);
    }
}

// Builds the painting order from the bottom up and reverses it, so that the first match in the
// result is the item the user sees on top.
QList<QGraphicsItem*> itemsTopmostFirst(const QGraphicsScene* scene)
{
    QList<QGraphicsItem*> topLevel;
    const QList<QGraphicsItem*> all = scene->items(Qt::AscendingOrder);
    // Only items without a parent start the recursion. Children are reached through childItems(),
    // and adding them here too would list them twice.
    for (QGraphicsItem* item : all)
        if (!item->parentItem())
            topLevel << item;
    QList<QGraphicsItem*> order;
    order.reserve(all.size());
    appendPaintingOrder(topLevel, order);
    std::reverse(order.begin(), order.end());
    return order;
}

} // namespace

// Builds everything that needs no view. The updater and the protocol come before the project, and
// the connections come last, because connectTimeLoop() uses both project_ and updater_. On failure
// the exception reaches the caller after the clean-up below.
Orbiscan::Orbiscan(int applicationId, int serverPort, const QFileInfo& projectFile, const QDir& dataDirectory,
                   const QDir& temporaryDirectory, Carto::UpdatableMode mode)
    : QObject(nullptr)
    , mode_(mode)
{
    // Members made before a throw are undone here: the destructor does not run then.
    try {
        brokerProtocol_ = new BrokerProtocol(mode);
        updater_ = new Carto::Updater(mode);
        // Stays invalid until the project is loaded and gives its start time.
        currentTime_ = MyTime::_invalid__;

        factory_ = std::make_unique<Carto::Factory>();
        {
            CommonXmlReader reader;
            // The factory decides which classes the reader creates, so the result is a
            // Carto::Project only if the factory made one; the cast below checks it.
            CommonProject* loaded = reader.loadProject(projectFile.filePath(), factory_.get());
            project_ = dynamic_cast<Carto::Project*>(loaded);
            // Covers both a null result and a project of another type. In the second case the
            // object is still owned here and must be deleted through loaded, because project_ is
            // null and the catch block would not reach it.
            if (!project_) {
                delete loaded;
                throw MyException(tr("Cannot load project: %1").arg(projectFile.filePath()));
            }
        }
        currentTime_ = project_->getStartTime();
        project_->setDataDir(dataDirectory);
        project_->setApplicationId(applicationId);
        timeLoop_.setApplicationId(applicationId);
        ::Orbiscan::temporaryDirectory = tileCacheRoot(temporaryDirectory);
        // Port 0 means that none was asked for: the time loop then keeps the port it already has.
        if (serverPort != 0)
            timeLoop_.setServerPort(serverPort);
        timeLoop_.setSimulationTime(project_->getStartTime());
        timeLoop_.setBrokerProtocol(brokerProtocol_);
        connectTimeLoop();
    } catch (...) {
        // The time loop is a member and is destroyed only after this block, so it must let go of
        // the protocol before that is deleted. The deletes rely on pointers not yet assigned being
        // null.
        timeLoop_.setBrokerProtocol(nullptr);
        delete brokerProtocol_;
        delete project_;
        delete updater_;
        throw;
    }
}

// The order matters: pending screenshots first, since finishing them can queue answers, then the
// queued lines, and only then the objects that those steps may still use.
Orbiscan::~Orbiscan()
{
    // The screenshots under way are written, and the synchronisations that wait for them
    // answered, while the socket is open: the event loop that would send them has ended.
    screenshots_.finish();
    timeLoop_.flushLines();
    delete brokerProtocol_;
    brokerProtocol_ = nullptr;
    timeLoop_.setBrokerProtocol(nullptr);
    // The project goes before the updater, because init() gave it that updater to work with.
    delete project_;
    project_ = nullptr;
    delete updater_;
    updater_ = nullptr;
    // Then the time loop, as a member: it stops the clock thread and closes the socket. Ticks
    // it has posted meanwhile go with this object.
}

// Called once, from the constructor; a second call would double each connection and run each
// command twice. There are three kinds of route: to a slot of this class when the time, the scene
// or the view is involved, to a signal of this class for the window to handle, and directly to the
// project, its event manager or the updater.
void Orbiscan::connectTimeLoop()
{
    TimeLoop* loop = &timeLoop_;
    Carto::Project* project = project_;
    // A time the project asks for is not applied here: slotSetTime() sends it to the broker.
    connect(project, &Carto::Project::sigSetTime, this, &Orbiscan::slotSetTime);
    connect(loop, &TimeLoop::sigSynchroRequested, this, &Orbiscan::slotSynchroRequested);
    connect(loop, &TimeLoop::sigSendSaveStateCommandsRequired, this, &Orbiscan::slotSendStoreCommands);
    // Signal to signal: this object only re-emits, so a receiver can connect to the controller
    // without knowing the time loop.
    connect(loop, &TimeLoop::sigWindowMenusVisibilityChanged, this, &Orbiscan::sigWindowMenusVisibilityChanged);
    connect(loop, &TimeLoop::sigSetWindowGeometry, this, &Orbiscan::sigSetWindowGeometry);
    connect(loop, &TimeLoop::sigSetAlwaysOnTop, this, &Orbiscan::sigSetAlwaysOnTop);
    connect(loop, &TimeLoop::sigSetFrameless, this, &Orbiscan::sigSetFrameless);
    connect(loop, &TimeLoop::sigSetViewInfos, this, &Orbiscan::sigSetViewInfos);
    connect(loop, &TimeLoop::sigSetSelectedObject, this, &Orbiscan::sigSetSelectedObject);
    connect(loop, &TimeLoop::sigSendSaveWindowRequired, this, &Orbiscan::sigSendSaveWindowRequired);
    connect(loop, &TimeLoop::sigTakeScreenshot, this, &Orbiscan::sigTakeScreenshot);
    connect(loop, &TimeLoop::sigActivateWindow, this, &Orbiscan::sigActivateWindow);
    connect(loop, &TimeLoop::sigFlashText, this, &Orbiscan::sigFlashText);
    connect(loop, &TimeLoop::sigReverseTime, this, &Orbiscan::sigReverseTime);
    connect(loop, &TimeLoop::sigCreateROI, this, &Orbiscan::slotCreateROI);
    connect(loop, &TimeLoop::sigStatusBar, this, &Orbiscan::sigStatusBar);
    connect(project, &Carto::Project::sigStatusBar, this, &Orbiscan::sigStatusBar);
    // The event files and texts go to the project's global event manager (the factory makes the
    // program's own; a project made by another factory has none to receive them).
    if (auto* events = dynamic_cast<Carto::GlobalEventManager*>(project->getGlobalEventManager())) {
        connect(loop, &TimeLoop::sigEventLoadFile, events, &Carto::GlobalEventManager::slotEventLoadFile);
        connect(loop, &TimeLoop::sigEventReloadFile, events, &Carto::GlobalEventManager::slotEventReloadFile);
        connect(loop, &TimeLoop::sigEventUnloadFile, events, &Carto::GlobalEventManager::slotEventUnloadFile);
        connect(loop, &TimeLoop::sigEnableAllEventText, events, &Carto::GlobalEventManager::slotSetAllEventTextVisible);
    }
    connect(loop, &TimeLoop::sigNewProjectionCenter, this, &Orbiscan::slotOnNewProjectionCenterFromCommand);
    connect(loop, &TimeLoop::sigNewData, updater_, &Carto::Updater::slotNewStreamData);
    connect(loop, &TimeLoop::sigTick, this, &Orbiscan::slotTick);
    // These two end in signals of the project, which are thereby emitted on its behalf for whoever
    // listens to it.
    connect(loop, &TimeLoop::sigViewGridVisibilityChanged, project, &Carto::Project::sigChangeViewGridVisibility);
    connect(loop, &TimeLoop::sigViewGridColorChanged, project, &Carto::Project::sigChangeViewGridColor);
    // The project's slot is protected: only a connection by signature reaches it.
    connect(loop, SIGNAL(sigSimulationTimeModeChanged(bool)), project, SLOT(slotOnSimulationTimeModeChanged(bool)));
    // From here on commands reach the project without passing through this class, so nothing here
    // recomputes the projection or the time for them.
    connect(loop, &TimeLoop::sigEnableTrack, project, &Carto::Project::slotEnableTrack);
    connect(loop, &TimeLoop::sigSetTrackWindow, project, &Carto::Project::slotSetTrackWindow);
    connect(loop, &TimeLoop::sigEnableStationLinksForSatellite, project,
            &Carto::Project::slotEnableStationLinksForSatellite);
    connect(loop, &TimeLoop::sigEnablePlanetographicGrid, project, &Carto::Project::slotEnablePlanetographicGrid);
    connect(loop, &TimeLoop::sigEnableAimContour, project, &Carto::Project::slotEnableAimContour);
    connect(loop, &TimeLoop::sigEnableSensorTrace, project, &Carto::Project::slotEnableSensorTrace);
    connect(loop, &TimeLoop::sigSetEventsVisible, project, &Carto::Project::slotSetEventsVisible);
    connect(loop, &TimeLoop::sigEnableSatelliteFrameAxes, project, &Carto::Project::slotEnableSatelliteFrameAxes);
    connect(loop, &TimeLoop::sigEnableInertialFrameAxes, project, &Carto::Project::slotEnableInertialFrameAxes);
    connect(loop, &TimeLoop::sigEnableQSWFrameAxes, project, &Carto::Project::slotEnableQSWFrameAxes);
    connect(loop, &TimeLoop::sigEnableStation, project, &Carto::Project::slotEnableStation);
    connect(loop, &TimeLoop::sigEnableStationText, project, &Carto::Project::slotEnableStationText);
    connect(loop, &TimeLoop::sigEnableAllStation, project, &Carto::Project::slotEnableAllStation);
    connect(loop, &TimeLoop::sigEnableAllStationText, project, &Carto::Project::slotEnableAllStationText);
    connect(loop, &TimeLoop::sigEnableAllSensorStationContour, project,
            &Carto::Project::slotEnableAllSensorStationContour);
    connect(loop, &TimeLoop::sigEnableAllSensorStationSurface, project,
            &Carto::Project::slotEnableAllSensorStationSurface);
    connect(loop, &TimeLoop::sigEnableAllStationSatelliteLinks, project,
            &Carto::Project::slotEnableAllStationSatelliteLinks);
    connect(loop, &TimeLoop::sigEnableAllStationSatelliteLinksTexts, project,
            &Carto::Project::slotEnableAllStationSatelliteLinksTexts);
    connect(loop, &TimeLoop::sigEnablePOI, project, &Carto::Project::slotEnablePOI);
    connect(loop, &TimeLoop::sigEnablePOIText, project, &Carto::Project::slotEnablePOIText);
    connect(loop, &TimeLoop::sigEnableAllPOI, project, &Carto::Project::slotEnableAllPOI);
    connect(loop, &TimeLoop::sigEnableAllPOIText, project, &Carto::Project::slotEnableAllPOIText);
    connect(loop, &TimeLoop::sigChangePOIIconColor, project, &Carto::Project::slotChangePOIIconColor);
    connect(loop, &TimeLoop::sigEnableROI, project, &Carto::Project::slotEnableROI);
    connect(loop, &TimeLoop::sigEnableROIText, project, &Carto::Project::slotEnableROIText);
    connect(loop, &TimeLoop::sigEnableAllROI, project, &Carto::Project::slotEnableAllROI);
    connect(loop, &TimeLoop::sigEnableAllROIText, project, &Carto::Project::slotEnableAllROIText);
    connect(loop, &TimeLoop::sigEnableROIContour, project, &Carto::Project::slotEnableROIContour);
    connect(loop, &TimeLoop::sigEnableROIFill, project, &Carto::Project::slotEnableROIFill);
    connect(loop, &TimeLoop::sigEnableAllROIContour, project, &Carto::Project::slotEnableAllROIContour);
    connect(loop, &TimeLoop::sigEnableAllROIFill, project, &Carto::Project::slotEnableAllROIFill);
    connect(loop, &TimeLoop::sigChangeROIFillOpacity, project, &Carto::Project::slotChangeROIFillOpacity);
    connect(loop, &TimeLoop::sigChangeROIContourColor, project, &Carto::Project::slotChangeROIContourColor);
    connect(loop, &TimeLoop::sigChangeROIContourWidth, project, &Carto::Project::slotChangeROIContourWidth);
    connect(loop, &TimeLoop::sigEnableAllMask, project, &Carto::Project::slotEnableAllMask);
    connect(loop, &TimeLoop::sigEnableAllMaskText, project, &Carto::Project::slotEnableAllMaskText);
    connect(loop, &TimeLoop::sigEnableMaskPoint, project, &Carto::Project::slotEnableMaskPoint);
    connect(loop, &TimeLoop::sigEnableMaskPointText, project, &Carto::Project::slotEnableMaskPointText);
    connect(loop, &TimeLoop::sigEnableMaskLine, project, &Carto::Project::slotEnableMaskLine);
    connect(loop, &TimeLoop::sigEnableMaskLineText, project, &Carto::Project::slotEnableMaskLineText);
    connect(loop, &TimeLoop::sigEnableMaskSurface, project, &Carto::Project::slotEnableMaskSurface);
    connect(loop, &TimeLoop::sigEnableMaskSurfaceText, project, &Carto::Project::slotEnableMaskSurfaceText);
    connect(loop, &TimeLoop::sigEnableMaskSurfaceOutline, project, &Carto::Project::slotEnableMaskSurfaceOutline);
    connect(loop, &TimeLoop::sigEnableMaskSurfaceFill, project, &Carto::Project::slotEnableMaskSurfaceFill);
    connect(loop, &TimeLoop::sigHierarchyVisibility, project, &Carto::Project::slotHierarchyVisibility);
    connect(loop, &TimeLoop::sigEnableVisibilityCircle, project, &Carto::Project::slotEnableVisibilityCircle);
    connect(loop, &TimeLoop::sigEnableEclipseCircle, project, &Carto::Project::slotEnableEclipseCircle);
    connect(loop, &TimeLoop::sigEnableSubEntityPoint, project, &Carto::Project::slotEnableSubEntityPoint);
    connect(loop, &TimeLoop::sigSensorCoverageNadirOptimizationChanged, project,
            &Carto::Project::slotSetSensorCoverageNadirOptimization);
    connect(loop, &TimeLoop::sigTrackSamplingResolutionChanged, project,
            &Carto::Project::slotSetTrackSamplingResolution);
    connect(loop, &TimeLoop::sigStationSatelliteLinksTextFontChanged, project,
            &Carto::Project::slotChangeStationSatelliteLinksTextFont);
    connect(loop, &TimeLoop::sigStationSatelliteLinksTextFormatChanged, project,
            &Carto::Project::slotChangeStationSatelliteLinksTextFormat);
    connect(loop, &TimeLoop::sigSetStarTrackList, project, &Carto::Project::slotSetStarTrackList);
    connect(loop, &TimeLoop::sigSensorGeometrySectionCountChanged, project,
            &Carto::Project::slotSetSensorGeometrySectionCount);
    connect(loop, &TimeLoop::sigSensorCoverageSignificantThresholdChanged, project,
            &Carto::Project::slotSetSensorCoverageSignificantThreshold);
    connect(loop, &TimeLoop::sigSensorCoverageMergingThresholdChanged, project,
            &Carto::Project::slotSetSensorCoverageMergingThreshold);
    connect(loop, &TimeLoop::sigChangeLayerVisibility, project, &Carto::Project::slotChangeLayerVisibility);
    connect(loop, &TimeLoop::sigChangeLayerOpacity, project, &Carto::Project::slotChangeLayerOpacity);
    connect(loop, &TimeLoop::sigChangeClusterSymbol, project, &Carto::Project::slotChangeClusterSymbol);
    connect(loop, &TimeLoop::sigChangeClusterVisibility, project, &Carto::Project::slotChangeClusterVisibility);
    connect(loop, &TimeLoop::sigChangeVisualizerVisibility, project, &Carto::Project::slotChangeVisualizerVisibility);
}

// Attaches the view and brings the scene to the project's start time. It needs a view, which is
// checked before anything is touched, and must run before start(). If a step throws, the
// connections made so far are removed and the view is detached, but scene_ stays and is used again
// by a later call.
void Orbiscan::setWorldView(WorldView* view)
{
    if (!view)
        throw MyException(QStringLiteral("Invalid WorldView in %1").arg(QStringLiteral("setWorldView")));

    // Made before the scene, which takes it in its constructor; the slots below fetch it again
    // through getProjection().
    Geometry::Projection* projection = project_->createProjection(mode_);
    // The scene lives until the process ends: entities keep pointers to its items.
    if (!scene_)
        scene_ = new Graphics::WorldScene(projection);
    // Records each connection as it is made, so that a failure undoes exactly these and leaves
    // those of connectTimeLoop() alone.
    QList<QMetaObject::Connection> made;
    try {
        view->setScene(scene_);
        view->createOverlayText();
        made << connect(view, &WorldView::sigPickedCoordinates, this, &Orbiscan::slotDisplayPickedCoordinates);
        made << connect(view, &WorldView::sigUpdateProjectionCenter, this, &Orbiscan::slotOnUpdateProjectionCenter);
        made << connect(scene_, &Graphics::Scene::sigBackgroundUpdated, view, &WorldView::slotBackgroundUpdated);
        project_->init(scene_, mode_, updater_);
        made << connect(updater_, &Carto::Updater::sigSetVisualizationTime, this, &Orbiscan::slotSetTime);
        view->setUpdater(updater_);
        // The projection pass comes before the time pass, here and in the slots that move the
        // centre, so that the time update works with the projection already taken into account.
        updater_->updateOnProjectionChanged(project_->getStartTime());
        updater_->update(project_->getStartTime());
    } catch (...) {
        for (const QMetaObject::Connection& connection : qAsConst(made))
            disconnect(connection);
        view->setScene(nullptr);
        throw;
    }
    readDisplayPrecisions();
}

// Takes the number of decimals for the status texts from the project's state. A property that is
// missing or does not convert to an unsigned number leaves the present precision as it is.
void Orbiscan::readDisplayPrecisions()
{
    const Structure::StateHelper state(project_, project_->getApplicationId());
    bool ok = false;
    const uint cartesian = state.getStateProperty(QStringLiteral("CartesianPrecisionDisplay")).toUInt(&ok);
    if (ok)
        cartesianPrecision = int(std::min<uint>(cartesian, maximumDisplayPrecision));
    const uint geographic = state.getStateProperty(QStringLiteral("GeographicPrecisionDisplay")).toUInt(&ok);
    if (ok)
        geographicPrecision = int(std::min<uint>(geographic, maximumDisplayPrecision));
}

// Kept apart from construction so that the view can be attached first: a tick reaches view(),
// which needs the scene.
void Orbiscan::start()
{
    timeLoop_.connectToBroker();
}

// The view is asked of the scene rather than stored here. There is no null check, so
// setWorldView() must have run.
WorldView* Orbiscan::view() const
{
    return scene_->getWorldView();
}

// Before the scene exists a null item is passed on, just as when nothing is selected.
QString Orbiscan::getSelectedObjectName() const
{
    const QGraphicsItem* item = scene_ ? scene_->getSelectedItem() : nullptr;
    return Graphics::IconItem::fullNameOf(item);
}

// Selects the topmost item whose full name equals the given one exactly. Several items may share a
// name, and the walk from the top settles which one wins.
void Orbiscan::selectObject(const QString& name)
{
    if (!scene_)
        return;
    QGraphicsItem* found = nullptr;
    const QList<QGraphicsItem*> items = itemsTopmostFirst(scene_);
    for (QGraphicsItem* item : items) {
        QString itemName;
        // itemName is compared only when hasFullName() says that the item has a name, so unnamed
        // items never match, not even an empty name.
        if (Graphics::IconItem::hasFullName(item, &itemName) && itemName == name) {
            found = item;
            break;
        }
    }
    // When no item matched, found is still null and replaces the previous selection.
    scene_->setSelectedItem(found);
}

// Each current tick takes one of three ways. With no frame in progress it updates the scene and
// starts a frame; while a frame waits for its picture it is kept for later; while a frame is
// pending but not held, only its time is recorded. The display thus skips ticks under load instead
// of falling behind.
void Orbiscan::slotTick(MyTime dateSimu)
{
    // A queued tick of the paused clock that a broker time overtook: the newer time is already
    // kept, and the clock's next pass brings it.
    if (!timeLoop_.isCurrentTick(dateSimu))
        return;
    WorldView* worldView = view();
    if (worldView->isFrameHeld()) {
        // The frame waits for its tracks' picture while the event loop goes on: a tick met then
        // is the one a busy paint would have queued behind it, and comes right after the frame.
        heldTick_ = dateSimu;
        // There is room for one tick only, and a later one replaces it: if ticks 10, 11 and 12
        // arrive while the frame is held, framePresented() runs 12 alone.
        tickHeld_ = true;
    } else if (!worldView->isFramePending()) {
        // Raised before the update, so that a tick or a drag handled from now on sees a frame in
        // progress. This class only ever raises the flag.
        worldView->setFramePending(true);
        // The whole scene is repainted: asked first, so that the items moved by the update
        // keep no account of what they would have had repainted (thousands of icons move).
        scene_->update(QRectF());
        updater_->update(dateSimu);
        // The view has the tracks' picture drawn beside the event loop, which goes on (broker
        // lines wait for no band), and paints the frame once it is drawn.
        worldView->presentFrame([self = QPointer<Orbiscan>(this)] {
            // The scene outlives the controller: the call may come after it went.
            if (self)
                self->framePresented();
        });
    }
    // Recorded even when the tick drew nothing, so that a later change of projection is computed
    // for the newest time and not for the last one drawn.
    currentTime_ = dateSimu;
}

void Orbiscan::framePresented()
{
    // The tick held while the frame waited, whether its picture was drawn or let go.
    if (!tickHeld_)
        return;
    // Cleared before the replay, because slotTick() may have to hold a tick again and its mark
    // must survive.
    tickHeld_ = false;
    // The replay goes through the whole of slotTick(), so a tick that has become outdated while it
    // waited is still dropped there.
    slotTick(heldTick_);
}

// Answers the broker's synchronisation request once the work queued before it is done, screenshots
// included.
void Orbiscan::slotSynchroRequested()
{
    // Handles what is already waiting in the event queue, so that the answer covers it. Other
    // slots of this object can run inside this call.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const QString answer = QStringLiteral("CMD SERVICE Synchronized");
    if (screenshots_.allWritten()) {
        timeLoop_.sendMessage(answer);
        return;
    }
    // The broker reads the screenshots once it has the answer: it waits for their files, and
    // keeps its place before the lines of what comes meanwhile.
    timeLoop_.reserveLine();
    // The place must be reserved before this call, since the callback fills it. Capturing this is
    // possible because the destructor finishes the screenshots while the object and its time loop
    // still exist.
    screenshots_.whenWritten([this, answer] { timeLoop_.sendReservedLine(answer); });
}

// Brings the time into the project's range and passes it to the broker, followed by a pause. With
// a project running from 100 to 200, a request for 250 sends 200 and one for 50 sends 100.
// currentTime_ is not touched: it changes when a tick arrives.
void Orbiscan::slotSetTime(MyTime newTime)
{
    MyTime time = newTime;
    if (time < project_->getStartTime())
        time = project_->getStartTime();
    else if (time > project_->getEndTime())
        time = project_->getEndTime();
    timeLoop_.sendMessage(QStringLiteral("TIME ") + time.toJD1950String());
    timeLoop_.sendMessage(QStringLiteral("CMD TIME PAUSE"));
}

// Moves the centre by one step of a drag. A step that comes while a frame is pending is dropped,
// not queued, which keeps a fast drag from building up a backlog of full recomputations.
void Orbiscan::slotOnUpdateProjectionCenter(Geometry::SceneCoord startPoint, Geometry::SceneCoord endPoint)
{
    Geometry::Projection* projection = project_->getProjection();
    if (!projection->canMoveCentre())
        return;
    WorldView* worldView = view();
    if (worldView->isFramePending())
        return;
    worldView->setFramePending(true);
    projection->moveCentre(startPoint, endPoint);
    scene_->update(QRectF());
    updater_->updateOnProjectionChanged(currentTime_);
    updater_->update(currentTime_);
    slotDisplayProjectionCenter();
}

// Sets an absolute orientation received as a command. Unlike a drag step it is not dropped while a
// frame is pending, since no further command need follow to make up for it.
void Orbiscan::slotOnNewProjectionCenterFromCommand(QQuaternion newCenter)
{
    Geometry::Projection* projection = project_->getProjection();
    if (!projection->canMoveCentre())
        return;
    const QQuaternion current = projection->orientation();
    // The comparison is exact and by component, to spare a full recomputation when the same centre
    // is sent again. A quaternion and its negative describe the same rotation but count as
    // different here.
    if (current.scalar() == newCenter.scalar() && current.x() == newCenter.x() && current.y() == newCenter.y() &&
        current.z() == newCenter.z())
        return;
    projection->setOrientation(newCenter);
    updater_->updateOnProjectionChanged(currentTime_);
    updater_->update(currentTime_);
    slotDisplayProjectionCenter();
}

void Orbiscan::slotDisplayPickedCoordinates(Geometry::SceneCoord previousPick, Geometry::SceneCoord currentPick,
                                            bool displayDistance)
{
    const Geometry::Projection* projection = project_->getProjection();
    // Off the map unproject gives a place that is not there (or none): no coordinates then.
    if (!projection->isOnMap(currentPick)) {
        // An empty text replaces the coordinates shown for the last point on the map, which would
        // otherwise stay.
        emit sigStatusBar(QString(), 0);
        return;
    }
    const Geometry::GeoCoord previous = projection->unproject(previousPick);
    const Geometry::GeoCoord current = projection->unproject(currentPick);
    // Without a body's coordinate system there is no distance to give.
    const bool withDistance = displayDistance && Geometry::currentCoordSystem;
    // arg() fills the lowest marker left, so the calls below must keep the order: vertical axis
    // name, horizontal axis name, x, y, distance. The numbering lets a translation move the parts
    // around. Note that x() goes with the vertical axis and y() with the horizontal one.
    QString text = withDistance ? tr("%1 = %3 ; %2 = %4 ; Distance = %5km") : tr("%1 = %3 ; %2 = %4");
    text = text.arg(projection->verticalAxisName())
               .arg(projection->horizontalAxisName())
               .arg(number(current.x(), geographicPrecision))
               .arg(number(current.y(), geographicPrecision));
    // Must test the same flag as the choice of the text: only the longer one still has a marker,
    // %5, at this point.
    if (withDistance)
        text = text.arg(number(Geometry::currentCoordSystem->getDistance(previous, current), cartesianPrecision));
    emit sigStatusBar(text, 0);
}

// Shows the coordinates found at the middle of the projected map: for a map 1024 wide and 512
// high, those of the point (512, 256).
void Orbiscan::slotDisplayProjectionCenter()
{
    const Geometry::Projection* projection = project_->getProjection();
    const Geometry::SceneCoord centre(projection->getWidth() * 0.5, projection->getHeight() * 0.5);
    const Geometry::GeoCoord geo = projection->unproject(centre);
    const QString text = tr("Projection center: %1 = %3 ; %2 = %4")
                             .arg(projection->verticalAxisName())
                             .arg(projection->horizontalAxisName())
                             .arg(number(geo.x(), geographicPrecision))
                             .arg(number(geo.y(), geographicPrecision));
    emit sigStatusBar(text, 0);
}

// The scene and the updater are handed over along with the region's data. Only the projection pass
// follows, at the current time, without a time update.
void Orbiscan::slotCreateROI(QString name, QString bodyName, QStringList coordinates)
{
    project_->slotCreateROI(name, bodyName, coordinates, scene_, updater_);
    updater_->updateOnProjectionChanged(currentTime_);
}

// Sends the project's state as commands, one broker line for each and in the project's order; an
// empty list sends nothing. The command is the last text inserted, so a percent sign in it is not
// taken for a marker.
void Orbiscan::slotSendStoreCommands()
{
    const QStringList commands = project_->getStoreCommands();
    for (const QString& command : commands)
        timeLoop_.sendMessage(QStringLiteral("CMD SERVICE StoreCommand %1").arg(command));
}

} // namespace App
} // namespace Orbiscan
