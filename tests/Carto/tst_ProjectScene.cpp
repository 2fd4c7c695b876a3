/*
 * Drives a map project through its slots and signals and compares what the entities, layers and
 * tracks then show. A SceneProject builds the project, updater, projection, scene and view; its
 * init() then lets the project fill the scene, and the tests that need no drawn items leave that
 * step out. Functions ending in _data supply the rows for the test of the same name. Coverage
 * thresholds and the track sampling step live outside any scene, so the tests that change them
 * save the old values first and write them back as their last step.
 */
#include "Carto/Entities/Body.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/PlanetographicGrid.h"
#include "Carto/Entities/ROI.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/StarCatalog.h"
#include "Carto/Entities/Terminator.h"
#include "Carto/Entities/Track.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Factory.h"
#include "Carto/PartVisibilityHelper.h"
#include "Carto/Project.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/IconItem.h"
#include "Graphics/ShapeItem.h"
#include "Graphics/TextItem.h"
#include "Graphics/ViewGrid.h"
#include "Graphics/WorldScene.h"
#include "Layers/GraphicGridLayer.h"
#include "Layers/GraphicLayer.h"
#include "Layers/GraphicTextureLayer.h"

#include "MessageLog.h"
#include "ProjectSceneEnd.h"
#include "ThrowsAndTimes.h"

#include <ChoiceHandler_t.h>
#include <CommonBody.h>
#include <CommonComponent.h>
#include <CommonGroundStation.h>
#include <CommonROI.h>
#include <CommonSatellite.h>
#include <CommonSky.h>
#include <LayerManager.h>
#include <MyException.h>
#include <ProjectBuilder.h>
#include <TextureLayer.h>

#include <QGraphicsView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using Carto::Body;
using Carto::Project;

namespace {

// The initial state is stored under this id and the project is then told the same id, so both uses
// in SceneProject must agree for the project to find its properties.
const int applicationId = 7;

// Warnings other than the texture loaders', which report missing pictures from their threads.
QStringList ownWarnings(const MessageLog& log)
{
    // The scene's texture layer names a picture that does not exist, and its warning can arrive
    // from another thread at any moment. Dropping it by its opening words lets createROI() compare
    // the remaining list exactly, order included.
    QStringList warnings;
    for (const QString& text : log.warnings())
        if (!text.startsWith(QLatin1String("Could not load the following texture")))
            warnings.append(text);
    return warnings;
}

// Whether the region's pieces are on the map.
bool regionShown(const Carto::ROI* roi)
{
    // Without this test an empty region would pass the loop below without a single check and count
    // as shown.
    if (roi->getItems().isEmpty())
        return false;
    // One hidden piece is enough for false, so a negative answer means "not completely shown"
    // rather than "every piece hidden".
    for (const Graphics::ShapeItem* item : roi->getItems())
        if (!item->isVisible())
            return false;
    return true;
}

// Remembers the layers in the order in which they are added, so that SceneProject::layerNamed()
// can look them up. The list holds plain pointers and owns nothing. Layers added while the
// WorldScene constructor runs would be missed, because the override is not in force until the base
// part is complete.
class RecordingScene : public Graphics::WorldScene
{
public:
    using WorldScene::WorldScene;
    void addLayer(Layers::GraphicLayer* layer) override
    {
        // Recording comes on top of the normal work: without the base call below, a layer would be
        // listed here but never reach the real scene.
        layers.append(layer);
        WorldScene::addLayer(layer);
    }
    QList<Layers::GraphicLayer*> layers;
};

// Fixes a body at one position, so that the geometry of the scene stays the same over its whole
// time span. The satellite is placed through its main component instead and does not pass through
// here.
void placeAt(ProjectBuilder& builder, CommonBody* body, const QVector3D& position)
{
    body->setEphemerisMode(CommonBody::eEphemerisCustom);
    builder.setConstantPosition(body, position);
}

/*
 * The surface view of a small project: the Earth as reference with one texture layer, the Moon
 * beside it, the builder's sun far away; the projection that the state names, the world scene
 * on it in a view, and the updater. The project goes before the updater and the scene, as the
 * controller has it.
 */
struct SceneProject
{
    // Members are destroyed in reverse order of declaration, so the factory, declared first,
    // outlives the project that was built with it.
    Carto::Factory factory;
    std::unique_ptr<Project> project;
    std::unique_ptr<Carto::Updater> updater;
    std::unique_ptr<RecordingScene> scene;
    QGraphicsView view;
    Geometry::Projection* shown = nullptr;
    // These plain pointers refer to entities inside the project and are valid only as long as it
    // lives.
    Body* earth = nullptr;
    Body* moon = nullptr;
    Body* sun = nullptr;
    Carto::Satellite* satellite = nullptr;
    // Stays null unless the constructor is called with withStation set.
    Carto::GroundStation* station = nullptr;

