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
#include "MessageLog.h"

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

// Zooms a view to twice the scale of MapView's (level 1 of a 256-pixel pyramid), the whole map
// in view.
void zoomIn(MapView& v, int factor)
{
    const double scale = 256.0 * factor;
    v.view.resize(int(scale * v.projection->getWidth()), int(scale * v.projection->getHeight()));
    v.view.setTransform(QTransform::fromScale(scale, scale));
    v.view.centerOn(v.projection->getWidth() / 2, v.projection->getHeight() / 2);
}

int countContaining(const QStringList& lines, const QString& text)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

/*!
 * The server a case runs against: Debian's mapproxy on the painted pyramid (WMTS or WMS), or
 * the fault server painting the same globe (WMTS). Each case gets its own, since cases stop
 * them and change them.
 */
struct Server
{
    explicit Server(const QString& kind)
        : kind(kind)
    {
        if (kind == QLatin1String("fault server")) {
            fault.reset(new FaultTileServer());
            fault->paintGeography(false);
        }
    }
    bool start() { return fault ? fault->comeUp() : mapproxy.start(); }
    QString url()
    {
        if (fault)
            return fault->url();
        mapproxy.reservePort();
        if (kind == QLatin1String("mapproxy WMS"))
            return mapproxy.url(QStringLiteral("SERVICE=WMS&LAYERS=ne2&CRS=EPSG:4326&FORMAT=image/png"));
        return mapproxy.url(QStringLiteral("SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=geodetic"));
    }
    void goDown()
    {
        if (fault)
            fault->goDown();
        else
            mapproxy.stop();
    }
    bool comeUp() { return fault ? fault->comeUp() : mapproxy.restart(coarser); }
    //! The "geodetic" set gains a coarser first matrix; the others keep their identifiers' order.
    bool addCoarserLevel()
    {
        coarser = true;
        if (!fault)
            return mapproxy.restart(true);
        fault->setCapabilities(FaultTileServer::geodeticCapabilities(3, true));
        fault->paintGeography(true);
        return true;
    }
    int tileRequests()
    {
        if (fault)
            return fault->tileRequests().size();
        return mapproxy.countRequests(QStringLiteral("REQUEST=GetTile")) +
               mapproxy.countRequests(QStringLiteral("REQUEST=GetMap"));
    }
    QString error() const { return fault ? QStringLiteral("fault server") : mapproxy.error(); }

    QString kind;
    std::unique_ptr<FaultTileServer> fault;
    MapproxyServer mapproxy;
    bool coarser = false;
};

//! Paints until the map shows the painted globe; *last says where it did not, at the last paint.
bool showsTheGlobe(MapView& v, QString* last, bool latitudes = true)
{
    return v.paintUntil([&](const QImage& image) {
        *last = mismatches(v, image, latitudes);
        return last->isEmpty();
    });
}

void addServerRows(bool withWms)
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fault server") << "fault server";
    QTest::newRow("mapproxy WMTS") << "mapproxy WMTS";
    if (withWms)
        QTest::newRow("mapproxy WMS") << "mapproxy WMS";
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
    void followsTheCentre_data();
    void followsTheCentre();
    void matchesNaturalEarth_data();
    void matchesNaturalEarth();
    void secondMapReadsTheCache();
    void destroyedMidDownload();
    void neverMoreOpenThanAdmitted();
    void warmCacheWithoutTileRequests_data();
    void warmCacheWithoutTileRequests();
    void matrixSetChanges_data();
    void matrixSetChanges();
    void cachedPictureWithTheServerDown_data();
    void cachedPictureWithTheServerDown();
    void lateServerIsUsed_data();
    void lateServerIsUsed();
    void referenceSystemOfTheMap_data();
    void referenceSystemOfTheMap();
    void otherReferenceSystemRefused();
    void twoMapsOnOneService();
    void panningLeavesNothingBehind();

private:
    MapproxyServer mapproxy_;
    // On the Natural Earth II tiles, started by the first test that needs it.
    std::unique_ptr<MapproxyServer> ne2Server_;
    std::unique_ptr<QTemporaryDir> cache_;
};

void tst_WebTiles::initTestCase()
{
    // Back-off of a minute becomes a few tenths of a second: no test waits for real delays.
    WebRequester::setRetryDelayScale(0.002);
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

void tst_WebTiles::followsTheCentre_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("mercator");
    QTest::addColumn<float>("centre");
    QTest::newRow("WMTS geodetic grid, equirectangular, centre 100")
        << "SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=geodetic" << false << 100.0f;
    QTest::newRow("WMS EPSG:4326, equirectangular, centre -70")
        << "SERVICE=WMS&LAYERS=ne2&CRS=EPSG:4326&FORMAT=image/png" << false << -70.0f;
    QTest::newRow("WMTS GLOBAL_WEBMERCATOR, Mercator, centre -125")
        << "SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=GLOBAL_WEBMERCATOR" << true << -125.0f;
    QTest::newRow("WMS EPSG:3857, Mercator, centre 37")
        << "SERVICE=WMS&LAYERS=ne2&CRS=EPSG:3857&FORMAT=image/png" << true << 37.0f;
}

