// The sample project as the program shows it: read through the program's factory, built into
// the world scene of a 1920 x 1080 map view (offscreen), everything switched on, then one tick
// after another as the controller drives them (the updater at the new time, then one paint of
// the view). In each view, and the time that init takes.

#include "App/WorldView.h"
#include "Carto/Entities/Body.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/Link.h"
#include "Carto/Entities/MaskBase.h"
#include "Carto/Entities/POI.h"
#include "Carto/Entities/ROI.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"
#include "Carto/Sensors/Sensor.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/WorldScene.h"

#include "ProjectSceneEnd.h"

#include <benchmark/benchmark.h>

#include <ChoiceHandler_t.h>
#include <CommonBody.h>
#include <CommonGroundStation.h>
#include <CommonMaskLine.h>
#include <CommonMaskPoint.h>
#include <CommonMaskSurface.h>
#include <CommonNamedObject.h>
#include <CommonPOI.h>
#include <CommonROI.h>
#include <CommonSatellite.h>
#include <CommonSensor.h>
#include <CommonXmlReader.h>
#include <MyException.h>
#include <ProjectEntityHelper.h>
#include <State.h>
#include <StateInstant.h>
#include <StateProp.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Orbiscan;

namespace {

// The macro must be a string literal: it is joined to the rest of the path at compile time.
const QString samplePath = QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml");
// Used both to set the project's application and to find the state that receives the scene
// reference; the two must agree for the chosen view to take effect.
const int sampleApplication = 7;

// A view of the sample: its mode and the scene reference it is seen from.
struct ViewChoice
{
    // The same mode goes to the project's projection, to the updater and to init.
    Carto::UpdatableMode mode;
    // The kind and the name below form one reference: they are passed together as a
    // ChoiceHandler_t, so changing one usually means changing the other.
    int referenceKind;
    // The path of names from the body down to the object, separated by "|".
    const char* reference;
};

const ViewChoice surfaceView{Carto::SurfaceMode, 2, "Earth"};
const ViewChoice sensorView{Carto::SensorMode, 5, "Earth|Explorer|Bus|Camera"};
const ViewChoice skyView{Carto::SkyMode, 3, "Earth|Explorer"};
const ViewChoice nadirView{Carto::NadirMode, 3, "Earth|Explorer"};
const ViewChoice zenithView{Carto::ZenithMode, 6, "Earth|Kourou"};

// Returns a project that the caller owns; the callers put it in a unique_ptr declared after the
// factory, so the factory outlives it. The view is chosen here, before createProjection and init
// are called on the project.
Carto::Project* loadSample(Carto::Factory* factory, const ViewChoice& choice)
{
    CommonXmlReader reader;
    auto* project = dynamic_cast<Carto::Project*>(reader.loadProject(samplePath, factory));
    // Reached when the load gives nothing or a project of another class. The exception ends the
    // run through the handler in main.
    if (!project)
        throw MyException(QStringLiteral("Cannot load %1").arg(samplePath));
    project->setApplicationId(sampleApplication);
    // The sample must hold a state for this application with a SceneReference property, since both
    // lookups are used directly.
    State* state = project->getInitStateInstant()->findState(sampleApplication);
    state->findProp(QStringLiteral("SceneReference"))
        ->setValue(QVariant::fromValue(ChoiceHandler_t(choice.referenceKind, QString::fromLatin1(choice.reference))));
    return project;
}

// The mask may combine several kinds with a bitwise or, as the body and sensor loops do.
QList<CommonNamedObject*> objectsOfKind(Carto::Project* project, int mask)
{
    return ProjectEntityHelper(project).getProjectNamedObjectsList(mask);
}

/*
 * Everything on, as a broker would send it: the body switches first, then every entity's own
 * switches through the project's slots; then the entities' own switches directly as well, so
 * that nothing stays hidden whichever road a kind of entity takes.
 */
void switchEverythingOn(Carto::Project* project)
{
    const int bodies = CommonNamedObject::eBodyWithoutGeometry | CommonNamedObject::eBody;
    for (CommonNamedObject* object : objectsOfKind(project, bodies)) {
        const QString name = object->getFullName();
        project->slotEnableAllStation(name, true);
        project->slotEnableAllStationText(name, true);
        project->slotEnableAllSensorStationContour(name, true);
        project->slotEnableAllSensorStationSurface(name, true);
        project->slotEnableAllStationSatelliteLinks(name, true);
        project->slotEnableAllStationSatelliteLinksTexts(name, true);
        project->slotEnableAllPOI(name, true);
        project->slotEnableAllPOIText(name, true);
        project->slotEnableAllROI(name, true);
        project->slotEnableAllROIText(name, true);
        project->slotEnableAllROIContour(name, true);
        project->slotEnableAllROIFill(name, true);
        project->slotEnablePlanetographicGrid(name, true);
        project->slotEnableVisibilityCircle(name, true);
        project->slotEnableSubEntityPoint(name, true);
        project->slotEnableTrack(name, true);
        // Objects of the mask that are not a Carto::Body have had the slots above and need nothing
        // more.
        if (auto* body = dynamic_cast<Carto::Body*>(object)) {
            // A reference, so the assignments act on the body itself. It is first reset to
            // defaults, which discards whatever the slots left in it, and then the ten switches
            // below are turned on.
            Carto::Body::SurfaceSwitches& switches = body->switches();
            switches = Carto::Body::SurfaceSwitches();
            switches.pois = switches.poiLabels = switches.stations = switches.stationLabels = true;
            switches.stationSensorContours = switches.stationSensorSurfaces = true;
            switches.regions = switches.regionLabels = switches.regionContours = switches.regionFills = true;
        }
    }
    for (CommonNamedObject* object : objectsOfKind(project, CommonNamedObject::eSatellite)) {
        const QString name = object->getFullName();
        project->slotHierarchyVisibility(name, true);
        project->slotEnableSubEntityPoint(name, true);
        project->slotEnableVisibilityCircle(name, true);
        project->slotEnableEclipseCircle(name, true);
        project->slotEnableTrack(name, true);
        project->slotEnableStationLinksForSatellite(name, true);
        project->slotEnableSatelliteFrameAxes(name, true);
        project->slotEnableInertialFrameAxes(name, true);
        project->slotEnableQSWFrameAxes(name, true);
    }
    for (CommonNamedObject* object : objectsOfKind(project, CommonNamedObject::eGroundStation)) {
        project->slotEnableStation(object->getFullName(), true);
        project->slotEnableStationText(object->getFullName(), true);
        if (auto* station = dynamic_cast<Carto::GroundStation*>(object)) {
            station->setVisibility(0, true, true);
            station->setVisibility(1, true, true);
        }
    }
    const int sensors = CommonNamedObject::eSensorSatellite | CommonNamedObject::eSensorStation;
    for (CommonNamedObject* object : objectsOfKind(project, sensors)) {
        const QString name = object->getFullName();
        project->slotEnableAimContour(name, true);
        project->slotEnableSensorTrace(name, true);
        project->slotEnableAllMask(name, true);
        project->slotEnableAllMaskText(name, true);
        // The slots above work by name and have been called for every sensor object; only the
        // direct switches need the concrete class.
        auto* sensor = dynamic_cast<Carto::Sensor*>(object);
        if (!sensor)
            continue;
        sensor->setContourVisible(true);
        sensor->setSurfaceVisible(true);
        sensor->setMasksVisible(true);
        sensor->setMaskTextsVisible(true);
        // The three mask lists hold different pointer types. Gathering them under their common
        // base lets one loop handle them all, with a cast to MaskBase that passes over anything
        // else.
        QList<CommonProjectPart*> masks;
        for (CommonMaskPoint* mask : sensor->getMaskPoints())
            masks.append(mask);
        for (CommonMaskLine* mask : sensor->getMaskLines())
            masks.append(mask);
        for (CommonMaskSurface* mask : sensor->getMaskSurfaces())
            masks.append(mask);
        for (CommonProjectPart* part : masks) {
            if (auto* mask = dynamic_cast<Carto::MaskBase*>(part)) {
                // The four kinds, 0 to 3, are each switched separately.
                for (int kind = 0; kind < 4; ++kind)
                    mask->setVisibility(kind, true);
            }
        }
    }
    for (CommonNamedObject* object : objectsOfKind(project, CommonNamedObject::ePOI)) {
        project->slotEnablePOI(object->getFullName(), true);
        project->slotEnablePOIText(object->getFullName(), true);
        if (auto* poi = dynamic_cast<Carto::POI*>(object)) {
            poi->setVisibility(0, true, true);
            poi->setVisibility(1, true, true);
        }
    }
    for (CommonNamedObject* object : objectsOfKind(project, CommonNamedObject::eROI)) {
        project->slotEnableROI(object->getFullName(), true);
        project->slotEnableROIText(object->getFullName(), true);
        project->slotEnableROIContour(object->getFullName(), true);
        project->slotEnableROIFill(object->getFullName(), true);
    }
    for (CommonNamedObject* object : objectsOfKind(project, CommonNamedObject::eCluster))
        project->slotChangeClusterVisibility(object->getFullName(), QStringLiteral("all"));
    // Links come from the project's visualizer list, not from the named objects searched above;
    // other visualizers are left as they are.
    for (Structure::Visualizers::Visualizer* visualizer : project->getVisualizerList()) {
        if (auto* link = dynamic_cast<Carto::Link*>(visualizer)) {
            link->setEnabled(true);
            link->setTextVisible(true);
        }
    }
    project->slotSetSensorCoverageNadirOptimization(true);
}

/*
 * The controller's road: the projection, the world scene on it in the view, init, the view's
 * updater, the projection-change refresh and one update at the start time.
 */
struct SampleView
{
    // Declared first, so destroyed last: the project read through it is gone by then.
    Carto::Factory factory;
    std::unique_ptr<Carto::Project> project;
    std::unique_ptr<Carto::Updater> updater;
    std::unique_ptr<Graphics::WorldScene> scene;
    std::unique_ptr<App::WorldView> view;
    MyTime start;
    MyTime end;
    MyTime now;