    // The reference kind and name go together: the tests pass 2 with a body's name and 3 with a
    // satellite's full name such as "Earth|Sat". Construction stops short of init(), which leaves
    // a test room to turn the projection, add stars or try slots on a project that has not been
    // drawn.
    explicit SceneProject(const QString& projection = QStringLiteral("Equirectangular"),
                          Carto::UpdatableMode mode = Carto::SurfaceMode, int referenceKind = 2,
                          const QString& referenceName = QStringLiteral("Earth"), bool withStation = false)
    {
        ProjectBuilder builder(&factory);
        builder.setTimeSpan(MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00")),
                            MyTime::fromCcsdsString(QStringLiteral("2024-01-02T00:00:00")));
        CommonBody* earthBody = builder.addBody(QStringLiteral("Earth"), 6378.137);
        placeAt(builder, earthBody, QVector3D());
        CommonBody* moonBody = builder.addBody(QStringLiteral("Moon"), 1737.4);
        // The Moon lies on the x axis and the sun on the y axis, so seen from the Earth at the
        // origin they stand at a right angle. The satellite, at 7000 on the x axis, is 7000 -
        // 6378.137 = 621.863 above the Earth's radius.
        placeAt(builder, moonBody, QVector3D(384400, 0, 0));
        placeAt(builder, builder.project()->getSky()->getSun(), QVector3D(0, 1.5e8, 0));
        CommonSatellite* sat = builder.addSatellite(QStringLiteral("Sat"), earthBody);
        builder.setConstantPosition(ProjectBuilder::mainComponent(sat), QVector3D(7000, 0, 0));
        CommonGroundStation* ground =
            withStation ? builder.addGroundStation(QStringLiteral("Station"), earthBody, 20.0, 25.0, 0.0, QString())
                        : nullptr;
        // The layer is needed for its name and its signals, not for its picture, so a path that
        // leads nowhere will do. Its full name in the slots is "Earth|Relief".
        earthBody->getLayerManager()->addLayer(new Structure::Layers::TextureLayer(
            builder.project(), QStringLiteral("Relief"), QStringLiteral("/no/such.png")));
        // The state has to be complete before createProjection() below, which picks the projection
        // that MapProjection names.
        builder.setInitialStateProperty(applicationId, QStringLiteral("SceneReference"),
                                        QVariant::fromValue(ChoiceHandler_t(referenceKind, referenceName)));
        builder.setInitialStateProperty(applicationId, QStringLiteral("MapProjection"),
                                        QVariant::fromValue(ChoiceHandler_t(0, projection)));
        builder.setInitialStateProperty(applicationId, QStringLiteral("ProjectionOnHorizon"), QVariant(true));
        builder.setInitialStateProperty(applicationId, QStringLiteral("FieldOfView"), QVariant(180.0));
        // The sky view shows the star catalogue within these counts.
        builder.setInitialStateProperty(applicationId, QStringLiteral("MinStarCount"), QVariant(10));
        builder.setInitialStateProperty(applicationId, QStringLiteral("MaxStarCount"), QVariant(100));
        // The builder works with the common types, but the factory given to it creates the Carto
        // classes behind them; the dynamic casts here and below get those classes back. The
        // builder itself is local, and the project outlives it once taken.
        project.reset(dynamic_cast<Project*>(builder.takeProject()));
        project->setApplicationId(applicationId);
        earth = dynamic_cast<Body*>(earthBody);
        moon = dynamic_cast<Body*>(moonBody);
        sun = dynamic_cast<Body*>(project->getSky()->getSun());
        satellite = dynamic_cast<Carto::Satellite*>(sat);
        // A dynamic_cast of a null pointer yields null, so a scene without a station passes
        // through here without a special case.
        station = dynamic_cast<Carto::GroundStation*>(ground);
        updater.reset(new Carto::Updater(mode));
        // This must precede init(), which throws "Projection was not loaded in init" when the
        // project has no projection, as initFailures() checks. The scene is then built on the same
        // projection object.
        shown = project->createProjection(mode);
        scene.reset(new RecordingScene(shown));
        view.setScene(scene.get());
        view.setFixedSize(400, 200);
    }
    // The destructor body runs before any member is destroyed, so the three owners are handed over
    // while the view and the factory still exist.
    ~SceneProject() { endProjectScene(project, updater, scene); }
    // The mode comes from the updater, so the project is initialised for the same view that the
    // updater serves.
    void init() { project->init(scene.get(), updater->getMode(), updater.get()); }
    // Takes the short name, without the body's prefix, and returns the first match. Null means
    // that no such layer was added, which is also the answer for every name before init() has
    // filled the scene.
    Layers::GraphicLayer* layerNamed(const QString& name) const
    {
        for (Layers::GraphicLayer* layer : scene->layers)
            if (layer->getName() == name)
                return layer;
        return nullptr;
    }
};

} // namespace

// Qt Test finds its functions through the meta-object: each private slot runs as a test in the
// order of declaration, except that one named like another plus "_data" fills the table for it. A
// test that is not declared under Q_SLOTS would compile but never run.
class TestProjectScene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initBuildsTheSurfaceView();
    void initWithThePolarMap();
    void initFailures();
    void storeCommands_data();
    void storeCommands();
    void timeModeSwitchesDragging();
    void coverageThresholds_data();
    void coverageThresholds();
    void trackSamplingResolution();
    void bodySlots_data();
    void bodySlots();
    void layerSlots_data();
    void layerSlots();
    void trackWindow();
    void terminatorsByView_data();
    void terminatorsByView();
    void satelliteParts();
    void freshAndToggledState();
    void trackedStarsAreRestored();
    void createROI_data();
    void createROI();
    void createdRegionLiesAtItsPoints_data();
    void createdRegionLiesAtItsPoints();
    void regionSwitches();
    void stationSwitches();
};

