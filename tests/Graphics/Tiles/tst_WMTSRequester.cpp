#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/StructuredTileMatrix.h"
#include "Graphics/Tiles/StructuredTileMatrixSet.h"
#include "Graphics/Tiles/WMTSRequester.h"
#include "Graphics/Tiles/WebTile.h"

#include "FaultTileServer.h"
#include "MessageLog.h"

#include <MyException.h>

#include <QGraphicsScene>
#include <QQuaternion>
#include <QUrlQuery>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;
using namespace Orbiscan::Graphics;

namespace {

const QString url = QStringLiteral("http://h/wmts?SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=%1");

// GLOBAL_WEBMERCATOR's first three matrices, finest first.
QByteArray mercatorCapabilities()
{
    QByteArray matrices;
    for (int l = 2; l >= 0; --l)
        matrices += QStringLiteral("<TileMatrix><ows:Identifier>%1</ows:Identifier>"
                                   "<ScaleDenominator>%2</ScaleDenominator>"
                                   "<TopLeftCorner>-20037508.342789244 20037508.342789244</TopLeftCorner>"
                                   "<TileWidth>256</TileWidth><TileHeight>256</TileHeight>"
                                   "<MatrixWidth>%3</MatrixWidth><MatrixHeight>%3</MatrixHeight></TileMatrix>")
                        .arg(l, 2, 10, QLatin1Char('0'))
                        .arg(559082264.0287178 / double(1 << l), 0, 'g', 17)
                        .arg(1 << l)
                        .toUtf8();
    return "<Capabilities xmlns=\"http://www.opengis.net/wmts/1.0\" xmlns:ows=\"http://www.opengis.net/ows/1.1\">"
           "<Contents><Layer><ows:Identifier>ne2</ows:Identifier><TileMatrixSetLink><TileMatrixSet>"
           "GLOBAL_WEBMERCATOR</TileMatrixSet></TileMatrixSetLink></Layer><TileMatrixSet><ows:Identifier>"
           "GLOBAL_WEBMERCATOR</ows:Identifier><ows:SupportedCRS>EPSG:3857</ows:SupportedCRS>" +
           matrices + "</TileMatrixSet></Contents></Capabilities>";
}

QString geodeticCapabilities()
{
    QString text = QString::fromUtf8(FaultTileServer::geodeticCapabilities(3));
    return text.replace(QLatin1String(">tiles<"), QLatin1String(">ne2<"));
}

} // namespace

class tst_WMTSRequester : public QObject
{
    Q_OBJECT

private slots:
    void urlValues();
    void urlWithoutLayerOrSet_data();
    void urlWithoutLayerOrSet();
    void unusableCapabilities_data();
    void unusableCapabilities();
    void pyramid_data();
    void pyramid();
    void unusableTileSizesLeftOut_data();
    void unusableTileSizesLeftOut();
    void tileRequest();
};

void tst_WMTSRequester::urlValues()
{
    WMTSRequester r(nullptr, url.arg(QStringLiteral("geodetic")));
    QCOMPARE(r.getLayer(), QStringLiteral("ne2"));
    QCOMPARE(r.getTileMatrixSetIdentifier(), QStringLiteral("geodetic"));
    // No style in the URL: the default one.
    QCOMPARE(r.getStyle(), QStringLiteral("default"));
    QCOMPARE(r.getImageFormat(), QStringLiteral("png"));
}

void tst_WMTSRequester::urlWithoutLayerOrSet_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("no layer") << "http://h/wmts?SERVICE=WMTS&TILEMATRIXSET=g";
    QTest::newRow("no matrix set") << "http://h/wmts?SERVICE=WMTS&LAYER=a";
    QTest::newRow("WMS items only") << "http://h/wmts?SERVICE=WMTS&LAYERS=a";
}

void tst_WMTSRequester::urlWithoutLayerOrSet()
{
    QFETCH(QString, source);
    try {
        WMTSRequester r(nullptr, source);
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(
            e.getText(),
            QStringLiteral("Could not extract the Layer and TileMatrixSet information from the WMTS texture URL."));
    }
}