void tst_WebTiles::followsTheCentre()
{
    // Shown first, then the centre moved: every place at its new point, the tiles wrapped round
    // without a gap at the seam (the painted pyramid has no black pixel).
    QFETCH(QString, query);
    QFETCH(bool, mercator);
    QFETCH(float, centre);
    MapView v(mapproxy_.url(query), mercator);
    QString last;
    auto placed = [&](const QImage& image) {
        last = mismatches(v, image, !mercator);
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                black += (image.pixel(x, y) & 0xffffff) == 0 ? 1 : 0;
        if (black > 0)
            last += QStringLiteral(" %1 pixels undrawn").arg(black);
        return last.isEmpty();
    };
    QVERIFY2(v.paintUntil(placed), qPrintable(last));
    v.projection->setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, centre));
    QVERIFY2(v.paintUntil(placed), qPrintable(last));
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

void tst_WebTiles::warmCacheWithoutTileRequests_data()
{
    addServerRows(true);
}

void tst_WebTiles::warmCacheWithoutTileRequests()
{
    QFETCH(QString, kind);
    Server server(kind);
    QVERIFY2(server.start(), qPrintable(server.error()));
    {
        MapView first(server.url(), false);
        QVERIFY(first.paintUntil([&](const QImage& image) { return mismatches(first, image).isEmpty(); }));
    }
    const int tiles = server.tileRequests();
    QVERIFY(tiles > 0);
    MapView second(server.url(), false);
    QString last;
    QVERIFY2(showsTheGlobe(second, &last), qPrintable(last));
    QCOMPARE(server.tileRequests(), tiles);
}

void tst_WebTiles::matrixSetChanges_data()
{
    addServerRows(false);
}

void tst_WebTiles::matrixSetChanges()
{
    QFETCH(QString, kind);
    Server server(kind);
    QVERIFY2(server.start(), qPrintable(server.error()));
    // Levels 0 and 1 in the cache.
    for (int factor : {1, 2}) {
        MapView first(server.url(), false);
        zoomIn(first, factor);
        QVERIFY(first.paintUntil([&](const QImage& image) { return mismatches(first, image).isEmpty(); }));
    }
    // Same URL, layer and set name; the matrix at each place of the list is now another one.
    QVERIFY2(server.addCoarserLevel(), qPrintable(server.error()));
    for (int factor : {1, 2}) {
        MapView second(server.url(), false);
        zoomIn(second, factor);
        QString last;
        QVERIFY2(showsTheGlobe(second, &last), qPrintable(last));
    }
}

void tst_WebTiles::cachedPictureWithTheServerDown_data()
{
    addServerRows(true);
}

void tst_WebTiles::cachedPictureWithTheServerDown()
{
    QFETCH(QString, kind);
    Server server(kind);
    QVERIFY2(server.start(), qPrintable(server.error()));
    {
        MapView first(server.url(), false);
        QVERIFY(first.paintUntil([&](const QImage& image) { return mismatches(first, image).isEmpty(); }));
    }
    server.goDown();
    MessageLog log;
    MapView second(server.url(), false);
    QString last;
    QVERIFY2(showsTheGlobe(second, &last), qPrintable(last));
    QCOMPARE(countContaining(log.warnings(), QStringLiteral("kept in the cache is in use")), 1);
}

void tst_WebTiles::lateServerIsUsed_data()
{
    addServerRows(true);
}

void tst_WebTiles::lateServerIsUsed()
{
    QFETCH(QString, kind);
    Server server(kind);
    server.goDown();
    MessageLog log;
    MapView v(server.url(), false);
    // Five attempts have failed.
    QVERIFY(v.paintUntil([&](const QImage&) {
        return countContaining(log.warnings(), QStringLiteral("Could not read the web service capabilities.")) == 1;
    }));
    QVERIFY2(server.comeUp(), qPrintable(server.error()));
    QString last;
    QVERIFY2(showsTheGlobe(v, &last), qPrintable(last));
    QCOMPARE(countContaining(log.messages(QtInfoMsg), QStringLiteral("answers again")), 1);
    QCOMPARE(countContaining(log.warnings(), QStringLiteral("Could not read the web service capabilities.")), 1);
}

void tst_WebTiles::referenceSystemOfTheMap_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("mercator");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("notAsked");
    QTest::newRow("WMS named in EPSG:3857 on the equirectangular map: asked in CRS:84")
        << "SERVICE=WMS&LAYERS=ne2&CRS=EPSG:3857&FORMAT=image/png" << false << "CRS=CRS%3A84"
        << "CRS=EPSG%3A3857";
    QTest::newRow("WMS named in EPSG:4326 on the Mercator map: asked in EPSG:3857")
        << "SERVICE=WMS&LAYERS=ne2&CRS=EPSG:4326&FORMAT=image/png" << true << "CRS=EPSG%3A3857"
        << "CRS=EPSG%3A4326";
    QTest::newRow("WMTS named in GLOBAL_WEBMERCATOR on the equirectangular map: a geodetic set")
        << "SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=GLOBAL_WEBMERCATOR" << false << "TILEMATRIXSET=geodetic"
        << "TILEMATRIXSET=GLOBAL_WEBMERCATOR";
    QTest::newRow("WMTS named in geodetic on the Mercator map: GLOBAL_WEBMERCATOR")
        << "SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=geodetic" << true << "TILEMATRIXSET=GLOBAL_WEBMERCATOR"
        << "TILEMATRIXSET=geodetic";
}