// Checks that init() treats the reference body differently from the others, and that signals
// emitted by the project arrive at the view grid.
void TestProjectScene::initBuildsTheSurfaceView()
{
    SceneProject scene;
    // The log has to exist before init() so that messages written during it are caught; the last
    // line of the test then asks for no critical ones.
    MessageLog log;
    scene.init();

    // The reference carries its layers and grid, no icon and no track.
    QVERIFY(scene.layerNamed(QStringLiteral("Relief")));
    QVERIFY(scene.earth->getPlanetographicGrid());
    QVERIFY(!scene.earth->getIcon());
    QVERIFY(!scene.project->getTrackHelper(scene.earth));
    // The others are drawn as icons and followed by their tracks.
    QVERIFY(scene.moon->getIcon());
    QVERIFY(scene.project->getTrackHelper(scene.moon));
    QVERIFY(scene.project->getTrackHelper(scene.sun));
    // A helper alone is not enough: its track must also be registered with the updater to take
    // part in updates.
    QVERIFY(scene.updater->isRegistered(scene.project->getTrackHelper(scene.moon)->getTrack()));

    // The cast gives null both for a missing layer and for a layer of another class, so the check
    // that follows covers both before the pointer is used.
    auto* grid = qobject_cast<Layers::GraphicGridLayer*>(scene.layerNamed(QStringLiteral("View Grid")));
    QVERIFY(grid);
    // The relays reach the view grid layer; only the cylindrical grid of this map, no cardinal points.
    QVERIFY(grid->getViewGrid());
    QVERIFY(!grid->getCardinalPoints());
    QVERIFY(grid->getViewGrid()->isVisible());
    // Emitting the signal directly tests the connection that init() made, without any slot of the
    // project in between. The grid was checked as visible above, so each emission causes a change
    // that can be seen.
    emit scene.project->sigChangeViewGridVisibility(false);
    QVERIFY(!grid->getViewGrid()->isVisible());
    emit scene.project->sigChangeViewGridVisibility(true);
    QVERIFY(grid->getViewGrid()->isVisible());
    emit scene.project->sigChangeViewGridColor(QColor(Qt::red));
    QCOMPARE(grid->getViewGrid()->getMainPen().color(), QColor(Qt::red));
    QVERIFY(log.criticals().isEmpty());
}

void TestProjectScene::initWithThePolarMap()
{
    SceneProject scene(QStringLiteral("Polar"));
    scene.init();
    QVERIFY(!scene.layerNamed(QStringLiteral("View Grid")));
    // The layer signals are wired all the same: the scene switches the body's layer.
    auto* relief = qobject_cast<Layers::GraphicTextureLayer*>(scene.layerNamed(QStringLiteral("Relief")));
    QVERIFY(relief);
    // The layer starts hidden, which is what makes the switch below observable.
    QVERIFY(!relief->isVisible());
    // The slot takes the full name, and the project's signal carries only "Relief", as
    // layerSlots() shows; the layer must recognise itself by that short name.
    scene.project->slotChangeLayerVisibility(QStringLiteral("Earth|Relief"), true);
    QVERIFY(relief->isVisible());
}

// Covers two preconditions of init(): a scene must be given, and the projection must have been
// created before.
void TestProjectScene::initFailures()
{
    {
        SceneProject scene;
        QCOMPARE(thrownText([&] { scene.project->init(nullptr, Carto::SurfaceMode, scene.updater.get()); }),
                 QStringLiteral("Invalid Scene in init"));
        // The null scene is refused before any layer is added, so the failed call leaves the real
        // scene empty.
        QVERIFY(scene.scene->layers.isEmpty());
    }
    {
        // This project is assembled by hand because the SceneProject constructor always calls
        // createProjection(), and the point here is a project for which that was not done. The
        // projection is declared before the scene that holds its address, so it is destroyed after
        // it.
        Carto::Factory factory;
        ProjectBuilder builder(&factory);
        std::unique_ptr<Project> project(dynamic_cast<Project*>(builder.takeProject()));
        Geometry::EquirectangularProjection projection;
        Graphics::WorldScene scene(&projection);
        Carto::Updater updater(Carto::SurfaceMode);
        QCOMPARE(thrownText([&] { project->init(&scene, Carto::SurfaceMode, &updater); }),
                 QStringLiteral("Projection was not loaded in init"));
    }
}

// The mode travels as an int and is cast back to Carto::UpdatableMode in the test, so the enum
// needs no registration as a meta type. Plain literals fit the QString column because Qt Test
// stores a const char* as a QString.
void TestProjectScene::storeCommands_data()
{
    QTest::addColumn<QString>("projection");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QQuaternion>("orientation");
    QTest::addColumn<QStringList>("commands");
    const QQuaternion identity;
    // The quaternion is written with its scalar part first, so the identity reads "1 0 0 0".
    const QString centre = QStringLiteral("CMD PROP ProjectionCenter \"1 0 0 0\"");
    QTest::newRow("identity centre") << "Equirectangular" << 0 << identity << QStringList{centre};
    QTest::newRow("Mercator") << "Mercator" << 0 << identity << QStringList{centre};
    QTest::newRow("mirrored sky view") << "Equirectangular" << 2 << identity << QStringList{centre};
    // Four components of 0.5 give a unit quaternion, since 4 * 0.25 = 1, and stand for a turn of
    // 120 degrees about the (1, 1, 1) axis. As 0.5 is exact in a float, the expected text needs no
    // rounding.
    QTest::newRow("turned centre") << "Equirectangular" << 0 << QQuaternion(0.5f, 0.5f, 0.5f, 0.5f)
                                   << QStringList{QStringLiteral("CMD PROP ProjectionCenter \"0.5 0.5 0.5 0.5\"")};
    // The zenith view's centre cannot be dragged: nothing to restore.
    QTest::newRow("zenith view") << "Equirectangular" << 4 << identity << QStringList();
}