void tst_WMTSRequester::unusableCapabilities_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not XML") << "geodetic"
                             << "<html>"
                             << "The document is not a WMTS capabilities document.";
    QTest::newRow("layer not described") << "geodetic" << QString(geodeticCapabilities()).replace("ne2", "other")
                                         << "The requested layer is not described in the WMTS service capabilities: "
                                            "'ne2'.";
    QTest::newRow("matrix set not described")
        << "nope" << geodeticCapabilities()
        << "The requested TileMatrixSet is not described in the WMTS service capabilities: 'nope'.";
    QTest::newRow("CRS not supported") << "geodetic"
                                       << QString(geodeticCapabilities())
                                              .replace("urn:ogc:def:crs:EPSG::4326", "EPSG:32631")
                                              .replace(">grid<", ">geodetic<")
                                       << "The requested CRS is not supported: 'EPSG:32631'.";
}

void tst_WMTSRequester::unusableCapabilities()
{
    QFETCH(QString, set);
    QFETCH(QString, document);
    QFETCH(QString, reason);
    WMTSRequester r(nullptr, url.arg(set));
    MessageLog log;
    QVERIFY(!r.initFromCapabilities(document));
    QVERIFY(!r.getTileMatrixSet());
    // The service, its layer and matrix set, and what is wrong with them.
    QCOMPARE(log.warnings(), QStringList{QStringLiteral("Could not load the WMTS service capabilities description. "
                                                        "http://h/wmts (layer 'ne2', matrix set '%1'): %2")
                                             .arg(set, reason)});
}

void tst_WMTSRequester::pyramid_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("mercator");
    QTest::addColumn<double>("centre");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<uint>>("columns");
    const QString geo = QString(geodeticCapabilities()).replace(">grid<", ">geodetic<");
    QTest::newRow("geodetic grid in equirectangular")
        << "geodetic" << geo << false << 0.0 << QStringList{"0", "1", "2"} << QList<uint>{2, 4, 8};
    QTest::newRow("geodetic grid after a centre move")
        << "geodetic" << geo << false << 90.0 << QStringList{"0", "1", "2"} << QList<uint>{2, 4, 8};
    QTest::newRow("GLOBAL_WEBMERCATOR in Mercator, given finest first")
        << "GLOBAL_WEBMERCATOR" << QString::fromUtf8(mercatorCapabilities()) << true << 0.0
        << QStringList{"00", "01", "02"} << QList<uint>{1, 2, 4};
    QTest::newRow("GLOBAL_WEBMERCATOR after a centre move")
        << "GLOBAL_WEBMERCATOR" << QString::fromUtf8(mercatorCapabilities()) << true << -135.0
        << QStringList{"00", "01", "02"} << QList<uint>{1, 2, 4};
}

void tst_WMTSRequester::pyramid()
{
    QFETCH(QString, set);
    QFETCH(QString, document);
    QFETCH(bool, mercator);
    QFETCH(double, centre);
    QFETCH(QStringList, names);
    QFETCH(QList<uint>, columns);
    std::unique_ptr<Geometry::Projection> projection;
    if (mercator)
        projection.reset(new Geometry::MercatorProjection());
    else
        projection.reset(new Geometry::EquirectangularProjection());
    projection->setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, float(centre)));
    QGraphicsScene scene(0, 0, projection->getWidth(), projection->getHeight());
    WMTSRequester r(nullptr, url.arg(set));
    QVERIFY(r.initFromCapabilities(document));
    auto* matrices = dynamic_cast<StructuredTileMatrixSet*>(r.getTileMatrixSet());
    QVERIFY(matrices);
    QMap<float, uint> levels;
    matrices->initialize(&scene, projection.get(), levels);
    QCOMPARE(matrices->getLevelCount(), uint(names.size()));
    // Coarsest first; each tile spans 1, 1/2, 1/4 of the scene height; tile (0, 0) starts at the
    // scene's top-left corner whatever the centre (the manager's x offset moves it).
    for (int l = 0; l < names.size(); ++l) {
        const StructuredTileMatrix* m = matrices->getMatrix(uint(l));
        QCOMPARE(m->getIdentifier(), names.at(l));
        QCOMPARE(m->getMatrixWidth(), columns.at(l));
        QCOMPARE(m->getTileSize(), 256u);
        const double span = 1.0 / double(1 << l);
        QVERIFY2(std::abs(m->getTileSpan() - span) < 1e-9, qPrintable(QString::number(m->getTileSpan(), 'g', 17)));
        QVERIFY(std::abs(m->getResolution() - span / 256.0) < 1e-12);
        QVERIFY2(std::abs(m->getTopLeftCorner().x()) < 1e-9 && std::abs(m->getTopLeftCorner().y()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2").arg(m->getTopLeftCorner().x()).arg(m->getTopLeftCorner().y())));
    }
    // The columns cover the scene's width exactly.
    const StructuredTileMatrix* last = matrices->getMatrix(uint(names.size() - 1));
    QVERIFY(std::abs(last->getMatrixWidth() * last->getTileSpan() - projection->getWidth()) < 1e-9);
}

void tst_WMTSRequester::unusableTileSizesLeftOut_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("kept");
    QTest::newRow("1 x 1 px: left out") << "1"
                                        << "1" << false;
    QTest::newRow("15 x 256 px: left out") << "15"
                                           << "256" << false;
    QTest::newRow("256 x 4000 px: kept") << "256"
                                         << "4000" << true;
}

