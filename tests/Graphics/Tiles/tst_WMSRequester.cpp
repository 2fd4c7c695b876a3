/*
 * Checks how a WMS requester turns a source URL and a capabilities document into tile requests,
 * without asking any server. The document is handed to initFromCapabilities(), which either gives
 * the requester a tile matrix set and a reference system or leaves it without a set and logs one
 * warning with the reason. Once the set is initialised on a scene and a projection, the tests
 * compare the box of a tile, the part of the tile its image fills, the request URL and the cache
 * path. The last test feeds in a very large document made in memory.
 */
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/RegularTileMatrixSet.h"
#include "Graphics/Tiles/WMSRequester.h"
#include "Graphics/Tiles/WebTile.h"

#include "MessageLog.h"

#include <QFile>
#include <QGraphicsScene>
#include <QQuaternion>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;
using namespace Orbiscan::Graphics;

// Lets a box be a column of a data table. It has to stand at global scope, ahead of the
// addColumn() call that uses the type.
Q_DECLARE_METATYPE(OWS::CRSSortedBounds)

namespace {

// Half the side of the web Mercator square, in metres: the whole world runs from minus this value
// to plus this value on both axes.
const double mercatorHalf = 20037508.342789244;

QString capabilities()
{
    QFile file(QStringLiteral(ORBISCAN_TEST_DATA "/webmap/wms-capabilities.xml"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QString source(const QString& crs)
{
    return QStringLiteral("http://h/wms?SERVICE=WMS&LAYERS=ne2&STYLES=&CRS=%1&FORMAT=image/png").arg(crs);
}

// A requester whose set is initialised on a projection (centre longitude given) and its scene.
struct Wms
{
    // The requester is not told the map's projection by name, so it keeps the reference system of
    // the URL even where the map would call for another. The clamping test relies on this to ask
    // for EPSG:3857 on an equirectangular map. The projection is made before the scene's rectangle
    // is set, because it gives the scene its size.
    Wms(const QString& crs, bool mercator, double centre)
        : requester(nullptr, source(crs))
    {
        if (mercator)
            projection.reset(new Geometry::MercatorProjection());
        else
            projection.reset(new Geometry::EquirectangularProjection());
        projection->setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, float(centre)));
        scene.setSceneRect(0, 0, projection->getWidth(), projection->getHeight());
    }
    // The order matters: the matrix set exists only after the capabilities were accepted, so a
    // refusal has to return before the set is used.
    bool ready()
    {
        if (!requester.initFromCapabilities(capabilities()))
            return false;
        requester.getTileMatrixSet()->initialize(&scene, projection.get(), levels);
        return true;
    }
    std::unique_ptr<Geometry::Projection> projection;
    QGraphicsScene scene;
    QMap<float, uint> levels;
    // Declared last, so it is destroyed first, while the projection and the scene that its matrix
    // set was initialised with still exist.
    WMSRequester requester;
};

} // namespace

class tst_WMSRequester : public QObject
{
    Q_OBJECT

private slots:
    void regularPyramid();
    void unusableLayerIsNamed_data();
    void unusableLayerIsNamed();
    void referenceSystemOfTheMap_data();
    void referenceSystemOfTheMap();
    void tileBoxes_data();
    void tileBoxes();
    void edgeTileClamped();
    void requestUrl();
    void cacheFollowsTheProjection();
    void layersOfManySystems();
};

void tst_WMSRequester::regularPyramid()
{
    Wms w(QStringLiteral("EPSG:4326"), false, 0.0);
    QVERIFY(w.ready());
    auto* set = dynamic_cast<RegularTileMatrixSet*>(w.requester.getTileMatrixSet());
    QVERIFY(set);
    QCOMPARE(set->getLevelCount(), 20u);
    QCOMPARE(set->getTileSize(0), 512u);
    QCOMPARE(w.requester.getImageFormat(), QStringLiteral("png"));
    QCOMPARE(w.requester.getCrs().identifier(), QStringLiteral("EPSG:4326"));
}

void tst_WMSRequester::unusableLayerIsNamed_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reason");
    QTest::newRow("layer not described") << "http://h/wms?SERVICE=WMS&LAYERS=nope&CRS=EPSG:4326"
                                         << "(layers 'nope'): the layer 'nope' is not described.";
    // The expected text stops at "it offers" because the layer's list of systems follows, and the
    // test looks for the reason anywhere in the warning.
    QTest::newRow("CRS not offered") << "http://h/wms?SERVICE=WMS&LAYERS=ne2&CRS=EPSG:32631"
                                     << "(layers 'ne2'): the layer does not offer EPSG:32631; it offers";
    // This is refused only because no map projection was set: the same URL is accepted on the
    // Mercator map in the reference system test, where the map decides the system.
    QTest::newRow("no CRS") << "http://h/wms?SERVICE=WMS&LAYERS=ne2"
                            << "(layers 'ne2'): the URL names no reference system (CRS).";
}

