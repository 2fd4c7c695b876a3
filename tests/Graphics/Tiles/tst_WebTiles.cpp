#include "Deadline.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/AbstractTile.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TiledMap.h"
#include "Graphics/Tiles/WebRequester.h"

#include "FaultTileServer.h"
#include "MapproxyServer.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;
using namespace Orbiscan::Graphics;

namespace {

constexpr int generousMs = Deadline::generousMs;

// A real view, offscreen, of a tiled map on a web source: 256 view pixels per scene unit, the
// whole map in view.
struct MapView
{
    MapView(const QString& source, bool mercator)
    {
        if (mercator)
            projection.reset(new Geometry::MercatorProjection());
        else
            projection.reset(new Geometry::EquirectangularProjection());
        Geometry::setCurrentProjection(projection.get());
        scene.setSceneRect(0, 0, projection->getWidth(), projection->getHeight());
        map = new TiledMap(source, projection.get());
        map->setClock([this] { return now; });
        scene.addItem(map);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setBackgroundBrush(Qt::black);
        view.resize(int(256 * projection->getWidth()), int(256 * projection->getHeight()));
        view.setTransform(QTransform::fromScale(256, 256));
        view.centerOn(projection->getWidth() / 2, projection->getHeight() / 2);
    }
    ~MapView()
    {
        if (map) {
            scene.removeItem(map);
            delete map;
        }
        Geometry::setCurrentProjection(nullptr);
    }
    QImage grab() { return view.viewport()->grab().toImage(); }
    QPoint pixelOf(double lat, double lon) const
    {
        return view.mapFromScene(projection->project(Geometry::GeoCoord(lat, lon)));
    }
    // Paints until check accepts the picture, the settle clock a second on at each paint: the
    // map becomes ready only once the service has answered, and settles from its first paint
    // after that.
    template <typename Check>
    bool paintUntil(Check check)
    {
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < generousMs) {
            now += 1000;
            if (check(grab()))
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    std::unique_ptr<Geometry::Projection> projection;
    QGraphicsScene scene;
    QGraphicsView view;
    TiledMap* map = nullptr;
    qint64 now = 0;
};

struct Place
{
    double lat;
    double lon;
};

const QList<Place> places = {{0.5, 0.5}, {45, -90}, {-60, 120}, {30, 170}, {-20, -175}, {60, 10}};

// The painted pyramid encodes each place in its colour; resampling by the server and the
// view's smooth scaling blur it by a pixel or two, a few colour steps.
constexpr int tolerance = 4;

// latitudes: whether the server's picture is right in latitude (see MapproxyServer on Mercator);
// when not, only longitude (red) is compared, and everything on the equator.
QString mismatches(const MapView& v, const QImage& image, bool latitudes = true)
{
    QStringList out;
    for (const Place& p : places) {
        const QColor got = image.pixelColor(v.pixelOf(p.lat, p.lon));
        const QColor expected = MapproxyServer::gradientColour(p.lat, p.lon);
        const bool whole = latitudes || std::abs(p.lat) < 1.0;
        if (std::abs(got.red() - expected.red()) > tolerance ||
            (whole && std::abs(got.green() - expected.green()) > tolerance) ||
            std::abs(got.blue() - expected.blue()) > tolerance)
            out << QStringLiteral("(%1, %2): %3 for %4").arg(p.lat).arg(p.lon).arg(got.name(), expected.name());
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

class tst_WebTiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void matchesThePyramid_data();
    void matchesThePyramid();
    void matchesNaturalEarth_data();
    void matchesNaturalEarth();
    void secondMapReadsTheCache();
    void destroyedMidDownload();
    void neverMoreOpenThanAdmitted();

private:
    MapproxyServer mapproxy_;
    // On the Natural Earth II tiles, started by the first test that needs it.
    std::unique_ptr<MapproxyServer> ne2Server_;
    std::unique_ptr<QTemporaryDir> cache_;
};

void tst_WebTiles::initTestCase()
{
    QVERIFY2(mapproxy_.start(), qPrintable(mapproxy_.error()));
}

void tst_WebTiles::cleanupTestCase()
{
    ne2Server_.reset();
    temporaryDirectory = QDir(QString());
}

void tst_WebTiles::init()
{
    cache_.reset(new QTemporaryDir());
    temporaryDirectory = QDir(cache_->path());
}

void tst_WebTiles::matchesThePyramid_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("mercator");
    QTest::newRow("WMTS geodetic grid, equirectangular") << "SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=geodetic" << false;
    QTest::newRow("WMS EPSG:4326, equirectangular") << "SERVICE=WMS&LAYERS=ne2&CRS=EPSG:4326&FORMAT=image/png" << false;
    QTest::newRow("WMS CRS:84, equirectangular") << "SERVICE=WMS&LAYERS=ne2&CRS=CRS:84&FORMAT=image/png" << false;
    QTest::newRow("WMTS GLOBAL_WEBMERCATOR, Mercator")
        << "SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=GLOBAL_WEBMERCATOR" << true;
    QTest::newRow("WMS EPSG:3857, Mercator") << "SERVICE=WMS&LAYERS=ne2&CRS=EPSG:3857&FORMAT=image/png" << true;
}

void tst_WebTiles::matchesThePyramid()
{
    QFETCH(QString, query);
    QFETCH(bool, mercator);
    MapView v(mapproxy_.url(query), mercator);
    QVERIFY(v.map->isValid());
    QString last;
    const bool matched = v.paintUntil([&](const QImage& image) {
        last = mismatches(v, image, !mercator);
        return last.isEmpty();
    });
    QVERIFY2(matched, qPrintable(last));
}

void tst_WebTiles::matchesNaturalEarth_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("tolerance");
    // WMTS level 0 is the shipped level-0 tile, shown 1:1: only the JPEG decoders may differ.
    // WMS asks 512-pixel tiles, which mapproxy makes from level 1 and the view halves: a smooth
    // place stays within a few tens of colour steps of the level-0 pixel.
    QTest::newRow("WMTS geodetic grid") << "SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=geodetic" << 12;
    QTest::newRow("WMS EPSG:4326") << "SERVICE=WMS&LAYERS=ne2&CRS=EPSG:4326&FORMAT=image/png" << 24;
}

void tst_WebTiles::matchesNaturalEarth()
{
    QFETCH(QString, query);
    QFETCH(int, tolerance);
    const QString ne2 = QStringLiteral(ORBISCAN_NE2_DIR);
    if (!QFile::exists(ne2 + QStringLiteral("/shipped/2/7/3.jpg")))
        QSKIP("Natural Earth II was not fetched (scripts/fetch-natural-earth.sh)");
    if (!ne2Server_) {
        ne2Server_.reset(new MapproxyServer());
        QVERIFY2(ne2Server_->startOnJpegPyramid(ne2 + QStringLiteral("/shipped"), 3), qPrintable(ne2Server_->error()));
    }
    MapproxyServer& server = *ne2Server_;
    // Open sea, desert, ice and taiga: places where the picture changes slowly.
    const QList<Place> ne2Places = {{0, -140}, {-30, -15}, {23, 15}, {-80, 60}, {-25, 75}, {65, 100}};
    auto expected = [&ne2](const Place& p) {
        const double x = (p.lon + 180.0) / 180.0;
        const double y = (90.0 - p.lat) / 180.0;
        const int column = int(std::floor(x));
        const QImage tile(QStringLiteral("%1/local/level0/tx_%2_0.jpg").arg(ne2).arg(column));
        return tile.pixelColor(std::min(255, int((x - column) * 256)), std::min(255, int(y * 256)));
    };
    MapView v(server.url(query), false);
    QString last;
    const bool matched = v.paintUntil([&](const QImage& image) {
        QStringList out;
        for (const Place& p : ne2Places) {
            const QColor got = image.pixelColor(v.pixelOf(p.lat, p.lon));
            const QColor want = expected(p);
            if (std::abs(got.red() - want.red()) > tolerance || std::abs(got.green() - want.green()) > tolerance ||
                std::abs(got.blue() - want.blue()) > tolerance)
                out << QStringLiteral("(%1, %2): %3 for %4").arg(p.lat).arg(p.lon).arg(got.name(), want.name());
        }
        last = out.join(QStringLiteral("; "));
        return out.isEmpty();
    });
    QVERIFY2(matched, qPrintable(last));
}

void tst_WebTiles::secondMapReadsTheCache()
{
    const QString url = mapproxy_.url(QStringLiteral("SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=geodetic"));
    {
        MapView first(url, false);
        QVERIFY(first.paintUntil([&](const QImage& image) { return mismatches(first, image).isEmpty(); }));
    }
    const int tiles = mapproxy_.countRequests(QStringLiteral("REQUEST=GetTile"));
    QVERIFY(tiles > 0);
    MapView second(url, false);
    QVERIFY(second.paintUntil([&](const QImage& image) { return mismatches(second, image).isEmpty(); }));
    // Only the capabilities again; every tile came from the disk.
    QCOMPARE(mapproxy_.countRequests(QStringLiteral("REQUEST=GetTile")), tiles);
}

void tst_WebTiles::destroyedMidDownload()
{
    FaultTileServer server;
    server.setDefaultFault(FaultTileServer::Hold);
    auto* v = new MapView(server.url(), false);
    QVERIFY(v->map->isValid());
    QVERIFY(v->paintUntil([&](const QImage&) { return server.heldRequests() > 0; }));
    // Downloads running on the requester's thread: the map goes, and so does everything it started.
    delete v;
    QVERIFY(QTest::qWaitFor([&] { return server.openRequests() == 0; }, generousMs));
}

void tst_WebTiles::neverMoreOpenThanAdmitted()
{
    FaultTileServer server;
    server.setCapabilities(FaultTileServer::geodeticCapabilities(3));
    MapView v(server.url(), false);
    // Four times the scale: level 2, 32 tiles for the whole map.
    v.view.resize(2048, 1024);
    v.view.setTransform(QTransform::fromScale(1024, 1024));
    v.view.centerOn(1.0, 0.5);
    TileManager* manager = v.map->getTileManager();
    QVERIFY(v.paintUntil([&](const QImage&) {
        int loaded = 0;
        for (uint c = 0; c < 8; ++c)
            for (uint r = 0; r < 4; ++r) {
                AbstractTile* t = manager->findTile(2, c, r);
                loaded += t && t->getState() == AbstractTile::LOADED ? 1 : 0;
            }
        return loaded == 32;
    }));
    QVERIFY(server.tileRequests().size() >= 32);
    QVERIFY2(server.maximumOpenRequests() <= WebRequester::maximumDownloads,
             qPrintable(QString::number(server.maximumOpenRequests())));
}

QTEST_MAIN(tst_WebTiles)
#include "tst_WebTiles.moc"
