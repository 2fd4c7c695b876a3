#include "Deadline.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/PolarProjection.h"
#include "Graphics/Tiles/AbstractTile.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TiledMap.h"

#include "TilePyramid.h"

#include <MyException.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QQuaternion>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;
using namespace Orbiscan::Graphics;

namespace {

// A 256 x 128 view of the 2 x 1 scene of an equirectangular (or polar) map, 128 pixels per
// scene unit, showing a tiled map of a generated pyramid (levels 0 to 2, 32-pixel tiles: level
// 2 is the finest).
template <class Map>
struct MapFixture
{
    explicit MapFixture(const QString& source)
        : scene(0, 0, 2, 1)
    {
        Geometry::setCurrentProjection(&projection);
        map = new TiledMap(source, &projection);
        map->setClock([this] { return now; });
        scene.addItem(map);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setBackgroundBrush(Qt::black);
        view.resize(256, 128);
        view.setTransform(QTransform::fromScale(128, 128));
        view.centerOn(1.0, 0.5);
    }
    ~MapFixture()
    {
        scene.removeItem(map);
        delete map;
        Geometry::setCurrentProjection(nullptr);
    }
    QImage grab() { return view.viewport()->grab().toImage(); }
    int countInState(uint level, int state) const
    {
        int n = 0;
        for (uint c = 0; c < (2u << level); ++c)
            for (uint r = 0; r < (1u << level); ++r) {
                AbstractTile* t = map->getTileManager()->findTile(level, c, r);
                n += t && t->getState() == state ? 1 : 0;
            }
        return n;
    }
    // Paints until every level-2 tile has loaded, past the settle time.
    bool settle()
    {
        grab();
        now += 1000;
        grab();
        QElapsedTimer guard;
        guard.start();
        while (countInState(2, AbstractTile::LOADED) < 32 && guard.elapsed() < Deadline::generousMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return countInState(2, AbstractTile::LOADED) == 32;
    }

    Map projection;
    QGraphicsScene scene;
    QGraphicsView view;
    TiledMap* map;
    qint64 now = 0;
};

using Fixture = MapFixture<Geometry::EquirectangularProjection>;

// The level-2 tile (column, row) that covers a geographic point of the pyramid.
QColor expectedColour(double lat, double lon)
{
    return TilePyramid::tileColour(2, int(std::floor((lon + 180.0) / 45.0)), int(std::floor((90.0 - lat) / 45.0)));
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

/*!
 * The places of a turned polar map shown in the view, every step degrees, that do not show the
 * level-2 tile that covers them at the start, where the turned map now puts them; empty when
 * all do. *checked counts the places compared.
 */
QString turnedMismatches(const MapFixture<Geometry::PolarProjection>& f, const QImage& image, int* checked,
                         double step = 10.0)
{
    const Geometry::PolarProjection start;
    QStringList wrong;
    *checked = 0;
    for (double lat = -90.0 + step / 2; lat < 90.0; lat += step) {
        for (double lon = -180.0 + step / 2; lon < 180.0; lon += step) {
            const Geometry::GeoCoord place(lat, lon);
            const QPointF from = start.project(place);
            const QPointF to = f.projection.project(place);
            // Off tile edges at the start and off the rims, where smoothing blends neighbours.
            const double inColumn = std::fmod(from.x(), 0.25), inRow = std::fmod(from.y(), 0.25);
            auto rim = [](const QPointF& p) { return std::hypot(p.x() - (p.x() < 1 ? 0.5 : 1.5), p.y() - 0.5); };
            if (inColumn < 0.03 || inColumn > 0.22 || inRow < 0.03 || inRow > 0.22 || rim(from) > 0.45 ||
                rim(to) > 0.45)
                continue;
            const QPoint pixel = f.view.mapFromScene(to);
            if (!image.rect().adjusted(2, 2, -2, -2).contains(pixel))
                continue;
            const QColor expected = TilePyramid::tileColour(2, int(from.x() / 0.25), int(from.y() / 0.25));
            ++*checked;
            if (!near(image.pixelColor(pixel), expected))
                wrong << QStringLiteral("lat %1 lon %2 at (%3, %4): %5, %6 expected")
                             .arg(lat)
                             .arg(lon)
                             .arg(pixel.x())
                             .arg(pixel.y())
                             .arg(image.pixelColor(pixel).name(), expected.name());
        }
    }
    return wrong.mid(0, 5).join(QStringLiteral("; "));
}

} // namespace

class tst_TiledMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chooseLevel_data();
    void chooseLevel();
    void emptyMap();
    void nothingBeforeReady();
    void displayOnlyWhileSettling();
    void tilesAtTheirPlaces_data();
    void tilesAtTheirPlaces();
    void tilesOnATurnedMap_data();
    void tilesOnATurnedMap();
    void turnedMapFollowsTheView();

private:
    QTemporaryDir dir_;
};

void tst_TiledMap::initTestCase()
{
    QVERIFY(TilePyramid::writePyramid(dir_.path(), 2, 32));
}

void tst_TiledMap::chooseLevel_data()
{
    QTest::addColumn<int>("viewportHeight");
    QTest::addColumn<double>("sceneHeight");
    QTest::addColumn<uint>("level");
    // Level l has 32 << l pixels per scene unit; a tile pixel may cover 1.5 screen pixels.
    QTest::newRow("whole map on 16 px: coarser than every level, level 0") << 16 << 1.0 << 0u;
    QTest::newRow("whole map on 32 px: level 0 is 1 px a pixel") << 32 << 1.0 << 0u;
    QTest::newRow("whole map on 64 px: level 1") << 64 << 1.0 << 1u;
    QTest::newRow("whole map on 90 px: level 1 (1.5 px for level 2 is too fine)") << 90 << 1.0 << 1u;
    QTest::newRow("whole map on 100 px: level 2") << 100 << 1.0 << 2u;
    QTest::newRow("zoomed in past the finest level: level 2") << 256 << 0.1 << 2u;
}

void tst_TiledMap::chooseLevel()
{
    QFETCH(int, viewportHeight);
    QFETCH(double, sceneHeight);
    Fixture f(dir_.path());
    // A three-level map, as a pyramid of that depth would give.
    TiledMap* map = f.map;
    QMap<float, uint>& levels = const_cast<QMap<float, uint>&>(map->getResolutionToLevel());
    for (auto it = levels.begin(); it != levels.end();)
        it = it.value() > 2 ? levels.erase(it) : it + 1;
    QCOMPARE(levels.size(), 3);
    QTEST(map->chooseLevel(&f.view, viewportHeight, sceneHeight), "level");
    try {
        map->chooseLevel(nullptr, viewportHeight, sceneHeight);
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QStringLiteral("Must use a valid QGraphicsView"));
    }
}

