/*
 * Runs a reference body through its initialisation and checks which graphic layers reach the
 * scene, in what order, in what state and with which warnings. Each test builds a ReferenceMap for
 * a body and a projection, puts layer descriptions into the body's layer manager, and then starts
 * init(), during which the graphic layers arrive in a recording scene. The descriptions therefore
 * have to be added before init(), and the message log has to exist by then to catch its warnings.
 * The current projection and the current coordinate system are shared by the whole process, so the
 * map clears both when it goes. Two further tests cover a body that is not the reference and the
 * switch of the planetographic grid.
 */
#include "Carto/Entities/Body.h"
#include "Carto/Entities/PlanetographicGrid.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Geometry/PolarProjection.h"
#include "Geometry/RootTransform.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TiledMap.h"
#include "Graphics/Tiles/WebRequester.h"
#include "Graphics/WorldScene.h"
#include "Layers/GraphicLayer.h"
#include "Layers/GraphicTextureLayer.h"
#include "Layers/GraphicTileMapLayer.h"

#include "Deadline.h"
#include "FaultTileServer.h"
#include "MessageLog.h"

#include <BuiltinLayer.h>
#include <CommonBody.h>
#include <CommonProject.h>
#include <Layer.h>
#include <LayerManager.h>
#include <LocalTileMapLayer.h>
#include <ProjectBuilder.h>
#include <TextureLayer.h>
#include <WMSTileMapLayer.h>

#include <QGraphicsView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Orbiscan;
using Carto::Body;

namespace {

// A layer description whose type code no factory knows: building it throws.
class OddLayer : public Structure::Layers::Layer
{
public:
    OddLayer(CommonProject* project, const QString& name)
        : Layer(project, name)
    {
    }
    // failingLayerIsReported() places this type between two valid layers to show that the throw
    // costs only the one layer.
    int getLayerType() const override { return 99; }
};

// A world scene that remembers the layers handed to it, in order.
class RecordingScene : public Graphics::WorldScene
{
public:
    using WorldScene::WorldScene;
    // Records the layer before passing it on, so both lists follow the order of the calls. The
    // entries at one index of the two lists belong to the same layer.
    void addLayer(Layers::GraphicLayer* layer) override
    {
        added.append(layer->getName());
        layers.append(layer);
        WorldScene::addLayer(layer);
    }
    QStringList added;
    // Borrowed pointers: they are valid only while the map that built the layers is alive.
    QList<Layers::GraphicLayer*> layers;
};

// A name that matches none of the three falls through to the equirectangular projection, so a
// misspelt row name would silently test that one. The comparison is case-sensitive.
std::unique_ptr<Geometry::Projection> projectionNamed(const QString& name)
{
    if (name == QLatin1String("Mercator"))
        return std::make_unique<Geometry::MercatorProjection>();
    if (name == QLatin1String("Polar"))
        return std::make_unique<Geometry::PolarProjection>();
    if (name == QLatin1String("Azimuthal"))
        return std::make_unique<Geometry::AzimuthalProjection>();
    return std::make_unique<Geometry::EquirectangularProjection>();
}

// The surface view on a reference body of the project, in the given projection.
struct ReferenceMap
{
    // The builder keeps the factory's address, so the factory has to be declared before it;
    // members are built in this order and destroyed in the reverse one.
    Carto::Factory factory;
    ProjectBuilder builder{&factory};
    std::unique_ptr<Geometry::Projection> projection;
    std::unique_ptr<RecordingScene> scene;
    QGraphicsView view;
    // As a member, the updater outlives the body, which the destructor deletes together with the
    // project.
    Carto::Updater updater{Carto::SurfaceMode};
    // Points into the builder's project and is not deleted on its own.
    Body* body = nullptr;

    ReferenceMap(const QString& bodyName, const QString& projectionName)
        : projection(projectionNamed(projectionName))
    {
        // The projection becomes the current one before the scene and the body are made, so
        // whatever they look up while being built finds the projection under test.
        Geometry::setCurrentProjection(projection.get());
        scene = std::make_unique<RecordingScene>(projection.get());
        view.setScene(scene.get());
        builder.setTimeSpan(MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00")),
                            MyTime::fromCcsdsString(QStringLiteral("2024-01-02T00:00:00")));
        // The same radius serves for each body name, Mars included; no check here depends on it.
        CommonBody* common = builder.addBody(bodyName, 6378.137);
        // With a custom ephemeris, the constant position set next places the body at the origin.
        common->setEphemerisMode(CommonBody::eEphemerisCustom);
        builder.setConstantPosition(common, QVector3D());
        // The builder returns the general type. The cast gives null if the factory did not build a
        // Carto body.
        body = dynamic_cast<Body*>(common);
    }
    // Tears down in a fixed order: the project with its body, then the scene, then the two global
    // pointers. The projection is a member and still exists while the pointer to it is cleared, so
    // no later test finds a dangling one.
    ~ReferenceMap()
    {
        // The body's grid leaves the scene before the scene goes.
        delete builder.takeProject();
        scene.reset();
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }

    void add(Structure::Layers::Layer* layer) { body->getLayerManager()->addLayer(layer); }
    // Describes a texture whose picture does not exist. The graphic layer is still built, and the
    // loader's complaint is dropped by layerWarnings(). Without a projection name the layer suits
    // any map, as the "empty name" rows show.
    Structure::Layers::Layer* texture(const QString& name, const QString& projectionName = QString())
    {
        auto* layer = new Structure::Layers::TextureLayer(builder.project(), name, QStringLiteral("/no/such.png"));
        layer->setProjectionName(projectionName);
        return layer;
    }
    // Makes the body the reference of the surface view and builds its layers. The reference mode
    // must be set before init(): otherBodiesGetNoLayers() leaves that step out and gets an empty
    // scene.
    void initAsReference()
    {
        body->setParentTransform(nullptr);
        body->setReferenceMode(Carto::SurfaceMode);
        body->init(scene.get(), &updater);
    }
};

// The warnings of the layer code; the texture loaders report missing pictures from their
// threads at any time.
QStringList layerWarnings(const MessageLog& log)
{
    QStringList warnings = log.warnings();
    // Only texts that begin with this phrase are dropped, and the rest keep their order, so
    // callers can compare the whole list.
    warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                  [](const QString& text) {
                                      return text.startsWith(QLatin1String("Could not load the following texture"));
                                  }),
                   warnings.end());
    return warnings;
}

// Gives null for a layer of another kind, so the callers check the result before using it.
Layers::GraphicTextureLayer* textureLayer(Layers::GraphicLayer* layer)
{
    return qobject_cast<Layers::GraphicTextureLayer*>(layer);
}

} // namespace

// Qt Test calls a slot once for each row of its _data partner. The maps are local to the slots, so
// each row starts with a new body, scene and log.
class TestBodyLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void earthBuiltinLayerWithoutTileDirectory_data();
    void earthBuiltinLayerWithoutTileDirectory();
    void projectionCompatibility_data();
    void projectionCompatibility();
    void webLayerOnEachMap_data();
    void webLayerOnEachMap();
    void lastDescriptionFirst();
    void failingLayerIsReported();
    void otherBodiesGetNoLayers();
    void gridFollowsTheSwitch();
};

void TestBodyLayers::earthBuiltinLayerWithoutTileDirectory_data()
{
    QTest::addColumn<QString>("projection");
    QTest::newRow("equirectangular, no tile directory") << QStringLiteral("Equirectangular");
    QTest::newRow("Mercator") << QStringLiteral("Mercator");
    QTest::newRow("polar") << QStringLiteral("Polar");
}

// Expects one outcome for the three projections: when the tile directory is missing, the built-in
// layer turns into a single texture layer, hidden but enabled, and nothing is reported.
void TestBodyLayers::earthBuiltinLayerWithoutTileDirectory()
{
    QFETCH(QString, projection);
    // The fine pyramid is not installed beside the test programs.
    QVERIFY(!QDir(Structure::Layers::LocalTileMapLayer::getAbsoluteTileMapPath(
                      QStringLiteral("../Viewer3D/bin/extras/BMNG/textures/hires/BMNG")))
                 .exists());
    ReferenceMap map(QStringLiteral("Earth"), projection);
    map.add(new Structure::Layers::BuiltinLayer(map.builder.project(), QStringLiteral("Blue Marble")));
    // Created after the map, so only messages from init() onwards count.
    MessageLog log;
    map.initAsReference();

    // Comparing the whole list also proves that no second layer was added.
    QCOMPARE(map.scene->added, QStringList{QStringLiteral("Blue Marble")});
    Layers::GraphicTextureLayer* layer = textureLayer(map.scene->layers.first());
    QVERIFY(layer);
    QVERIFY(!layer->isVisible());
    QVERIFY(layer->isEnabled());
    QVERIFY(layerWarnings(log).isEmpty());
}

