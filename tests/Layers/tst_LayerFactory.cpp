/*
 * Checks which graphic layer the factory builds from a layer description, and how that layer is
 * fed afterwards. One project, with a file location, a start time and a tile on disk, is set up
 * before the first test and shared by the tests that build layers. Each of those creates its own
 * body and factory, passes a description or a strategy in, and inspects the returned layer, which
 * the caller owns, or the exception thrown. The last test looks at the built-in texture images
 * themselves.
 */
#include "Deadline.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TiledMap.h"
#include "Layers/FixedTexture.h"
#include "Layers/GraphicTextureLayer.h"
#include "Layers/GraphicTileMapLayer.h"
#include "Layers/InvalidTileMapException.h"
#include "Layers/LayerFactory.h"
#include "Layers/TimedTexture.h"
#include "Layers/UnknownLayerTypeException.h"

#include "MessageLog.h"
#include "TilePyramid.h"

#include <BuiltinLayer.h>
#include <CommonBody.h>
#include <CommonProject.h>
#include <CommonProjectTime.h>
#include <CyclicTimedTextureLayer.h>
#include <LocalTileMapLayer.h>
#include <TextureLayer.h>
#include <TimedTextureLayer.h>
#include <WMSTileMapLayer.h>

#include <QFutureWatcherBase>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using namespace Orbiscan::Layers;

namespace {

// A description of a type the factory does not know.
class OddLayer : public Structure::Layers::Layer
{
public:
    OddLayer(CommonProject* project, int type)
        : Layer(project, QStringLiteral("Odd"))
        , type_(type)
    {
    }
    // Returns whatever number the test chose, so values outside the known range can be sent
    // through the factory.
    int getLayerType() const override { return type_; }

private:
    int type_;
};

// Stands in for the body: the object whose sigUpdateTexture drives texture layers.
class TextureClock : public QObject
{
    Q_OBJECT
signals:
    // The factory receives this object as a plain QObject and cannot know the class, so the link
    // depends on the signal's name and parameter type; changing either here breaks it.
    void sigUpdateTexture(MyTime updateTime);
};

// Supplies no texture and only notes the times it is asked for, so the update test involves no
// loading.
class HandStrategy : public Carto::TextureStrategy
{
public:
    QString getTexturePath(uint) const override { return QString(); }
    void setLoadedTexture(uint, const QPixmap&) override {}
    QList<MyTime> times;

protected:
    void slotUpdateTexture(MyTime updateTime) override { times << updateTime; }
};

QString strategyPath(GraphicLayer* layer)
{
    auto* texture = qobject_cast<GraphicTextureLayer*>(layer);
    // A layer that is not a texture layer gives an empty string instead of a null dereference.
    return texture ? texture->getStrategy()->getTexturePath(0) : QString();
}

} // namespace

class tst_LayerFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void createGraphicLayer_data();
    void createGraphicLayer();
    void invalidTileMap();
    void textureLayersFollowTheBody();
    void builtinTextures_data();
    void builtinTextures();

private:
    std::unique_ptr<CommonProject> project_;
    // A member, so that it stays alive for as long as it is registered as the current projection;
    // cleanupTestCase() clears that global pointer.
    Geometry::EquirectangularProjection projection_;
    QTemporaryDir tiles_;
};

void tst_LayerFactory::initTestCase()
{
    Geometry::setCurrentProjection(&projection_);
    project_.reset(new CommonProject(nullptr));
    // The relative name maps/clouds.png in the texture row is resolved against this file's
    // directory, giving /data/missions/demo/maps/clouds.png. The file itself is not created here.
    project_->setProjectFileInfo(QFileInfo(QStringLiteral("/data/missions/demo/demo.xml")));
    auto* time = new CommonProjectTime(project_.get());
    // The start lies between 12.0 and 13.0, the span given to /t/a.png in the timed rows, and is
    // also the first time the update test expects.
    time->setStartTime(MyTime(12.25));
    project_->setProjectTime(time);
    // Gives the local tile map row a directory with a real tile in it; invalidTileMap() shows that
    // a directory that does not exist is refused.
    QVERIFY(TilePyramid::writeTile(tiles_.path(), 0, 0, 0, 16));
}

void tst_LayerFactory::cleanupTestCase()
{
    project_.reset();
    Geometry::setCurrentProjection(nullptr);
}