void tst_WMSRequester::unusableLayerIsNamed()
{
    QFETCH(QString, url);
    QFETCH(QString, reason);
    WMSRequester r(nullptr, url);
    MessageLog log;
    QVERIFY(!r.initFromCapabilities(capabilities()));
    QVERIFY(!r.getTileMatrixSet());
    QCOMPARE(log.warnings().size(), 1);
    const QString warning = log.warnings().first();
    QVERIFY2(
        warning.startsWith(QLatin1String("Could not load the WMS service capabilities description. http://h/wms ")),
        qPrintable(warning));
    QVERIFY2(warning.contains(reason), qPrintable(warning));
}

void tst_WMSRequester::referenceSystemOfTheMap_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("asked");
    // An empty refusal means that the layer must be accepted, and "asked" is then the system
    // expected in the requests. In the refused rows "asked" is empty and not looked at.
    QTest::addColumn<QString>("refusal");
    const QString ne2 = QStringLiteral("http://h/wms?SERVICE=WMS&LAYERS=ne2&CRS=%1");
    const QString utm = QStringLiteral("http://h/wms?SERVICE=WMS&LAYERS=utm&CRS=EPSG:32631");
    QTest::newRow("EPSG:4326 on the equirectangular map: kept") << ne2.arg("EPSG:4326") << "Equirectangular"
                                                                << "EPSG:4326" << QString();
    QTest::newRow("CRS:84 on the equirectangular map: kept") << ne2.arg("CRS:84") << "Equirectangular"
                                                             << "CRS:84" << QString();
    QTest::newRow("EPSG:3857 on the equirectangular map: CRS:84") << ne2.arg("EPSG:3857") << "Equirectangular"
                                                                  << "CRS:84" << QString();
    QTest::newRow("EPSG:4326 on the Mercator map: EPSG:3857") << ne2.arg("EPSG:4326") << "Mercator"
                                                              << "EPSG:3857" << QString();
    QTest::newRow("no CRS in the URL, Mercator map: EPSG:3857") << "http://h/wms?SERVICE=WMS&LAYERS=ne2"
                                                                << "Mercator"
                                                                << "EPSG:3857" << QString();
    QTest::newRow("a UTM layer on the equirectangular map: its inherited CRS:84") << utm << "Equirectangular"
                                                                                  << "CRS:84" << QString();
    QTest::newRow("a layer without web Mercator on the Mercator map: refused")
        << utm << "Mercator" << QString()
        << "(layers 'utm'): the layer is not drawn: the Mercator map shows only EPSG:3857, EPSG:900913, EPSG:3785, "
           "EPSG:102100 without stretching, and the layer offers EPSG:4326, CRS:84, EPSG:32631.";
    QTest::newRow("the polar map: refused")
        << ne2.arg("EPSG:4326") << "Polar" << QString()
        << "(layers 'ne2'): the layer is not drawn: the Polar map shows no web layer.";
}

void tst_WMSRequester::referenceSystemOfTheMap()
{
    QFETCH(QString, url);
    QFETCH(QString, map);
    QFETCH(QString, asked);
    QFETCH(QString, refusal);
    WMSRequester r(nullptr, url);
    // Has to come before initFromCapabilities(), which chooses the reference system, or refuses
    // the layer, by the map's name.
    r.setMapProjection(map);
    MessageLog log;
    QCOMPARE(r.initFromCapabilities(capabilities()), refusal.isEmpty());
    if (refusal.isEmpty()) {
        QCOMPARE(r.getCrs().identifier(), asked);
        QVERIFY(log.warnings().isEmpty());
        // What the tiles are asked in is part of what makes their picture.
        WebTile tile(QStringLiteral("1"), 1, 0, 0, 512);
        // The line breaks on both sides make the code match as a whole line of the key, so that
        // EPSG:4326 would not be found inside a longer code.
        QVERIFY(r.levelCacheKey(&tile).contains(QLatin1Char('\n') + asked + QLatin1Char('\n')));
    } else {
        QVERIFY(!r.getTileMatrixSet());
        QCOMPARE(log.warnings(),
                 QStringList{QStringLiteral("Could not load the WMS service capabilities description. http://h/wms ") +
                             refusal});
    }
}