// Needs no init(): the commands are derived from the projection that the constructor has already
// created.
void TestProjectScene::storeCommands()
{
    QFETCH(QString, projection);
    QFETCH(int, mode);
    QFETCH(QQuaternion, orientation);
    QFETCH(QStringList, commands);
    SceneProject scene(projection, static_cast<Carto::UpdatableMode>(mode));
    // In the identity rows the projection is left untouched, so they check the orientation it
    // starts with rather than one that was set here.
    if (!orientation.isIdentity())
        scene.project->getProjection()->setOrientation(orientation);
    QCOMPARE(scene.project->getStoreCommands(), commands);
}

void TestProjectScene::timeModeSwitchesDragging()
{
    SceneProject scene;
    scene.init();
    Carto::Track* moonTrack = scene.project->getTrackHelper(scene.moon)->getTrack();
    Carto::Track* sunTrack = scene.project->getTrackHelper(scene.sun)->getTrack();
    // Calling by name goes through the meta-object, so C++ access rules do not matter, but a
    // renamed slot is noticed only at run time: invokeMethod() then returns false, which is why
    // its result is verified. In the same thread the call is direct, so its effect can be checked
    // on the next line.
    QVERIFY(QMetaObject::invokeMethod(scene.project.get(), "slotOnSimulationTimeModeChanged", Q_ARG(bool, true)));
    QVERIFY(!moonTrack->isDragEnabled());
    QVERIFY(!sunTrack->isDragEnabled());
    QVERIFY(QMetaObject::invokeMethod(scene.project.get(), "slotOnSimulationTimeModeChanged", Q_ARG(bool, false)));
    QVERIFY(moonTrack->isDragEnabled());
    QVERIFY(sunTrack->isDragEnabled());
}

// A threshold is limited to 0..100 and loses its fraction: 150.7 becomes 100, -3.0 becomes 0, and
// 42.9 becomes 42, where rounding would give 43.
void TestProjectScene::coverageThresholds_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("above 100") << 150.7 << 100;
    QTest::newRow("negative") << -3.0 << 0;
    QTest::newRow("fraction truncated") << 42.9 << 42;
    QTest::newRow("bounds") << 100.0 << 100;
}

void TestProjectScene::coverageThresholds()
{
    QFETCH(double, value);
    QFETCH(int, stored);
    // Both thresholds are globals that outlast the scene, so their values are kept here for the
    // end of the test.
    const int significant = sensorCoverageSignificantThreshold;
    const int merging = sensorCoverageMergingThreshold;
    SceneProject scene;
    scene.project->slotSetSensorCoverageSignificantThreshold(value);
    QCOMPARE(sensorCoverageSignificantThreshold, stored);
    // Setting one threshold must leave the other alone, so the merging value is compared with its
    // saved copy before its own slot is called.
    QCOMPARE(sensorCoverageMergingThreshold, merging);
    scene.project->slotSetSensorCoverageMergingThreshold(value);
    QCOMPARE(sensorCoverageMergingThreshold, stored);
    sensorCoverageSignificantThreshold = significant;
    sensorCoverageMergingThreshold = merging;
}

void TestProjectScene::trackSamplingResolution()
{
    // The step is a global too and is saved in the same way.
    const MyDuration before = Carto::trackSamplingStep;
    SceneProject scene;
    scene.project->slotSetTrackSamplingResolution(30);
    QCOMPARE(Carto::trackSamplingStep, MyDuration(0, 30.0));
    // A resolution of 0 is ignored: the step remains at the 30 set by the call before.
    scene.project->slotSetTrackSamplingResolution(0);
    QCOMPARE(Carto::trackSamplingStep, MyDuration(0, 30.0));
    Carto::trackSamplingStep = before;
}

void TestProjectScene::bodySlots_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("moonChanges");
    QTest::addColumn<bool>("earthChanges");
    // Each of the three slots gets the same three names, which makes nine rows; the three rows for
    // the reference body are added one by one below, because its outcome depends on the slot.
    for (const char* slot : {"grid", "icon", "track"}) {
        QTest::addRow("%s, the Moon", slot) << slot << "Moon" << true << false;
        QTest::addRow("%s, an unknown name", slot) << slot << "Mars" << false << false;
        QTest::addRow("%s, a layer's name", slot) << slot << "Earth|Relief" << false << false;
    }
    QTest::newRow("grid, the reference") << "grid"
                                         << "Earth" << false << true;
    // The reference has no icon and no track: nothing to switch.
    QTest::newRow("icon, the reference") << "icon"
                                         << "Earth" << false << false;
    QTest::newRow("track, the reference") << "track"
                                          << "Earth" << false << false;
}

// Every row compares the state of both bodies before and after one call, so it shows that the
// named body changed and also that the other did not.
void TestProjectScene::bodySlots()
{
    QFETCH(QString, slot);
    QFETCH(QString, name);
    QFETCH(bool, moonChanges);
    QFETCH(bool, earthChanges);
    SceneProject scene;
    scene.init();
    // What each slot switches on a body: its grid, its icon, its track.
    auto state = [&](Body* body) -> bool {
        if (slot == QLatin1String("grid"))
            return body->getPlanetographicGrid()->getCurves().isVisible();
        // A body without an icon, and below one without a track helper, reads as "not visible"
        // both before and after. That is how the rows for the reference come out as unchanged
        // instead of failing on a null pointer.
        if (slot == QLatin1String("icon"))
            return body->getIcon() && body->getIcon()->isVisible();
        Carto::TrackHelper* helper = scene.project->getTrackHelper(body);
        return helper && helper->getTrack()->isVisible();
    };
    const bool moonBefore = state(scene.moon);
    const bool earthBefore = state(scene.earth);
    // The value sent must differ from the current one, or a working slot would look as if it had
    // done nothing. The grid call uses the opposite of the Earth's state for both bodies, so the
    // Moon's grid row relies on the two grids starting alike.
    const bool wanted = !moonBefore;
    if (slot == QLatin1String("grid"))
        scene.project->slotEnablePlanetographicGrid(name, !earthBefore);
    else if (slot == QLatin1String("icon"))
        scene.project->slotEnableSubEntityPoint(name, wanted);
    else
        scene.project->slotEnableTrack(name, wanted);
    QCOMPARE(state(scene.moon) != moonBefore, moonChanges);
    QCOMPARE(state(scene.earth) != earthBefore, earthChanges);
}

