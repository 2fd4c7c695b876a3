/*
 * Drives WMTS::Requester through its URL and XML entry points and compares the results with
 * literal values. Rows set up by a _data slot reach the slot of the same name through QFETCH, one
 * run per row. The capabilities tests read XML fixtures and look at what initFromXml leaves in the
 * requester. The tile URL tests fill a GetTileParameters by hand and use a fresh requester, so no
 * capabilities have to be loaded before getRequestMapUrl.
 */
#include <MyException.h>
#include <WMTS/Requester.h>

#include <QFile>
#include <QtTest>

namespace {

QString fixture(const QString& name)
{
    QFile file(QStringLiteral(ORBISCAN_TEST_DATA "/webmap/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestWmtsLibRequester : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestValues_data();
    void requestValues();
    void capabilitiesUrl();
    void capabilities();
    void badMatricesDropped();
    void brokenCapabilities_data();
    void brokenCapabilities();
    void getTileUrl_data();
    void getTileUrl();
    void getTileRefused_data();
    void getTileRefused();
};

void TestWmtsLibRequester::requestValues_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("all three") << "http://h/wmts?SERVICE=WMTS&LAYER=ne2&STYLE=s&TILEMATRIXSET=geodetic"
                               << QStringList{"ne2", "s", "geodetic"};
    QTest::newRow("names in any case, values kept")
        << "http://h/wmts?layer=Ne2&TileMatrixSet=GoogleMaps" << QStringList{"Ne2", "", "GoogleMaps"};
    QTest::newRow("WMS names are not WMTS names") << "http://h/wmts?LAYERS=a&STYLES=b" << QStringList{"", "", ""};
}

void TestWmtsLibRequester::requestValues()
{
    QFETCH(QString, url);
    QFETCH(QStringList, values);
    // The outputs start as "x" so that a parameter missing from the URL has to be cleared by the
    // call: left untouched, it would show up as "x" instead of an empty string.
    QString layer = "x", style = "x", set = "x";
    WMTS::Requester::getRequestInfosFromPTMSUrl(url, layer, style, set);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE((QStringList{layer, style, set}), values);
}

void TestWmtsLibRequester::capabilitiesUrl()
{
    // The old SERVICE, LAYER and TILEMATRIXSET go, the foreign token=t stays and moves to the
    // front, and the fixed GetCapabilities parameters follow it. The comparison is textual, so
    // this order is part of the expectation.
    QCOMPARE(WMTS::Requester::getUrlForGetCapabilities(
                 QStringLiteral("http://h/wmts?SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=g&token=t")),
             QStringLiteral("http://h/wmts?token=t&SERVICE=WMTS&REQUEST=GetCapabilities&VERSION=1.0.0"));
}

void TestWmtsLibRequester::capabilities()
{
    WMTS::Requester wmts;
    wmts.initFromXml(fixture(QStringLiteral("wmts-capabilities.xml")));
    QCOMPARE(wmts.layers().size(), 2);
    const WMTS::Description::Layer* layer = wmts.findLayer(QStringLiteral("ne2"));
    // QVERIFY leaves the test on a null pointer, before the lines below dereference it.
    QVERIFY(layer);
    QCOMPARE(layer->styles(), QStringList{"default"});
    QCOMPARE(layer->formats(), (QStringList{"image/png", "image/jpeg"}));
    QCOMPARE(layer->tileMatrixSetLinks(), (QStringList{"geodetic", "GLOBAL_WEBMERCATOR"}));
    QVERIFY(!wmts.findLayer(QStringLiteral("NE2")));

    const WMTS::Description::TileMatrixSet* set = wmts.findTileMatrixSet(QStringLiteral("GLOBAL_WEBMERCATOR"));
    QVERIFY(set);
    QCOMPARE(set->supportedCRS(), QStringLiteral("EPSG:3857"));
    QCOMPARE(set->tileMatrices().size(), 1);
    const WMTS::Description::TileMatrix& m = set->tileMatrices().first();
    QCOMPARE(m.identifier(), QStringLiteral("00"));
    // These numbers fit together: with the 0.28 mm pixel of the WMTS standard, 559082264.03 x
    // 0.00028 is 156543.03 m per pixel, and 256 pixels make 40075016.69 m, twice the 20037508.34
    // of the corner. One tile thus spans the whole width.
    QCOMPARE(m.scaleDenominator(), 559082264.0287178);
    QCOMPARE(m.topLeftCorner(), (QVector<double>{-20037508.342789244, 20037508.342789244}));
    QCOMPARE(m.tileWidth(), 256u);
    QCOMPARE(m.tileHeight(), 256u);
    QCOMPARE(m.matrixWidth(), 1u);
    QCOMPARE(m.matrixHeight(), 1u);
    QVERIFY(!wmts.findTileMatrixSet(QStringLiteral("nope")));
}

void TestWmtsLibRequester::badMatricesDropped()
{
    WMTS::Requester wmts;
    wmts.initFromXml(fixture(QStringLiteral("wmts-capabilities.xml")));
    const WMTS::Description::TileMatrixSet* set = wmts.findTileMatrixSet(QStringLiteral("geodetic"));
    QVERIFY(set);
    QCOMPARE(set->supportedCRS(), QStringLiteral("urn:ogc:def:crs:EPSG::4326"));
    // Tiles of 8192 or 0 pixels, scales negative or infinite, no columns or a one-number corner
    // are left out; the two good matrices stay in document order.
    QStringList ids;
    for (const auto& m : set->tileMatrices())
        ids << m.identifier();
    QCOMPARE(ids, (QStringList{"01", "00"}));
    // Latitude comes first, the axis order of EPSG:4326 in its URN form: the corner is not turned
    // into x, y.
    QCOMPARE(set->tileMatrices().at(0).topLeftCorner(), (QVector<double>{90.0, -180.0}));
}

void TestWmtsLibRequester::brokenCapabilities_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("empty") << "";
    QTest::newRow("an HTML error page") << "<html><body>502 Bad Gateway</body></html>";
    QTest::newRow("WMS capabilities") << fixture(QStringLiteral("wms-capabilities.xml"));
    // The cut must fall inside the document, so the fixture has to stay longer than 1500
    // characters; left() would otherwise return it whole.
    QTest::newRow("truncated") << fixture(QStringLiteral("wmts-capabilities.xml")).left(1500);
}

void TestWmtsLibRequester::brokenCapabilities()
{
    QFETCH(QString, document);
    WMTS::Requester wmts;
    QVERIFY_EXCEPTION_THROWN(wmts.initFromXml(document), MyException);
    // A failed read must leave nothing behind, not even layers that came before the point where
    // the document broke off.
    QVERIFY(wmts.layers().isEmpty());
    QVERIFY(wmts.tileMatrixSets().isEmpty());
}

void TestWmtsLibRequester::getTileUrl_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("on the source URL, not the capabilities' address")
        << "http://h:9/wmts?SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=geodetic&key=k"
        << "ne2"
        << "http://h:9/wmts?key=k&SERVICE=WMTS&REQUEST=GetTile&VERSION=1.0.0&LAYER=ne2&STYLE=default&"
           "FORMAT=image%2Fpng&TILEMATRIXSET=geodetic&TILEMATRIX=01&TILEROW=1&TILECOL=3";
    // A bare & or = would end the value early, and a + could be read as a space, so they become
    // %26, %3D and %2B, and the space %20. The lower-case service of the source is replaced, not
    // repeated.
    QTest::newRow("values percent-encoded")
        << "http://h/wmts?service=wmts"
        << "a&b=c d+e"
        << "http://h/wmts?SERVICE=WMTS&REQUEST=GetTile&VERSION=1.0.0&LAYER=a%26b%3Dc%20d%2Be&STYLE=default&"
           "FORMAT=image%2Fpng&TILEMATRIXSET=geodetic&TILEMATRIX=01&TILEROW=1&TILECOL=3";
}