void tst_WMSRequester::tileBoxes_data()
{
    QTest::addColumn<QString>("crs");
    QTest::addColumn<bool>("mercator");
    QTest::addColumn<double>("centre");
    QTest::addColumn<uint>("level");
    QTest::addColumn<uint>("column");
    QTest::addColumn<uint>("row");
    // The box is ordered minimum x, minimum y, maximum x, maximum y, with longitude as x even for
    // EPSG:4326. The swap to latitude first shows only in the request URL.
    QTest::addColumn<OWS::CRSSortedBounds>("box");
    using B = OWS::CRSSortedBounds;
    QTest::newRow("west half") << "EPSG:4326" << false << 0.0 << 0u << 0u << 0u << B(-180, -90, 0, 90);
    // Longitude 180 projects to x = 0: without a map width added the box would have no width.
    QTest::newRow("east half, ending at 180") << "EPSG:4326" << false << 0.0 << 0u << 1u << 0u << B(0, -90, 180, 90);
    // Level 1 tiles are 90 degrees wide and high. Column 3 starts at -180 + 3 * 90 = 90, and row 1
    // runs from 90 - 90 = 0 down to -90.
    QTest::newRow("level 1, south-east corner") << "CRS:84" << false << 0.0 << 1u << 3u << 1u << B(90, -90, 180, 0);
    // Turning the map's centre moves where tiles are drawn, not which part of the world a tile
    // pictures, so the box equals that of the row above.
    QTest::newRow("centre moved: the same boxes")
        << "EPSG:4326" << false << 75.0 << 1u << 3u << 1u << B(90, -90, 180, 0);
    QTest::newRow("Mercator map, whole world")
        << "EPSG:3857" << true << 0.0 << 0u << 0u << 0u << B(-mercatorHalf, -mercatorHalf, mercatorHalf, mercatorHalf);
    // Rows count from the north: row 0 is the upper half, with y from 0 to the maximum, and column
    // 1 is the eastern half.
    QTest::newRow("Mercator map, level 1 north-east")
        << "EPSG:3857" << true << -40.0 << 1u << 1u << 0u << B(0, 0, mercatorHalf, mercatorHalf);
}

void tst_WMSRequester::tileBoxes()
{
    QFETCH(QString, crs);
    QFETCH(bool, mercator);
    QFETCH(double, centre);
    QFETCH(uint, level);
    QFETCH(uint, column);
    QFETCH(uint, row);
    QFETCH(OWS::CRSSortedBounds, box);
    Wms w(crs, mercator, centre);
    QVERIFY(w.ready());
    QRect placement;
    const OWS::CRSSortedBounds got = w.requester.tileBox(level, column, row, 512, &placement);
    // Mercator boxes are in metres and the others in degrees, so the first limit is a millimetre
    // and the second a billionth of a degree.
    const double tolerance = mercator ? 1e-3 : 1e-9;
    for (int i = 0; i < 4; ++i)
        QVERIFY2(std::abs(got[i] - box[i]) < tolerance,
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(got[i], 0, 'g', 17)));
    // A null placement goes with a box that was not clamped: the image then fills the whole tile.
    QVERIFY(placement.isNull());
}

void tst_WMSRequester::edgeTileClamped()
{
    // Web Mercator ends at about 85.05 degrees; on an equirectangular map a tile reaching the
    // pole gets a box clamped to that latitude, and its image only the rows that box covers.
    Wms w(QStringLiteral("EPSG:3857"), false, 0.0);
    QVERIFY(w.ready());
    QRect placement;
    const OWS::CRSSortedBounds got = w.requester.tileBox(0, 0, 0, 512, &placement);
    QVERIFY(std::abs(got.minX() + mercatorHalf) < 1e-3);
    QVERIFY(std::abs(got.maxX()) < 1e-3);
    QVERIFY(std::abs(got.minY() + mercatorHalf) < 1e-3);
    QVERIFY(std::abs(got.maxY() - mercatorHalf) < 1e-3);
    // The latitude where the web Mercator square ends, about 85.0511 degrees. The tile's 512 rows
    // cover 180 degrees, so the top is 4.9489 / 180 * 512 = 14.08, rounded to 14, and the bottom
    // is 175.0511 / 180 * 512 = 497.92, rounded to 498.
    const double limit = std::atan(std::sinh(M_PI)) * 180.0 / M_PI;
    const int top = int(std::lround((90.0 - limit) / 180.0 * 512));
    const int bottom = int(std::lround((90.0 + limit) / 180.0 * 512));
    QCOMPARE(placement, QRect(0, top, 512, bottom - top));

    WebTile tile(QStringLiteral("0"), 0, 0, 0, 512);
    const QUrlQuery q{QUrl(w.requester.buildTileRequest(&tile, 512).url)};
    QCOMPARE(q.queryItemValue("WIDTH"), QStringLiteral("512"));
    // Only the 498 - 14 = 484 rows inside the box are asked for, at full width. Asking for 512
    // rows would stretch the picture.
    QCOMPARE(q.queryItemValue("HEIGHT"), QString::number(bottom - top));
}