// A matrix of tiles outside 16 to 4096 px is left out by name: the others make the pyramid.
void tst_WMTSRequester::unusableTileSizesLeftOut()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, kept);
    QString document = QString(geodeticCapabilities()).replace(">grid<", ">geodetic<");
    const int matrix = document.indexOf(QLatin1String("<ows:Identifier>1</ows:Identifier>"));
    QVERIFY(matrix > 0);
    const int end = document.indexOf(QLatin1String("</TileMatrix>"), matrix);
    QString one = document.mid(matrix, end - matrix);
    one.replace(QLatin1String("<TileWidth>256</TileWidth>"), QStringLiteral("<TileWidth>%1</TileWidth>").arg(width));
    one.replace(QLatin1String("<TileHeight>256</TileHeight>"),
                QStringLiteral("<TileHeight>%1</TileHeight>").arg(height));
    document.replace(matrix, end - matrix, one);
    Geometry::EquirectangularProjection projection;
    QGraphicsScene scene(0, 0, projection.getWidth(), projection.getHeight());
    WMTSRequester r(nullptr, url.arg(QStringLiteral("geodetic")));
    QVERIFY(r.initFromCapabilities(document));
    MessageLog log;
    QMap<float, uint> levels;
    r.getTileMatrixSet()->initialize(&scene, &projection, levels);
    auto* matrices = dynamic_cast<StructuredTileMatrixSet*>(r.getTileMatrixSet());
    QVERIFY(matrices);
    QStringList names;
    for (uint l = 0; l < matrices->getLevelCount(); ++l)
        names << matrices->getMatrix(l)->getIdentifier();
    QCOMPARE(names, kept ? QStringList({"0", "1", "2"}) : QStringList({"0", "2"}));
    QCOMPARE(levels.size(), names.size());
    if (kept)
        QVERIFY(log.warnings().isEmpty());
    else
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("http://h/wmts: the tile matrix '1' of the set 'geodetic' "
                                                            "is left out: its tiles are %1 x %2 px, outside 16 to "
                                                            "4096 px.")
                                                 .arg(width, height)});
}

void tst_WMTSRequester::tileRequest()
{
    WMTSRequester r(nullptr, url.arg(QStringLiteral("geodetic")) + QStringLiteral("&key=k"));
    WebTile tile(QStringLiteral("07"), 2, 5, 3, 256);
    const WebRequester::TileRequest request = r.buildTileRequest(&tile, 256);
    QCOMPARE(request.tile, &tile);
    const QUrlQuery q{QUrl(request.url)};
    QCOMPARE(QUrl(request.url).host(), QStringLiteral("h"));
    QCOMPARE(q.queryItemValue("REQUEST"), QStringLiteral("GetTile"));
    QCOMPARE(q.queryItemValue("FORMAT", QUrl::FullyDecoded), QStringLiteral("image/png"));
    // The matrix is the tile's level name, not its level number.
    QCOMPARE(q.queryItemValue("TILEMATRIX"), QStringLiteral("07"));
    QCOMPARE(q.queryItemValue("TILECOL"), QStringLiteral("5"));
    QCOMPARE(q.queryItemValue("TILEROW"), QStringLiteral("3"));
    QCOMPARE(q.queryItemValue("STYLE"), QStringLiteral("default"));
    QCOMPARE(q.queryItemValue("key"), QStringLiteral("k"));
}

QTEST_MAIN(tst_WMTSRequester)
#include "tst_WMTSRequester.moc"
