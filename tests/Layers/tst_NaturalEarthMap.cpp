// End to end: the Natural Earth II pyramid (fetched by scripts/fetch-natural-earth.sh) as a
// tile-map layer of an equirectangular scene, grabbed from a real view.

#include "Deadline.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/Tiles/AbstractTile.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TiledMap.h"
#include "Layers/GraphicTileMapLayer.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QQuaternion>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;

namespace {

const QString pyramid = QStringLiteral(ORBISCAN_NE2_DIR "/local");

enum Surface { Ocean, Desert, Ice };

// The order of the tests matters: a bluish white such as (195, 200, 230) also passes the ocean
// test, so ice is tried first. Whatever is left counts as desert, even black, which is why
// places() checks deserts with the stricter isDesert().
Surface classify(const QColor& c)
{
    if (c.red() > 190 && c.green() > 190 && c.blue() > 190)
        return Ice;
    if (c.blue() > c.red() + 20)
        return Ocean;
    return Desert;
}

// Warm and dry: more red than blue, fairly bright.
bool isDesert(const QColor& c)
{
    return c.red() > c.blue() + 30 && c.red() > 150 && !(c.blue() > 190);
}

} // namespace

class tst_NaturalEarthMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void places_data();
    void places();
};

void tst_NaturalEarthMap::initTestCase()
{
    // One tile is looked up as a sign that the whole pyramid is there. Skipping in initTestCase
    // skips every test of the class.
    if (!QFileInfo::exists(pyramid + "/level1/tx_3_1.jpg"))
        QSKIP("Natural Earth II was not fetched (scripts/fetch-natural-earth.sh)");
}

void tst_NaturalEarthMap::places_data()
{
    QTest::addColumn<float>("centreLongitude");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("surface");
    // The same six places are checked under both centres, so a moved map must carry its picture
    // along with its projection.
    for (float centre : {0.0f, 110.0f}) {
        const QString c = centre == 0.0f ? "centred on 0" : "centre moved";
        QTest::addRow("%s: Pacific ocean", qPrintable(c)) << centre << 0.0 << -150.0 << int(Ocean);
        QTest::addRow("%s: Indian ocean", qPrintable(c)) << centre << -20.0 << 75.0 << int(Ocean);
        QTest::addRow("%s: Sahara", qPrintable(c)) << centre << 23.0 << 12.0 << int(Desert);
        QTest::addRow("%s: Australian desert", qPrintable(c)) << centre << -25.0 << 128.0 << int(Desert);
        QTest::addRow("%s: Greenland ice", qPrintable(c)) << centre << 75.0 << -40.0 << int(Ice);
        QTest::addRow("%s: Antarctic ice", qPrintable(c)) << centre << -82.0 << 60.0 << int(Ice);
    }
}

void tst_NaturalEarthMap::places()
{
    QFETCH(float, centreLongitude);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, surface);
    Geometry::EquirectangularProjection projection;
    Geometry::setCurrentProjection(&projection);
    QGraphicsScene scene(0, 0, 2, 1);
    std::unique_ptr<Layers::GraphicTileMapLayer> layer(
        new Layers::GraphicTileMapLayer("Natural Earth", pyramid, &projection));
    layer->addToScene(&scene);
    Graphics::TiledMap* map = layer->getTiledMap();
    qint64 now = 0;
    // The map reads this variable as its clock, so the test moves time on by adding to it instead
    // of waiting.
    map->setClock([&now] { return now; });
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(1024, 512);
    // The scene is 2 by 1 units, and 512 pixels a unit make it fill the 1024 x 512 view exactly.
    view.setTransform(QTransform::fromScale(512, 512));
    view.centerOn(1.0, 0.5);
    projection.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, centreLongitude));

    // The view is never shown, so grab() is what makes it paint, and painting is what sets the map
    // to work.
    view.viewport()->grab();
    now += 1000;
    view.viewport()->grab();
    QCOMPARE(map->getLevel(), 1u);
    Graphics::TileManager* manager = map->getTileManager();
    // Level 1 has 4 columns and 2 rows, hence the 8 awaited below. A tile is tested for null
    // first, as it may not exist yet.
    auto loaded = [manager] {
        int n = 0;
        for (uint c = 0; c < 4; ++c)
            for (uint r = 0; r < 2; ++r)
                n += manager->findTile(1, c, r) &&
                             manager->findTile(1, c, r)->getState() == Graphics::AbstractTile::LOADED
                         ? 1
                         : 0;
        return n;
    };
    // Polls while running the event loop, so that tiles can finish loading. The image is grabbed
    // only after that.
    QTRY_COMPARE_WITH_TIMEOUT(loaded(), 8, Deadline::generousMs);
    const QImage image = view.viewport()->grab().toImage();

    const QPointF p = projection.project(Geometry::GeoCoord(lat, lon));
    // Brings x into the scene's 0 to 2 when the moved centre puts it outside: -0.3 becomes 1.7,
    // and 2.4 becomes 0.4.
    const QPoint pixel = view.mapFromScene(QPointF(std::fmod(p.x() + 2.0, 2.0), p.y()));
    const QColor colour = image.pixelColor(pixel);
    const bool ok = surface == Desert ? isDesert(colour) : classify(colour) == surface;
    QVERIFY2(ok, qPrintable(QStringLiteral("(%1, %2) at pixel (%3, %4): %5")
                                .arg(lat)
                                .arg(lon)
                                .arg(pixel.x())
                                .arg(pixel.y())
                                .arg(colour.name())));
    layer.reset();
    // The projection is local to this function, so it must not remain the current one after the
    // return.
    Geometry::setCurrentProjection(nullptr);
}

// The view is a widget, so this test needs a full QApplication.
QTEST_MAIN(tst_NaturalEarthMap)
#include "tst_NaturalEarthMap.moc"