void TestWmtsLibRequester::getTileUrl()
{
    QFETCH(QString, source);
    QFETCH(QString, layer);
    QFETCH(QString, expected);
    WMTS::GetTileParameters p;
    p.layer = layer;
    p.tileMatrixSet = QStringLiteral("geodetic");
    p.style = QStringLiteral("default");
    p.format = QStringLiteral("image/png");
    p.tileMatrix = QStringLiteral("01");
    // Column and row differ so that a swap of TILECOL and TILEROW would show.
    p.column = 3;
    p.row = 1;
    QString url;
    QCOMPARE(WMTS::Requester().getRequestMapUrl(url, p, source, {}), 0);
    QCOMPARE(url, expected);
}

void TestWmtsLibRequester::getTileRefused_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("result");
    // 1 stands for a missing parameter, 2 for a source on which no URL can be built.
    QTest::newRow("no layer") << ""
                              << "01"
                              << "http://h/wmts" << 1;
    QTest::newRow("no matrix") << "a"
                               << ""
                               << "http://h/wmts" << 1;
    QTest::newRow("source not a URL") << "a"
                                      << "01"
                                      << "not a url" << 2;
}

void TestWmtsLibRequester::getTileRefused()
{
    QFETCH(QString, layer);
    QFETCH(QString, matrix);
    QFETCH(QString, source);
    QFETCH(int, result);
    WMTS::GetTileParameters p;
    p.layer = layer;
    p.tileMatrixSet = QStringLiteral("g");
    p.format = QStringLiteral("image/png");
    p.tileMatrix = matrix;
    // Filled beforehand to show that a refusal clears the caller's string instead of leaving an
    // earlier URL in it.
    QString url = QStringLiteral("left over");
    QCOMPARE(WMTS::Requester().getRequestMapUrl(url, p, source, {}), result);
    QVERIFY(url.isEmpty());
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestWmtsLibRequester)
#include "tst_WmtsLibRequester.moc"