void TestProjectScene::layerSlots_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("emitted");
    // The second column is the short name that the signals should carry; an empty one means that
    // no signal may be emitted at all.
    QTest::newRow("the Earth's layer") << "Earth|Relief"
                                       << "Relief";
    QTest::newRow("a short name") << "Relief" << QString();
    QTest::newRow("unknown") << "Earth|Clouds" << QString();
    QTest::newRow("a body") << "Earth" << QString();
}

// Works without init(), as the signals are watched on the project itself and no layer has to
// react. Both spies must be connected before the slots are called.
void TestProjectScene::layerSlots()
{
    QFETCH(QString, fullName);
    QFETCH(QString, emitted);
    SceneProject scene;
    QSignalSpy visibility(scene.project.get(), &Project::sigChangeLayerVisibility);
    QSignalSpy opacity(scene.project.get(), &Project::sigChangeLayerOpacity);
    scene.project->slotChangeLayerVisibility(fullName, true);
    scene.project->slotChangeLayerOpacity(fullName, 0.25);
    if (emitted.isEmpty()) {
        QCOMPARE(visibility.size(), 0);
        QCOMPARE(opacity.size(), 0);
        return;
    }
    QCOMPARE(visibility.size(), 1);
    // The spy keeps each emission as a list of QVariants, so name and value are compared together.
    // The opacity 0.25 is exact in binary and can be compared for equality.
    QCOMPARE(visibility.first(), (QVariantList{emitted, true}));
    QCOMPARE(opacity.size(), 1);
    QCOMPARE(opacity.first(), (QVariantList{emitted, 0.25}));
}

void TestProjectScene::trackWindow()
{
    SceneProject scene;
    scene.init();
    // The two durations differ so that a mix-up of before and after would be noticed.
    scene.project->slotSetTrackWindow(QStringLiteral("Moon"), MyDuration(0, 600.0), MyDuration(0, 1200.0));
    MyDuration before;
    MyDuration after;
    scene.project->getTrackHelper(scene.moon)->getTrackWindow(&before, &after);
    QCOMPARE(before, MyDuration(0, 600.0));
    QCOMPARE(after, MyDuration(0, 1200.0));
    // A body without helper and an unknown name change nothing and do not fail.
    scene.project->slotSetTrackWindow(QStringLiteral("Earth"), MyDuration(0, 1.0), MyDuration(0, 1.0));
    scene.project->slotSetTrackWindow(QStringLiteral("Nowhere"), MyDuration(0, 1.0), MyDuration(0, 1.0));
}

void TestProjectScene::terminatorsByView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("referenceKind");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("moonCircles");
    // The last column counts the circles that the Moon itself owns; the body on which they are
    // drawn lists them among its terminators.
    QTest::newRow("surface: the Moon's circle on the reference") << 0 << 2 << "Earth" << 1;
    QTest::newRow("sky view from the satellite: no reference body") << 2 << 3 << "Earth|Sat" << 0;
}

void TestProjectScene::terminatorsByView()
{
    QFETCH(int, mode);
    QFETCH(int, referenceKind);
    QFETCH(QString, reference);
    QFETCH(int, moonCircles);
    SceneProject scene(QStringLiteral("Equirectangular"), static_cast<Carto::UpdatableMode>(mode), referenceKind,
                       reference);
    scene.init();
    // One day-night terminator per body, all switched with the sun's circles.
    QCOMPARE(scene.sun->getCircles().size(), 2);
    // In the surface view the Earth carries three: its day-night line, the satellite's circle and
    // the Moon's circle. In the sky view the Moon has no circle, which leaves two. The sun's two
    // circles are the day-night lines of the Earth and the Moon.
    QCOMPARE(scene.earth->getTerminators().size(), mode == 0 ? 3 : 2);
    QCOMPARE(scene.moon->getTerminators().size(), 1);
    // The satellite's circle is drawn on its orbital body.
    QCOMPARE(scene.satellite->getCircles().size(), 1);
    QVERIFY(scene.earth->getTerminators().contains(scene.satellite->getCircles().first()));
    QCOMPARE(scene.moon->getCircles().size(), moonCircles);
    // In the second row the satellite is itself the scene's reference, and it has no track helper
    // there.
    QCOMPARE(bool(scene.project->getTrackHelper(scene.satellite)), mode == 0);
}