void tst_LayerFactory::createGraphicLayer_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("kind"); // texture class, tile-map mode, or the exception text
    QTest::addColumn<QString>("path");
    // The message carries the factory method's full signature and is compared to the letter, so
    // this literal has to match it exactly.
    const QString unknown =
        QStringLiteral("Unknon layer type in Orbiscan::Layers::GraphicLayer* "
                       "Orbiscan::Layers::LayerFactory::createGraphicLayer(const Structure::Layers::Layer&) const");
    QTest::newRow("0 built-in, Earth: the projection's resource") << "Earth" << 0 << "Orbiscan::Carto::FixedTexture"
                                                                  << ":/textures/earthEquirectangular.png";
    QTest::newRow("0 built-in, Earth in other letter case") << "EARTH" << 0 << "Orbiscan::Carto::FixedTexture"
                                                            << ":/textures/earthEquirectangular.png";
    QTest::newRow("0 built-in, Mars: the body's own file") << "Mars" << 0 << "Orbiscan::Carto::FixedTexture"
                                                           << "/textures/mars.png";
    QTest::newRow("1 texture file: resolved against the project") << "Earth" << 1 << "Orbiscan::Carto::FixedTexture"
                                                                  << "/data/missions/demo/maps/clouds.png";
    QTest::newRow("2 timed textures") << "Earth" << 2 << "Orbiscan::Carto::TimedTexture"
                                      << "/t/a.png";
    QTest::newRow("3 cyclic timed textures") << "Earth" << 3 << "Orbiscan::Carto::TimedTexture"
                                             << "/t/a.png";
    QTest::newRow("4 local tile map") << "Earth" << 4 << "local" << QString();
    QTest::newRow("5 web tile map") << "Earth" << 5 << "web" << QString();
    // 6 and -1 are the nearest values on either side of the accepted range 0 to 5.
    QTest::newRow("6 unknown") << "Earth" << 6 << unknown << QString();
    QTest::newRow("-1 unknown") << "Earth" << -1 << unknown << QString();
}

void tst_LayerFactory::createGraphicLayer()
{
    QFETCH(QString, body);
    QFETCH(int, type);
    QFETCH(QString, kind);
    MessageLog log; // the built-in resources may be missing from the test program
    CommonProject* project = project_.get();
    CommonBody owner(project);
    owner.setName(body);
    // Set for every row, yet only the Mars row expects it: for Earth, in any letter case, the
    // projection's resource takes precedence.
    owner.setBuiltinTextureFile(QStringLiteral("/textures/mars.png"));
    std::unique_ptr<Structure::Layers::Layer> description;
    switch (type) {
    case 0:
        description.reset(new Structure::Layers::BuiltinLayer(project, "Surface"));
        break;
    case 1:
        description.reset(new Structure::Layers::TextureLayer(project, "Surface", "maps/clouds.png"));
        break;
    case 2:
    case 3: {
        // The cyclic layer is used through a pointer to the plain timed one, so both types share
        // the addTexture() call below.
        auto* timed = type == 2 ? new Structure::Layers::TimedTextureLayer(project, "Surface")
                                : new Structure::Layers::CyclicTimedTextureLayer(project, "Surface", MyTime(12.0),
                                                                                 MyDuration(1.0, MyDuration::DAY));
        timed->addTexture(MyTime(12.0), MyTime(13.0), "/t/a.png");
        description.reset(timed);
        break;
    }
    case 4:
        description.reset(new Structure::Layers::LocalTileMapLayer(project, "Surface", tiles_.path()));
        break;
    case 5:
        // The host name ends in a top-level domain reserved never to resolve, so no server can
        // answer and the row depends only on how the layer is built.
        description.reset(new Structure::Layers::WMSTileMapLayer(
            project, "Surface", "http://tiles.invalid/wmts?SERVICE=WMTS&LAYER=a&TILEMATRIXSET=b"));
        break;
    default:
        description.reset(new OddLayer(project, type));
    }
    description->setName(QStringLiteral("Surface"));
    // No clock is passed, so building a layer must also work without an object that drives its
    // updates.
    LayerFactory factory(&owner, nullptr);
    std::unique_ptr<GraphicLayer> layer;
    try {
        layer.reset(factory.createGraphicLayer(*description));
    } catch (const UnknownLayerTypeException& e) {
        // A known type that throws by mistake fails here too, because its kind holds a class name
        // or a tile mode and not this message.
        QCOMPARE(e.getText(), kind);
        QCOMPARE(QByteArray(e.what()), QByteArray("UnknownLayerTypeException"));
        return;
    }
    QVERIFY(layer);
    QCOMPARE(layer->getName(), QStringLiteral("Surface"));
    if (auto* texture = qobject_cast<GraphicTextureLayer*>(layer.get())) {
        QCOMPARE(QString::fromLatin1(texture->getStrategy()->metaObject()->className()), kind);
        QTEST(strategyPath(texture), "path");
        QCOMPARE(texture->getRenderModes(), 3);
        // Texture loads are tracked by watchers that are children of the strategy. Waiting until
        // none is left keeps a load from outlasting the layer and the message log, which are
        // destroyed on return.
        QTRY_VERIFY_WITH_TIMEOUT(texture->getStrategy()->findChildren<QFutureWatcherBase*>().isEmpty(),
                                 Deadline::generousMs);
    } else {
        auto* tiles = qobject_cast<GraphicTileMapLayer*>(layer.get());
        // Whatever is not a texture layer must be a tile map; a third kind of layer would fail
        // here.
        QVERIFY(tiles);
        QCOMPARE(tiles->getRenderModes(), 2);
        QCOMPARE(tiles->getTiledMap()->getTileManager()->getTileMode(),
                 kind == "local" ? int(Graphics::TileManager::LOCAL) : int(Graphics::TileManager::WEB));
    }
}