void tst_TiledMap::emptyMap()
{
    Geometry::EquirectangularProjection projection;
    TiledMap map(dir_.path(), &projection);
    QGraphicsView view;
    QCOMPARE(map.chooseLevel(&view, 100, 1.0), 0u);
    QCOMPARE(map.boundingRect(), QRectF());
}

void tst_TiledMap::nothingBeforeReady()
{
    // A web source whose service cannot be reached never becomes ready: painting asks for no tile.
    Fixture f(QStringLiteral("http://tiles.invalid/wmts?SERVICE=WMTS&LAYER=a&TILEMATRIXSET=g"));
    QVERIFY(f.map->isValid());
    QVERIFY(!f.map->getTileManager()->isReady());
    const QImage image = f.grab();
    f.now += 1000;
    f.grab();
    QCOMPARE(f.map->getTileManager()->getLevelCount(), 0u);
    QCOMPARE(image.pixelColor(100, 100), QColor(Qt::black));
}

void tst_TiledMap::displayOnlyWhileSettling()
{
    Fixture f(dir_.path());
    QCOMPARE(f.map->getTileManager()->getLevelCount(), 20u);
    // First paint: the zoom "changed", only loaded tiles may show, nothing loads.
    f.grab();
    QCOMPARE(f.map->getLevel(), 2u);
    QCOMPARE(f.countInState(2, AbstractTile::LOADING) + f.countInState(2, AbstractTile::LOADED), 0);
    // Still within the settle time.
    f.now += TiledMap::settleTimeMs;
    f.grab();
    QCOMPARE(f.countInState(2, AbstractTile::LOADING) + f.countInState(2, AbstractTile::LOADED), 0);
    // Past it: the visible tiles load.
    f.now += 1;
    f.grab();
    QCOMPARE(f.countInState(2, AbstractTile::LOADING) + f.countInState(2, AbstractTile::LOADED), 32);
    // A zoom change starts the settle time again: level 3, which the pyramid lacks, is only
    // asked for once it has settled, and its loaded parents stand in.
    QTRY_COMPARE_WITH_TIMEOUT(f.countInState(2, AbstractTile::LOADED), 32, Deadline::generousMs);
    f.view.scale(2, 2);
    f.grab();
    QCOMPARE(f.map->getLevel(), 3u);
    QCOMPARE(f.countInState(3, AbstractTile::UNAVAILABLE), 0);
    f.now += TiledMap::settleTimeMs + 1;
    f.grab();
    QVERIFY(f.countInState(3, AbstractTile::UNAVAILABLE) > 0);
    const QImage zoomed = f.grab();
    QCOMPARE(f.countInState(3, AbstractTile::LOADING), 0);
    // Just south-east of the map's centre: tile (4, 2) of level 2.
    const QPointF at = f.view.mapToScene(QPoint(133, 69)) + QPointF(0.5, 0.5) / 256.0;
    QVERIFY(at.x() > 1.0 && at.y() > 0.5);
    QVERIFY2(near(zoomed.pixelColor(133, 69), TilePyramid::tileColour(2, 4, 2)),
             qPrintable(zoomed.pixelColor(133, 69).name()));
}