// Follows the satellite's part switches together with the switch for the whole satellite. A part
// is seen only while both are on, and switching the whole leaves the part switches as they were.
void TestProjectScene::satelliteParts()
{
    SceneProject scene;
    scene.init();
    Carto::Satellite* sat = scene.satellite;
    Carto::Track* track = scene.project->getTrackHelper(sat)->getTrack();
    Carto::Terminator* circle = sat->getCircles().first();
    // The order of the flags in all comparisons below is sub-point, circle, track.
    auto shown = [&]() { return QVector<bool>{sat->isSubPointVisible(), circle->isVisible(), track->isVisible()}; };
    // Everything on, as the broker would have it.
    scene.project->slotEnableSubEntityPoint(QStringLiteral("Earth|Sat"), true);
    scene.project->slotEnableVisibilityCircle(QStringLiteral("Earth|Sat"), true);
    scene.project->slotEnableTrack(QStringLiteral("Earth|Sat"), true);
    QCOMPARE(shown(), (QVector<bool>{true, true, true}));

    // The worked example: the track off, then the whole satellite off, then toggled back.
    scene.project->slotEnableTrack(QStringLiteral("Earth|Sat"), false);
    QCOMPARE(shown(), (QVector<bool>{true, true, false}));
    scene.project->slotHierarchyVisibility(QStringLiteral("Earth|Sat"), false);
    QCOMPARE(shown(), (QVector<bool>{false, false, false}));
    // Toggling brings the whole satellite back, but not the track: its own switch was turned off
    // before and is still off, hence true, true, false.
    scene.project->slotToggleSatellitesVisible();
    QCOMPARE(shown(), (QVector<bool>{true, true, false}));

    // A part switched while "all" is off stays hidden until "all" comes back.
    scene.project->slotHierarchyVisibility(QStringLiteral("Earth|Sat"), false);
    // The new value is only remembered at this point; it takes effect with the hierarchy call two
    // lines further down.
    scene.project->slotEnableTrack(QStringLiteral("Earth|Sat"), true);
    QVERIFY(!track->isVisible());
    scene.project->slotHierarchyVisibility(QStringLiteral("Earth|Sat"), true);
    QVERIFY(track->isVisible());

    // Axes go directly to the satellite; a body's name is no satellite.
    scene.project->slotEnableSatelliteFrameAxes(QStringLiteral("Earth|Sat"), true);
    QVERIFY(sat->isSatelliteAxesVisible());
    scene.project->slotEnableQSWFrameAxes(QStringLiteral("Earth"), true);
    QVERIFY(!sat->isQSWAxesVisible());
}

void TestProjectScene::freshAndToggledState()
{
    SceneProject scene;
    scene.init();
    Carto::PartVisibilityHelper& parts = scene.project->partVisibility();
    // Before anything has been switched, every one of these names reads as visible, even "halo",
    // which is no known part.
    for (const char* part : {"all", "subPoint", "circle", "eclipseCircle", "track", "stationlinks", "halo"})
        QVERIFY(parts.isPartVisible(scene.satellite, QString::fromLatin1(part)));

    // "toggle" is an action and not a part: it changes "all" and is not stored under its own name.
    // Passing true here turns a visible satellite off, so the argument is not simply copied into
    // "all".
    parts.setSatellitePart(scene.satellite, QStringLiteral("toggle"), true);
    QVERIFY(!parts.isPartVisible(scene.satellite, QStringLiteral("all")));
    QVERIFY(!parts.isStored(QStringLiteral("Earth|Sat"), QStringLiteral("toggle")));
    parts.setSatellitePart(scene.satellite, QStringLiteral("toggle"), false);
    QVERIFY(parts.isPartVisible(scene.satellite, QStringLiteral("all")));
    QVERIFY(parts.storedSwitch(QStringLiteral("Earth|Sat"), QStringLiteral("all")));

    // An unknown part is kept and changes nothing.
    const bool subPoint = scene.satellite->isSubPointVisible();
    parts.setSatellitePart(scene.satellite, QStringLiteral("halo"), false);
    QVERIFY(parts.isStored(QStringLiteral("Earth|Sat"), QStringLiteral("halo")));
    QCOMPARE(scene.satellite->isSubPointVisible(), subPoint);
}

void TestProjectScene::trackedStarsAreRestored()
{
    // Stars are tracked in the sky view, here from the satellite.
    SceneProject scene(QStringLiteral("Equirectangular"), Carto::SkyMode, 3, QStringLiteral("Earth|Sat"));
    auto* catalogue = dynamic_cast<Carto::StarCatalog*>(scene.project->getSky()->getStarCatalog());
    QVERIFY(catalogue);
    // Three stars are in the catalogue but only two are tracked later; 32349 must therefore be
    // missing from the result.
    catalogue->addStar(677, 0.1, 29.1, 2.1);
    catalogue->addStar(113, 0.02, -10.0, 5.0);
    catalogue->addStar(32349, 1.77, -16.7, -1.46);
    scene.init();
    scene.project->slotSetStarTrackList({QStringLiteral("677"), QStringLiteral("113")});
    // The star command comes ahead of the projection centre. Its expected text is built from the
    // catalogue's own list, so this comparison does not depend on the order in which the catalogue
    // returns the stars.
    QCOMPARE(scene.project->getStoreCommands(),
             (QStringList{QStringLiteral("CMD PROP StarTrackList %1").arg(catalogue->getTrackedStarList().join(' ')),
                          QStringLiteral("CMD PROP ProjectionCenter \"1 0 0 0\"")}));
    QStringList tracked = catalogue->getTrackedStarList();
    // Sorting a copy removes that order and checks which stars are tracked. The sort compares
    // text, and "113" comes before "677" either way.
    tracked.sort();
    QCOMPARE(tracked, (QStringList{QStringLiteral("113"), QStringLiteral("677")}));
}

