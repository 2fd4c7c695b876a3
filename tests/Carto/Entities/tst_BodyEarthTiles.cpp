/*
 * Checks which kind of graphic layer a body builds when a fine tile pyramid of the Earth is
 * installed. The suite writes the pyramid once at the place where the tile layer resolves its
 * path, and each row then initialises one body with a recording scene and looks at the layers that
 * arrive there. The Earth with just its built-in layer on an equirectangular map gets tiles; a
 * change of projection, a second layer or another name gives plain textures. The directory is
 * removed at the end.
 */
#include "Carto/Entities/Body.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Graphics/WorldScene.h"
#include "Layers/GraphicLayer.h"
#include "Layers/GraphicTextureLayer.h"
#include "Layers/GraphicTileMapLayer.h"

#include "MessageLog.h"
#include "TilePyramid.h"

#include <BuiltinLayer.h>
#include <CommonBody.h>
#include <CommonProject.h>
#include <LayerManager.h>
#include <LocalTileMapLayer.h>
#include <ProjectBuilder.h>
#include <TextureLayer.h>

#include <QDir>
#include <QGraphicsView>
#include <QtTest>

#include <memory>

// A program of its own, built into a directory of its own: it lays out the Earth's fine tile
// pyramid where the suite installs it relative to the program, which no other test may see.

using namespace Orbiscan;
using Carto::Body;

namespace {

// Has to stay the path the body looks under; otherwise the first row would find no pyramid.
const QString pyramidPath = QStringLiteral("../Viewer3D/bin/extras/BMNG/textures/hires/BMNG");

// Notes each layer in the order of arrival and passes it on, so the scene works as usual. The list
// does not own the layers and must not be read once the scene is gone.
class RecordingScene : public Graphics::WorldScene
{
public:
    using WorldScene::WorldScene;
    void addLayer(Layers::GraphicLayer* layer) override
    {
        layers.append(layer);
        WorldScene::addLayer(layer);
    }
    QList<Layers::GraphicLayer*> layers;
};

} // namespace

class TestBodyEarthTiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void earthTakesThePyramid_data();
    void earthTakesThePyramid();

private:
    QString root_;
    // The topmost directory this program made, removed at the end.
    QString made_;
};

void TestBodyEarthTiles::initTestCase()
{
    root_ = Structure::Layers::LocalTileMapLayer::getAbsoluteTileMapPath(pyramidPath);
    // An existing directory stops the suite: it may be a real installation, which the test must
    // neither use nor delete.
    QVERIFY2(!QDir(root_).exists(), qPrintable(root_));
    QDir top(QCoreApplication::applicationDirPath() + QStringLiteral("/../../Viewer3D"));
    QVERIFY(!top.exists());
    // Set after both checks and before writing. A directory that was already there is thus not
    // removed, while a pyramid written in part is.
    made_ = top.absolutePath();
    QVERIFY(TilePyramid::writePyramid(root_, 0, 16));
}

void TestBodyEarthTiles::cleanupTestCase()
{
    // Empty when the set-up stopped at one of its checks; nothing was made then, so nothing is
    // removed.
    if (!made_.isEmpty())
        QDir(made_).removeRecursively();
}

void TestBodyEarthTiles::earthTakesThePyramid_data()
{
    // The first row meets every condition for tiles, and each further row breaks one of them, so a
    // failure points at the condition concerned.
    QTest::addColumn<QString>("bodyName");
    QTest::addColumn<QString>("projection");
    QTest::addColumn<bool>("extraLayer");
    QTest::addColumn<bool>("tiles");
    QTest::newRow("Earth, equirectangular, built-in only") << "Earth"
                                                           << "Equirectangular" << false << true;
    QTest::newRow("Earth, Mercator") << "Earth"
                                     << "Mercator" << false << false;
    QTest::newRow("Earth with a second layer") << "Earth"
                                               << "Equirectangular" << true << false;
    QTest::newRow("another body named Mars") << "Mars"
                                             << "Equirectangular" << false << false;
}

void TestBodyEarthTiles::earthTakesThePyramid()
{
    QFETCH(QString, bodyName);
    QFETCH(QString, projection);
    QFETCH(bool, extraLayer);
    QFETCH(bool, tiles);

    std::unique_ptr<Geometry::Projection> shown;
    if (projection == QLatin1String("Mercator"))
        shown = std::make_unique<Geometry::MercatorProjection>();
    else
        shown = std::make_unique<Geometry::EquirectangularProjection>();
    Geometry::setCurrentProjection(shown.get());
    Carto::Factory factory;
    ProjectBuilder builder(&factory);
    builder.setTimeSpan(MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00")),
                        MyTime::fromCcsdsString(QStringLiteral("2024-01-02T00:00:00")));
    // Held by pointer so that it can be destroyed by hand at the end, after the bodies but before
    // the projection.
    auto scene = std::make_unique<RecordingScene>(shown.get());
    QGraphicsView view(scene.get());
    Carto::Updater updater(Carto::SurfaceMode);
    CommonBody* common = builder.addBody(bodyName, 6378.137);
    common->setEphemerisMode(CommonBody::eEphemerisCustom);
    builder.setConstantPosition(common, QVector3D());
    auto* body = dynamic_cast<Body*>(common);
    QVERIFY(body);
    // The layer is called Earth in the Mars row too, so there it is the name of the body that
    // rules out the tiles. Layers are added before init, which turns them into graphic ones.
    body->getLayerManager()->addLayer(new Structure::Layers::BuiltinLayer(builder.project(), QStringLiteral("Earth")));
    if (extraLayer)
        body->getLayerManager()->addLayer(
            new Structure::Layers::TextureLayer(builder.project(), QStringLiteral("Night"), QStringLiteral("/no.png")));

    body->setParentTransform(nullptr);
    body->setReferenceMode(Carto::SurfaceMode);
    body->init(scene.get(), &updater);

    if (tiles) {
        // The tiles take the place of the built-in texture instead of joining it: one layer in
        // all, still under the name Earth.
        QCOMPARE(scene->layers.size(), 1);
        QVERIFY(qobject_cast<Layers::GraphicTileMapLayer*>(scene->layers.first()));
        QCOMPARE(scene->layers.first()->getName(), QStringLiteral("Earth"));
    } else {
        // One graphic layer for each layer of the body: the built-in one, plus the second where
        // the row adds it. They must be textures and start hidden.
        QCOMPARE(scene->layers.size(), extraLayer ? 2 : 1);
        for (Layers::GraphicLayer* layer : scene->layers) {
            QVERIFY(qobject_cast<Layers::GraphicTextureLayer*>(layer));
            QVERIFY(!qobject_cast<Layers::GraphicTextureLayer*>(layer)->isVisible());
        }
    }

    delete builder.takeProject();
    // The bodies are already deleted with the project, while scene and updater still existed. The
    // scene follows, and the globals are cleared before the projection goes at the end of the
    // function.
    scene.reset();
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

QTEST_MAIN(TestBodyEarthTiles)
#include "tst_BodyEarthTiles.moc"