// Pairs the map's projection with the name written in the layer. An empty name fits everywhere,
// and upper or lower case makes no difference; any other name is a mismatch.
void TestBodyLayers::projectionCompatibility_data()
{
    QTest::addColumn<QString>("projection");
    QTest::addColumn<QString>("layerProjection");
    QTest::addColumn<bool>("compatible");
    QTest::newRow("empty name, equirectangular") << "Equirectangular" << QString() << true;
    QTest::newRow("empty name, Mercator") << "Mercator" << QString() << true;
    QTest::newRow("same name") << "Mercator"
                               << "Mercator" << true;
    QTest::newRow("name differing in case only") << "Equirectangular"
                                                 << "EQUIRECTANGULAR" << true;
    QTest::newRow("another projection") << "Equirectangular"
                                        << "Mercator" << false;
    QTest::newRow("another projection, polar map") << "Polar"
                                                   << "Equirectangular" << false;
}

// A mismatch does not keep the layer out of the scene: it is added all the same, but disabled, and
// one warning names both projections. In either case the layer starts hidden.
void TestBodyLayers::projectionCompatibility()
{
    QFETCH(QString, projection);
    QFETCH(QString, layerProjection);
    QFETCH(bool, compatible);
    ReferenceMap map(QStringLiteral("Mars"), projection);
    map.add(map.texture(QStringLiteral("Relief"), layerProjection));
    MessageLog log;
    map.initAsReference();

    QCOMPARE(map.scene->added, QStringList{QStringLiteral("Relief")});
    Layers::GraphicTextureLayer* layer = textureLayer(map.scene->layers.first());
    QVERIFY(layer);
    QVERIFY(!layer->isVisible());
    QCOMPARE(layer->isEnabled(), compatible);
    // The text carries the layer's projection name as the row gives it, then the map's own name
    // for its projection. For the row "another projection" the first bracket reads (Mercator).
    const QStringList expected =
        compatible
            ? QStringList()
            : QStringList{QStringLiteral("Warning: Projection of layer \"Relief\" (%1) is not compatible with the "
                                         "current projection (%2). This layer will be ignored.")
                              .arg(layerProjection, map.projection->getName())};
    QCOMPARE(layerWarnings(log), expected);
}

// A web layer accepts two projections, the equirectangular and the Mercator one; the other two
// maps refuse it.
void TestBodyLayers::webLayerOnEachMap_data()
{
    QTest::addColumn<QString>("projection");
    QTest::addColumn<bool>("compatible");
    QTest::newRow("equirectangular map") << "Equirectangular" << true;
    QTest::newRow("Mercator map") << "Mercator" << true;
    QTest::newRow("polar map: refused") << "Polar" << false;
    QTest::newRow("azimuthal map: refused") << "Azimuthal" << false;
}

// Watches the web layer in two states. While hidden it sends no request on any of the maps; once
// shown, it sends one only where its projection fits. The server records the requests, so silence
// can be checked as well as traffic.
void TestBodyLayers::webLayerOnEachMap()
{
    QFETCH(QString, projection);
    QFETCH(bool, compatible);
    FaultTileServer server;
    QTemporaryDir cache;
    // Set before the map is built, so that files written to the temporary directory land in a
    // folder that QTemporaryDir removes again.
    temporaryDirectory = QDir(cache.path());
    {
        // The inner block destroys the map, and the layer with it, while the server and the cache
        // folder still exist.
        ReferenceMap map(QStringLiteral("Earth"), projection);
        map.add(new Structure::Layers::WMSTileMapLayer(map.builder.project(), QStringLiteral("Tiles"), server.url()));
        MessageLog log;
        map.initAsReference();
        QCOMPARE(map.scene->added, QStringList{QStringLiteral("Tiles")});
        auto* layer = qobject_cast<Layers::GraphicTileMapLayer*>(map.scene->layers.first());
        QVERIFY(layer);
        const QStringList expected =
            compatible
                ? QStringList()
                : QStringList{QStringLiteral("Warning: Projection of layer \"Tiles\" (Equirectangular, Mercator) "
                                             "is not compatible with the current projection (%1). This layer "
                                             "will be ignored.")
                                  .arg(map.projection->getName())};
        QCOMPARE(layerWarnings(log), expected);
        // Hidden, nothing is fetched; shown, only a layer that can be drawn asks for anything. The
        // requester runs on a thread of its own: once it has handled what was queued to it, it
        // shows whether its capabilities still wait for the layer to be shown.
        Graphics::WebRequester* requester = layer->getTiledMap()->getTileManager()->getWebRequester();
        QVERIFY(requester);
        // The blocking call runs the lambda on the requester's thread and returns when it is done,
        // which is why capturing a local by reference works. It would deadlock if the requester
        // lived on the calling thread.
        auto waitsToBeShown = [requester] {
            bool waits = false;
            QMetaObject::invokeMethod(
                requester, [&waits, requester] { waits = requester->isWaitingToBeShown(); },
                Qt::BlockingQueuedConnection);
            return waits;
        };
        // This has to come before the look at the server: the round trip lets the requester finish
        // its queued work, so an empty request list means that nothing was sent, not that nothing
        // was sent yet.
        QVERIFY(waitsToBeShown());
        QVERIFY(server.requests().isEmpty());
        layer->setVisible(true);
        // Showing a refused layer leaves its tiled map hidden.
        QCOMPARE(layer->getTiledMap()->isVisible(), compatible);
        if (compatible) {
            // The request arrives from another thread at an unknown moment, so the test keeps the
            // event loop running until it comes or the deadline passes.
            QVERIFY(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, Deadline::generousMs));
        } else {
            // Here there is no event to wait for. The round trip handles whatever setVisible()
            // queued, and only then is the silence of the server meaningful.
            QVERIFY(waitsToBeShown());
            QVERIFY(server.requests().isEmpty());
        }
    }
    // Done after the block, when the map no longer exists and the cache folder still does.
    temporaryDirectory = QDir(QString());
}