void tst_WMSRequester::requestUrl()
{
    Wms w(QStringLiteral("EPSG:4326"), false, 0.0);
    QVERIFY(w.ready());
    // The north-west tile of level 1, with longitudes -180 to -90 and latitudes 0 to 90. These
    // bounds are all different, so a wrong axis order in BBOX would show.
    WebTile tile(QStringLiteral("1"), 1, 0, 0, 512);
    const WebRequester::TileRequest request = w.requester.buildTileRequest(&tile, 512);
    const QUrlQuery q{QUrl(request.url)};
    QCOMPARE(q.queryItemValue("REQUEST"), QStringLiteral("GetMap"));
    QCOMPARE(q.queryItemValue("VERSION"), QStringLiteral("1.3.0"));
    QCOMPARE(q.queryItemValue("LAYERS"), QStringLiteral("ne2"));
    QCOMPARE(q.queryItemValue("CRS", QUrl::FullyDecoded), QStringLiteral("EPSG:4326"));
    // Latitude first in EPSG:4326.
    QCOMPARE(q.queryItemValue("BBOX", QUrl::FullyDecoded), QStringLiteral("0,-180,90,-90"));
    QCOMPARE(q.queryItemValue("WIDTH"), QStringLiteral("512"));
    QCOMPARE(q.queryItemValue("FORMAT", QUrl::FullyDecoded), QStringLiteral("image/png"));
}

void tst_WMSRequester::cacheFollowsTheProjection()
{
    const QTemporaryDir root;
    // A value shared by the whole process, set before the requesters are made so that their cache
    // paths are built under this test's own directory.
    temporaryDirectory = QDir(root.path());
    Wms a(QStringLiteral("EPSG:4326"), false, 0.0);
    Wms b(QStringLiteral("EPSG:4326"), true, 0.0);
    Wms c(QStringLiteral("EPSG:4326"), false, 60.0);
    QVERIFY(a.ready() && b.ready() && c.ready());
    WebTile tile(QStringLiteral("3"), 3, 1, 2, 512);
    // The pyramid lies over the map: another projection is another set of tiles, in the same
    // service directory, where the budget keeps them both; another centre is not.
    QVERIFY(a.requester.cacheFilePath(&tile) != b.requester.cacheFilePath(&tile));
    QCOMPARE(a.requester.getCacheDirectory(), b.requester.getCacheDirectory());
    QCOMPARE(a.requester.cacheFilePath(&tile), c.requester.cacheFilePath(&tile));
    // The directory goes when root is destroyed at the end of this function, so the shared value
    // must not go on naming it in later tests.
    temporaryDirectory = QDir(QString());
}

QTEST_MAIN(tst_WMSRequester)
#include "tst_WMSRequester.moc"

// Two layers that each list a quarter of a million reference systems: the systems both offer
// are found in one pass over each list, not by searching one list for every code of the other.
void tst_WMSRequester::layersOfManySystems()
{
    // Both layers list the same codes, EPSG:100000 to EPSG:349999, besides CRS:84. Finding each
    // code by a search from the start of the other list would take about 250000 * 250000 / 2, or
    // 31 billion, comparisons. No time is measured here: such a search would show as a test that
    // hardly ends.
    const int count = 250000;
    QString codes;
    // Each entry, such as "EPSG:100000 ", is 12 characters long with its space, so the string
    // grows without being moved.
    codes.reserve(count * 12);
    for (int i = 0; i < count; ++i)
        codes += QStringLiteral("EPSG:%1 ").arg(100000 + i);
    // One arg() call fills both %1 markers. CRS:84 stands last in one list and first in the other,
    // and the space that ends each code keeps it apart from its neighbour.
    const QString document = QStringLiteral("<WMS_Capabilities version=\"1.3.0\"><Capability><Layer>"
                                            "<Layer><Name>a</Name><SRS>%1CRS:84</SRS></Layer>"
                                            "<Layer><Name>b</Name><SRS>CRS:84 %1</SRS></Layer>"
                                            "</Layer></Capability></WMS_Capabilities>")
                                 .arg(codes);
    WMSRequester r(nullptr, QStringLiteral("http://h/wms?SERVICE=WMS&LAYERS=a,b&STYLES=&CRS=CRS:84&FORMAT=image/png"));
    // CRS:84, the system named in the URL, is accepted only if it is found in the lists of both
    // layers.
    QVERIFY(r.initFromCapabilities(document));
    QVERIFY(r.getTileMatrixSet());
}