void tst_TiledMap::tilesAtTheirPlaces_data()
{
    QTest::addColumn<float>("centreLongitude");
    QTest::newRow("centred on 0") << 0.0f;
    QTest::newRow("centre moved east: tiles wrap at the left edge") << 70.0f;
    QTest::newRow("centre moved west: tiles wrap at the right edge") << -100.0f;
    QTest::newRow("centre moved east after the tiles were shown") << 125.0f;
    QTest::newRow("centre moved west after the tiles were shown") << -35.0f;
}

void tst_TiledMap::tilesAtTheirPlaces()
{
    QFETCH(float, centreLongitude);
    const bool afterShown = QByteArray(QTest::currentDataTag()).endsWith("shown");
    Fixture f(dir_.path());
    if (!afterShown)
        f.projection.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, centreLongitude));
    QVERIFY(f.settle());
    if (afterShown) {
        f.projection.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, centreLongitude));
        f.grab();
    }
    const QImage image = f.grab();
    QCOMPARE(image.size(), QSize(256, 128));
    // Every sampled place shows the tile that covers it, wherever the centre puts it.
    for (double lat = -80.0; lat <= 80.0; lat += 20.0) {
        for (double lon = -175.0; lon < 180.0; lon += 10.0) {
            const QPointF p = f.projection.project(Geometry::GeoCoord(lat, lon));
            const QPoint pixel(int(std::floor(std::fmod(p.x() + 2.0, 2.0) * 128)), int(std::floor(p.y() * 128)));
            // Off tile edges (3 degrees, 2 pixels), where smoothing blends neighbours.
            const double inColumn = std::fmod(lon + 180.0, 45.0), inRow = std::fmod(90.0 - lat, 45.0);
            if (inColumn < 3 || inColumn > 42 || inRow < 3 || inRow > 42)
                continue;
            QVERIFY2(near(image.pixelColor(pixel), expectedColour(lat, lon)),
                     qPrintable(QStringLiteral("lat %1 lon %2 at (%3, %4): %5")
                                    .arg(lat)
                                    .arg(lon)
                                    .arg(pixel.x())
                                    .arg(pixel.y())
                                    .arg(image.pixelColor(pixel).name())));
        }
    }
}

void tst_TiledMap::tilesOnATurnedMap_data()
{
    QTest::addColumn<QQuaternion>("turn");
    QTest::addColumn<bool>("afterShown");
    QTest::newRow("40 degrees about x, after the tiles were shown")
        << QQuaternion::fromAxisAndAngle(1, 0, 0, 40) << true;
    QTest::newRow("70 about z then 25 about y, before the first paint")
        << QQuaternion::fromAxisAndAngle(0, 1, 0, 25) * QQuaternion::fromAxisAndAngle(0, 0, 1, 70) << false;
    QTest::newRow("120 degrees about y, after the tiles were shown")
        << QQuaternion::fromAxisAndAngle(0, 1, 0, 120) << true;
}

void tst_TiledMap::tilesOnATurnedMap()
{
    // The pyramid pictures the polar map at its start. Turned, every place shows the tile that
    // covers it at the start, where the turned map now puts it.
    QFETCH(QQuaternion, turn);
    QFETCH(bool, afterShown);
    MapFixture<Geometry::PolarProjection> f(dir_.path());
    if (!afterShown)
        f.projection.setOrientation(turn);
    QVERIFY(f.settle());
    if (afterShown) {
        f.projection.setOrientation(turn);
        QVERIFY(f.settle());
    }
    int checked = 0;
    const QString wrong = turnedMismatches(f, f.grab(), &checked);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(checked > 100);
}

void tst_TiledMap::turnedMapFollowsTheView()
{
    // Zoomed in on a turned map: the tiles shown follow the view to another part of the map,
    // and then a turn of the map under the still view.
    MapFixture<Geometry::PolarProjection> f(dir_.path());
    f.view.resize(384, 384);
    f.grab(); // the view takes its new size
    f.view.setTransform(QTransform::fromScale(1536, 1536));
    struct Step
    {
        QPointF centre;
        double degrees; // about x
    };
    for (const Step& step :
         {Step{QPointF(0.5, 0.3), 40.0}, Step{QPointF(1.5, 0.3), 40.0}, Step{QPointF(1.5, 0.3), 60.0}}) {
        f.projection.setOrientation(QQuaternion::fromAxisAndAngle(1, 0, 0, float(step.degrees)));
        f.view.centerOn(step.centre);
        int checked = 0;
        QString wrong;
        QElapsedTimer guard;
        guard.start();
        do {
            f.now += 1000;
            wrong = turnedMismatches(f, f.grab(), &checked, 2.5);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } while (!wrong.isEmpty() && guard.elapsed() < Deadline::generousMs);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(checked > 20, qPrintable(QString::number(checked)));
    }
}

QTEST_MAIN(tst_TiledMap)
#include "tst_TiledMap.moc"