void tst_WebTiles::referenceSystemOfTheMap()
{
    QFETCH(QString, query);
    QFETCH(bool, mercator);
    QFETCH(QString, asked);
    QFETCH(QString, notAsked);
    MapproxyServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    MapView v(server.url(query), mercator);
    QString last;
    // See MapproxyServer on Mercator: longitude everywhere, latitude on the equator.
    QVERIFY2(showsTheGlobe(v, &last, !mercator), qPrintable(last));
    QVERIFY(server.countRequests(asked) > 0);
    QCOMPARE(server.countRequests(notAsked + QLatin1Char('&')), 0);
}

void tst_WebTiles::otherReferenceSystemRefused()
{
    FaultTileServer server;
    MessageLog log;
    // Its one matrix set is geographic: on the Mercator map it would be stretched.
    MapView v(server.url(), true);
    QVERIFY(v.paintUntil([&](const QImage&) { return !log.warnings().isEmpty(); }));
    QCOMPARE(log.warnings(),
             QStringList{QStringLiteral("Could not load the WMTS service capabilities description. "
                                        "http://127.0.0.1:%1/wmts (layer 'tiles', matrix set 'grid'): The layer "
                                        "'tiles' is not drawn: its matrix set 'grid' is in EPSG:4326, and the Mercator "
                                        "map shows only EPSG:3857, EPSG:900913, EPSG:3785, EPSG:102100 without "
                                        "stretching; the layer has no matrix set in those.")
                             .arg(server.port())});
    int paints = 0;
    QVERIFY(v.paintUntil([&](const QImage&) { return ++paints == 5; }));
    QVERIFY(!v.map->getTileManager()->isReady());
    QVERIFY(server.tileRequests().isEmpty());
}

void tst_WebTiles::twoMapsOnOneService()
{
    FaultTileServer server;
    server.paintGeography(false);
    MapView first(server.url(), false);
    MapView second(server.url(), false);
    QString last;
    QVERIFY2(first.paintUntil([&](const QImage& image) {
        second.now = first.now;
        last = mismatches(first, image) + mismatches(second, second.grab());
        return last.isEmpty();
    }),
             qPrintable(last));
    // Every tile once, whichever map asked first.
    QStringList requested = server.tileRequests();
    QVERIFY(!requested.isEmpty());
    QCOMPARE(requested.removeDuplicates(), 0);
}

void tst_WebTiles::panningLeavesNothingBehind()
{
    FaultTileServer server;
    server.setCapabilities(FaultTileServer::geodeticCapabilities(4));
    server.setDefaultFault(FaultTileServer::Hold);
    MapView v(server.url(), false);
    // Level 3 (16 x 8 tiles of 0.125), a view of 1024 x 512 pixels showing 0.5 x 0.25: along the
    // top rows (0 to 2), then down to rows 5 to 7.
    v.view.resize(1024, 512);
    v.view.setTransform(QTransform::fromScale(2048, 2048));
    v.view.centerOn(0.3, 0.2);
    QVERIFY(v.paintUntil([&](const QImage&) { return server.heldRequests() == WebRequester::maximumDownloads; }));
    // Three more views while the first answers are still coming, each shown a few times.
    for (const QPointF& centre : {QPointF(0.9, 0.2), QPointF(1.5, 0.2), QPointF(0.9, 0.75)}) {
        v.view.centerOn(centre);
        int paints = 0;
        QVERIFY(v.paintUntil([&](const QImage&) { return ++paints == 3; }));
    }
    server.setDefaultFault(FaultTileServer::Ok);
    server.release();
    TileManager* manager = v.map->getTileManager();
    QVERIFY(v.paintUntil([&](const QImage&) {
        for (uint c = 5; c < 10; ++c)
            for (uint r = 5; r < 8; ++r) {
                AbstractTile* t = manager->findTile(3, c, r);
                if (!t || t->getState() != AbstractTile::LOADED)
                    return false;
            }
        return true;
    }));
    // Only what was on the wire when the view moved on was fetched for the views left.
    int left = 0;
    for (const QString& request : server.tileRequests())
        left += request.split('/').value(2).toInt() <= 2 ? 1 : 0;
    qInfo("%d of %d tile requests were for views left", left, int(server.tileRequests().size()));
    QVERIFY2(left <= WebRequester::maximumDownloads, qPrintable(server.tileRequests().join(' ')));
}

QTEST_MAIN(tst_WebTiles)
#include "tst_WebTiles.moc"