    explicit SampleView(const ViewChoice& choice)
        : project(loadSample(&factory, choice))
        , updater(std::make_unique<Carto::Updater>(choice.mode))
        , view(std::make_unique<App::WorldView>())
    {
        // The projection comes from the project for this mode, so the project has to be loaded
        // already.
        scene = std::make_unique<Graphics::WorldScene>(project->createProjection(choice.mode));
        view->resize(1920, 1080);
        view->setScene(scene.get());
        view->createOverlayText();
        // Connected before init, so that a background update signalled while init runs already
        // reaches the view.
        QObject::connect(scene.get(), &Graphics::Scene::sigBackgroundUpdated, view.get(),
                         &App::WorldView::slotBackgroundUpdated);
        project->init(scene.get(), choice.mode, updater.get());
        view->setUpdater(updater.get());
        start = project->getStartTime();
        end = project->getEndTime();
        now = start;
        // The projection refresh comes before the first update, and the switches only after it.
        // The tick at the end of the constructor is thus the first update and paint with
        // everything on.
        updater->updateOnProjectionChanged(start);
        updater->update(start);
        switchEverythingOn(project.get());
        // Shown before the first tick, because paint waits until the view has no frame pending.
        view->show();
        tick();
    }
    ~SampleView()
    {
        // The view goes first, while the scene it displays still exists. endProjectScene then
        // receives the three owning pointers themselves.
        view.reset();
        endProjectScene(project, updater, scene);
    }