void TestProjectScene::createROI_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("coordinates");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QStringList>("warnings");
    // Each rejected text gives one warning in the order of the input, with the text put in place
    // of %1. The second message follows at the end when no coordinate is left.
    const QString ignored = QStringLiteral("Ignoring invalid coordinate (\"%1\") in ROI \"Zone\")");
    const QString none = QStringLiteral("Could not create ROI \"Zone\" (no valid coordinates where found)");
    QTest::newRow("two good points among bad ones") << "Earth" << QStringList{"10,20", "", "30;40", "50,60"} << true
                                                    << QStringList{ignored.arg(QString()), ignored.arg("30;40")};
    QTest::newRow("only invalid texts") << "Earth" << QStringList{"", "abc", "1"} << false
                                        << QStringList{ignored.arg(QString()), ignored.arg("abc"), ignored.arg("1"),
                                                       none};
    QTest::newRow("nan and inf are no place") << "Earth" << QStringList{"nan,3", "4,inf"} << false
                                              << QStringList{ignored.arg("nan,3"), ignored.arg("4,inf"), none};
    // Only the first two parts are read, without a warning, and a single valid point is enough for
    // the region to be created.
    QTest::newRow("further parts ignored") << "Earth" << QStringList{"1,2,3"} << true << QStringList();
    // The body is looked up first: there is one warning about it and none about the coordinates.
    QTest::newRow("unknown body") << "Vulcan" << QStringList{"10,20"} << false
                                  << QStringList{QStringLiteral("No body \"Vulcan\" for ROI \"Zone\"")};
}

void TestProjectScene::createROI()
{
    QFETCH(QString, body);
    QFETCH(QStringList, coordinates);
    QFETCH(bool, created);
    QFETCH(QStringList, warnings);
    SceneProject scene;
    scene.init();
    // Opened only after init(), so that the exact comparison below sees the messages of the
    // creation and nothing earlier.
    MessageLog log;
    scene.project->slotCreateROI(QStringLiteral("Zone"), body, coordinates, scene.scene.get(), scene.updater.get());
    QCOMPARE(ownWarnings(log), warnings);
    QCOMPARE(scene.earth->getROIs().size(), created ? 1 : 0);
    QCOMPARE(scene.moon->getROIs().size(), 0);
    if (!created)
        return;
    auto* roi = dynamic_cast<Carto::ROI*>(scene.earth->getROIs().first());
    QVERIFY(roi);
    QCOMPARE(roi->getFullName(), QStringLiteral("Earth|Zone"));
    QVERIFY(!roi->isInvalid());
    QVERIFY(scene.updater->isRegistered(roi));
    // Made at the broker's request, it shows by its own switches until the body's are sent.
    QVERIFY(regionShown(roi));
    scene.project->slotEnableAllROI(QStringLiteral("Earth"), false);
    QVERIFY(!regionShown(roi));
    scene.project->slotEnableAllROI(QStringLiteral("Earth"), true);
    QVERIFY(regionShown(roi));
}

void TestProjectScene::createdRegionLiesAtItsPoints_data()
{
    // Each text is "latitude,longitude"; the region's outline runs through every point, in order.
    QTest::addColumn<QStringList>("coordinates");
    // A longitude of 120 could not be a latitude, so exchanging the two values would leave no
    // valid place. In the last row both values stay below 90 and an exchanged pair would still be
    // a place on the map, so only the comparison of positions can reveal it.
    QTest::newRow("longitude above 90") << QStringList{"10,120", "20,130", "10,130"};
    QTest::newRow("south and west") << QStringList{"-35,-100", "-30,-95", "-40,-95"};
    QTest::newRow("both below 90: order matters") << QStringList{"10,20", "20,30", "10,30"};
}