void tst_LayerFactory::invalidTileMap()
{
    MessageLog log;
    CommonBody owner(project_.get());
    owner.setName("Earth");
    Structure::Layers::LocalTileMapLayer description(project_.get(), "Relief", "/no/such/pyramid");
    description.setName("Relief");
    LayerFactory factory(&owner, nullptr);
    try {
        // The delete matters only if no exception comes: the layer is then released before the
        // test is failed.
        delete factory.createGraphicLayer(description);
        QFAIL("no exception");
    } catch (const InvalidTileMapException& e) {
        QCOMPARE(e.getText(), QStringLiteral("A Tiled Map could not be created for Layer \"Relief\""));
    }
    // The whole list is compared, so a second warning would fail the test as surely as a missing
    // one.
    QCOMPARE(log.warnings(), QStringList{"Invalid texture tile URL : /no/such/pyramid"});
}

void tst_LayerFactory::textureLayersFollowTheBody()
{
    CommonBody owner(project_.get());
    owner.setName("Earth");
    TextureClock clock;
    LayerFactory factory(&owner, &clock);
    auto* strategy = new HandStrategy;
    std::unique_ptr<GraphicTextureLayer> layer(factory.createTextureLayer("Clouds", strategy));
    // The first texture is asked for at once, at the project's start.
    QCOMPARE(strategy->times, QList<MyTime>{MyTime(12.25)});
    // The new time must be recorded by the time emit returns, as no event loop runs before the
    // comparison.
    emit clock.sigUpdateTexture(MyTime(13.0));
    QCOMPARE(strategy->times, (QList<MyTime>{MyTime(12.25), MyTime(13.0)}));
}

void tst_LayerFactory::builtinTextures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("cornerTransparent");
    QTest::newRow("equirectangular") << ":/textures/earthEquirectangular.png" << QSize(2000, 1000) << false;
    QTest::newRow("Mercator") << ":/textures/earthMercator.png" << QSize(1024, 1024) << false;
    QTest::newRow("polar: two discs") << ":/textures/earthPolar.png" << QSize(2048, 1024) << true;
}

void tst_LayerFactory::builtinTextures()
{
    QFETCH(QString, path);
    // The images are optional at build time, so a missing one skips the row instead of failing it.
    if (!QFileInfo::exists(path))
        QSKIP("built without Natural Earth II: no built-in textures");
    const QImage image(path);
    QTEST(image.size(), "size");
    QVERIFY(image.hasAlphaChannel());
    // Pixel (0, 0) lies outside the discs of the polar picture and must be fully transparent
    // there, but not in the two rectangular maps.
    QTEST(qAlpha(image.pixel(0, 0)) == 0, "cornerTransparent");
    // In the 2048 x 1024 polar picture this is (512, 512), the centre of the left disc, so the
    // point is opaque in all three images.
    QCOMPARE(qAlpha(image.pixel(image.width() / 4, image.height() / 2)), 255);
}

// Classes with Q_OBJECT are defined in this source file itself, so their generated code has to be
// included here, after the definitions.
QTEST_MAIN(tst_LayerFactory)
#include "tst_LayerFactory.moc"