    //! A few ticks: the tile and texture loads started by init settle.
    void settle()
    {
        // Twenty ticks move the clock by 200 s. With the constructor's own tick, timing begins 210
        // s after the start, provided the project lasts longer than that.
        for (int i = 0; i < 20; ++i)
            tick();
    }

    //! The clock's next tick, ten seconds on (a tenth of a second at 100 times the wall clock).
    void tick()
    {
        advance();
        paint();
    }
    void advance()
    {
        // The end time is excluded: reaching or passing it returns to the start. With a span of 25
        // s the ticks fall at 10, 20, then 0 again. The benchmark can therefore run for as long as
        // it likes without leaving the project's time span.
        now = now + MyDuration(0, 10.0);
        if (!(now < end))
            now = start;
        updater->update(now);
    }
    void paint()
    {
        // The flag is raised before the repaint is requested, so the loop below cannot end before
        // a frame has been dealt with.
        view->setFramePending(true);
        // An empty rectangle means the whole scene in Qt, so the entire view is redrawn even if
        // nothing moved.
        scene->update(QRectF());
        // Polls without sleeping until the flag drops. Other queued events are handled here too,
        // such as the results of loads, and their cost counts in the paint.
        while (view->isFramePending())
            QCoreApplication::processEvents();
    }
};

void BM_SceneTick(benchmark::State& state, const ViewChoice& choice)
{
    // Loading, init, the switches and the settling ticks all happen before the loop and are not
    // timed.
    SampleView sample(choice);
    sample.settle();
    for (auto _ : state)
        sample.tick();
    // Read once after the loop: the number of items in the scene at the last tick, which helps to
    // compare the views.
    state.counters["items"] = double(sample.scene->items().size());
}
BENCHMARK_CAPTURE(BM_SceneTick, surface, surfaceView)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_SceneTick, sensor, sensorView)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SceneTick, sky, skyView)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SceneTick, nadir, nadirView)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SceneTick, zenith, zenithView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Where the surface view's tick goes: the update alone, the paint alone.
void BM_SceneUpdateOnly(benchmark::State& state)
{
    // The clock advances at each iteration but paint is not called, so this is the updater's share
    // of a tick.
    SampleView sample(surfaceView);
    sample.settle();
    for (auto _ : state)
        sample.advance();
}
BENCHMARK(BM_SceneUpdateOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ScenePaintOnly(benchmark::State& state)
{
    // The clock stands still: each iteration redraws the whole scene for the same instant, without
    // a new update.
    SampleView sample(surfaceView);
    sample.settle();
    for (auto _ : state)
        sample.paint();
}
BENCHMARK(BM_ScenePaintOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Project::init alone, on a project freshly read and its scene freshly made.
void BM_SceneInit(benchmark::State& state, const ViewChoice& choice)
{
    for (auto _ : state) {
        // Everything but init is kept out of the time, including the destruction of the objects at
        // the end of the inner block.
        state.PauseTiming();
        {
            Carto::Factory factory;
            std::unique_ptr<Carto::Project> project(loadSample(&factory, choice));
            Carto::Updater updater(choice.mode);
            Graphics::WorldScene scene(project->createProjection(choice.mode));
            App::WorldView view;
            view.resize(1920, 1080);
            view.setScene(&scene);
            // Kept aside because the project is already destroyed when the projection is deleted
            // below.
            Geometry::Projection* inForce = project->getProjection();
            state.ResumeTiming();
            project->init(&scene, choice.mode, &updater);
            state.PauseTiming();
            // The project is destroyed while the scene, the updater and the factory it worked with
            // still exist, since those are locals that last until the block closes.
            project.reset();
            view.setScene(nullptr);
            delete inForce;
            // The current projection and coordinate system are shared by the whole process. They
            // are cleared so that the next iteration does not start with pointers to objects of
            // this one.
            Geometry::setCurrentProjection(nullptr);
            Geometry::setCurrentCoordSystem(nullptr);
        }
        // The timer must be running when an iteration ends, as the next one begins by pausing it.
        // This stands outside the inner block so that the locals are destroyed first.
        state.ResumeTiming();
    }
}
// A fixed count bounds the untimed work as well: with a minimum time, only init's own share would
// count towards it, and the project would be reloaded for each iteration.
BENCHMARK_CAPTURE(BM_SceneInit, surface, surfaceView)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_SceneInit, zenith, zenithView)->Unit(benchmark::kMillisecond)->Iterations(10);

// Reading the project file through the program's factory, for comparison with init.
void BM_SceneLoad(benchmark::State& state)
{
    // The project and its factory are locals of the loop, so the time covers their destruction as
    // well as the reading.
    for (auto _ : state) {
        Carto::Factory factory;
        std::unique_ptr<Carto::Project> project(loadSample(&factory, surfaceView));
        benchmark::DoNotOptimize(project.get());
    }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The sample's web layer keeps its tiles in a cache of its own, gone after the run.
    QTemporaryDir cache;
    ::Orbiscan::temporaryDirectory = QDir(cache.path());
    // Runs after the QApplication has taken its own options out of argc and argv, and removes the
    // benchmark flags in turn.
    benchmark::Initialize(&argc, argv);
    // A sample that cannot be loaded throws from inside a benchmark. It ends the whole run with
    // the message on stderr and exit code 1, so the remaining benchmarks do not run.
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const MyException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.getText()));
        return 1;
    }
    return 0;
}