// Creates a region and compares its drawn outline, point by point, with the projected input.
void TestProjectScene::createdRegionLiesAtItsPoints()
{
    QFETCH(QStringList, coordinates);
    SceneProject scene;
    scene.init();
    scene.project->slotEnableAllROI(QStringLiteral("Earth"), true);
    scene.project->slotCreateROI(QStringLiteral("Zone"), QStringLiteral("Earth"), coordinates, scene.scene.get(),
                                 scene.updater.get());
    // As the controller does after the creation.
    scene.updater->updateOnProjectionChanged(at("2024-01-01T00:00:00"));
    QCOMPARE(scene.earth->getROIs().size(), 1);
    auto* roi = dynamic_cast<Carto::ROI*>(scene.earth->getROIs().first());
    QVERIFY(roi && !roi->isInvalid());
    // One item with one polygon is expected because none of the regions comes near the map's edge
    // at longitude 180, where an outline would have to be split.
    QCOMPARE(roi->getItems().size(), 1);
    const QList<QPolygonF> polygons = roi->getItems().first()->getPolygons();
    QCOMPARE(polygons.size(), 1);
    const QPolygonF& outline = polygons.first();
    // The outline may hold more points than were given; only the leading ones are compared, index
    // by index.
    QVERIFY(outline.size() >= coordinates.size());
    for (int i = 0; i < coordinates.size(); ++i) {
        const QStringList parts = coordinates.at(i).split(QLatin1Char(','));
        // The latitude comes first, so "10,120" becomes GeoCoord(10, 120). Using the current
        // projection for the expected point means that the test checks where the region is placed,
        // not the projection formula.
        const QPointF expected =
            Geometry::currentProjection->project(Geometry::GeoCoord(parts.at(0).toDouble(), parts.at(1).toDouble()));
        QVERIFY2(QLineF(outline.at(i), expected).length() < 1e-6,
                 qPrintable(QStringLiteral("point %1 (%2) drawn at (%3, %4), not at (%5, %6)")
                                .arg(i)
                                .arg(coordinates.at(i))
                                .arg(outline.at(i).x())
                                .arg(outline.at(i).y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
}

// A region is shown when its own switch and the body's regions switch are both on; each is stored
// separately, so changing one never alters the other.
void TestProjectScene::regionSwitches()
{
    SceneProject scene;
    scene.init();
    scene.project->slotCreateROI(QStringLiteral("Zone"), QStringLiteral("Earth"), {"10,20", "20,30", "10,30"},
                                 scene.scene.get(), scene.updater.get());
    auto* roi = dynamic_cast<Carto::ROI*>(scene.earth->getROIs().first());
    QVERIFY(roi);
    // The body's switch off: the region's own switch is kept, and shown once the body allows.
    scene.project->slotEnableROI(QStringLiteral("Earth|Zone"), true);
    QVERIFY(!regionShown(roi));
    scene.project->slotEnableAllROI(QStringLiteral("Earth"), true);
    QVERIFY(regionShown(roi));
    scene.project->slotEnableROI(QStringLiteral("Earth|Zone"), false);
    QVERIFY(!regionShown(roi));
    QVERIFY(!roi->isRegionVisible());
    // The region was hidden by its own switch alone, so the body's switch must still be on.
    QVERIFY(scene.earth->switches().regions);
    // The body switch on again keeps the region's own switch.
    scene.project->slotEnableAllROI(QStringLiteral("Earth"), true);
    QVERIFY(!regionShown(roi));
    // Wrong kinds and unknown names change nothing.
    scene.project->slotEnableAllROI(QStringLiteral("Earth|Sat"), false);
    scene.project->slotEnableROI(QStringLiteral("Earth"), true);
    scene.project->slotEnableROI(QStringLiteral("Earth|Nowhere"), true);
    // The rejected calls asked for the opposite of both stored switches, so one accepted by
    // mistake would show up here.
    QVERIFY(scene.earth->switches().regions);
    QVERIFY(!roi->isRegionVisible());
}

// A station's icon shows when its own switches and its body's all-stations switch are on; its
// label likewise with the all-labels switch. Each switch is kept while another hides the icon.
void TestProjectScene::stationSwitches()
{
    SceneProject scene(QStringLiteral("Equirectangular"), Carto::SurfaceMode, 2, QStringLiteral("Earth"), true);
    scene.init();
    QVERIFY(scene.station);
    Graphics::IconItem* icon = scene.station->getItem();
    QVERIFY(icon);
    // The label has no accessor in use here, so it is found among the icon's children; the loop
    // keeps the first text item and skips the rest.
    Graphics::TextItem* label = nullptr;
    for (QGraphicsItem* child : icon->childItems())
        label = label ? label : dynamic_cast<Graphics::TextItem*>(child);
    QVERIFY(label);
    // The first flag is the icon and the second the label. A label counts as shown only together
    // with its icon, since it is the icon's child.
    auto shown = [&]() { return QVector<bool>{icon->isVisible(), icon->isVisible() && label->isVisible()}; };
    const QString name = QStringLiteral("Earth|Station");
    QCOMPARE(shown(), (QVector<bool>{false, false}));

    // The body's switch first: the station's own icon switch starts off.
    scene.project->slotEnableAllStation(QStringLiteral("Earth"), true);
    QCOMPARE(shown(), (QVector<bool>{false, false}));
    scene.project->slotEnableStation(name, true);
    QCOMPARE(shown(), (QVector<bool>{true, false}));
    // The label needs two switches of its own kind, the body's and the station's, and is checked
    // after both have been sent.
    scene.project->slotEnableAllStationText(QStringLiteral("Earth"), true);
    scene.project->slotEnableStationText(name, true);
    QCOMPARE(shown(), (QVector<bool>{true, true}));
    QVERIFY(scene.earth->switches().stations);
    QVERIFY(scene.earth->switches().stationLabels);

    // Hidden as a whole, then by its body: its own switches come back with either.
    scene.project->slotEnableStation(name, false);
    QCOMPARE(shown(), (QVector<bool>{false, false}));
    // The toggle restores the station as a whole, and the label comes back with it because its own
    // switch was not touched.
    scene.project->slotToggleStationsVisible();
    QCOMPARE(shown(), (QVector<bool>{true, true}));
    scene.project->slotEnableAllStation(QStringLiteral("Earth"), false);
    QCOMPARE(shown(), (QVector<bool>{false, false}));
    scene.project->slotEnableAllStation(QStringLiteral("Earth"), true);
    QCOMPARE(shown(), (QVector<bool>{true, true}));
    scene.project->slotEnableStationText(name, false);
    QCOMPARE(shown(), (QVector<bool>{true, false}));
    scene.project->slotEnableStationText(name, true);

    // The sub-point switch sets the icon itself.
    scene.project->slotEnableSubEntityPoint(name, false);
    QCOMPARE(shown(), (QVector<bool>{false, false}));
    scene.project->slotEnableSubEntityPoint(name, true);
    QCOMPARE(shown(), (QVector<bool>{true, true}));

    // Wrong kinds and unknown names change nothing.
    scene.project->slotEnableStation(QStringLiteral("Earth|Sat"), false);
    scene.project->slotEnableStation(QStringLiteral("Earth"), false);
    scene.project->slotEnableStation(QStringLiteral("Earth|Nowhere"), false);
    scene.project->slotEnableAllStation(QStringLiteral("Earth|Station"), false);
    scene.project->slotEnableAllStation(QStringLiteral("Mars"), false);
    scene.project->slotEnableAllStationText(QStringLiteral("Earth|Sat"), false);
    QCOMPARE(shown(), (QVector<bool>{true, true}));
}

// Supplies a main() with a QApplication, which the QGraphicsView in SceneProject needs as a
// widget. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestProjectScene)
#include "tst_ProjectScene.moc"