// The scene receives the layers in the reverse order of their descriptions: A, B, C arrive as C,
// B, A.
void TestBodyLayers::lastDescriptionFirst()
{
    ReferenceMap map(QStringLiteral("Mars"), QStringLiteral("Equirectangular"));
    map.add(map.texture(QStringLiteral("A")));
    map.add(map.texture(QStringLiteral("B")));
    map.add(map.texture(QStringLiteral("C")));
    map.initAsReference();
    // The extra parentheses keep the preprocessor from splitting the list at its commas.
    QCOMPARE(map.scene->added, (QStringList{"C", "B", "A"}));
}

// The layers are built from the last to the first: C succeeds, Odd throws, and A must still be
// built. The exception is turned into a single warning and does not leave init().
void TestBodyLayers::failingLayerIsReported()
{
    ReferenceMap map(QStringLiteral("Mars"), QStringLiteral("Equirectangular"));
    map.add(map.texture(QStringLiteral("A")));
    map.add(new OddLayer(map.builder.project(), QStringLiteral("Odd")));
    map.add(map.texture(QStringLiteral("C")));
    MessageLog log;
    map.initAsReference();

    QCOMPARE(map.scene->added, (QStringList{"C", "A"}));
    QCOMPARE(layerWarnings(log).size(), 1);
    // Only the start of the warning is compared; on failure the whole text is printed.
    QVERIFY2(layerWarnings(log).first().startsWith(QStringLiteral("Unknon layer type in")),
             qPrintable(layerWarnings(log).first()));
}

// Initialises a body without making it the reference: its transform hangs under another root, and
// its texture description must not reach the scene.
void TestBodyLayers::otherBodiesGetNoLayers()
{
    ReferenceMap map(QStringLiteral("Mars"), QStringLiteral("Equirectangular"));
    map.add(map.texture(QStringLiteral("A")));
    map.body->setParentTransform(nullptr);
    Geometry::RootTransform top;
    // Hanging the body under a separate root makes that transform the root of the scene in place
    // of the body's own.
    map.body->getTransform()->setParent(&top);
    top.setAsRoot();
    map.body->init(map.scene.get(), &map.updater);
    QVERIFY(map.scene->added.isEmpty());
    // Not the reference, yet it has its grid.
    QVERIFY(map.body->getPlanetographicGrid());
}

// The grid is built, registered with the updater and put into the scene while still hidden, so the
// switch only has to change the visibility of its curves.
void TestBodyLayers::gridFollowsTheSwitch()
{
    ReferenceMap map(QStringLiteral("Mars"), QStringLiteral("Equirectangular"));
    map.initAsReference();
    Carto::PlanetographicGrid* grid = map.body->getPlanetographicGrid();
    QVERIFY(grid);
    QVERIFY(map.updater.isRegistered(grid));
    QCOMPARE(grid->getCurves().scene(), map.scene.get());
    QVERIFY(!grid->getCurves().isVisible());
    map.body->setPlanetographicGridVisible(true);
    QVERIFY(grid->getCurves().isVisible());
    map.body->setPlanetographicGridVisible(false);
    QVERIFY(!grid->getCurves().isVisible());
}

// The include after this line is needed because a class with Q_OBJECT is declared in a source
// file; it brings in the code that moc generates for it.
QTEST_MAIN(TestBodyLayers)
#include "tst_BodyLayers.moc"
