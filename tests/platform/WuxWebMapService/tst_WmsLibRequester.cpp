#include <MyException.h>
#include <WMS/Requester.h>

#include <QFile>
#include <QUrlQuery>
#include <QtTest>

using OWS::CoordinateReferenceSystem;
using OWS::CRSSortedBounds;

Q_DECLARE_METATYPE(CRSSortedBounds)

namespace {

// Capabilities whose layers nest depth levels deep: the outermost offers CRS:84, the innermost,
// named "deep", EPSG:3857, and every level between adds nothing.
QString nestedLayers(int depth)
{
    QString text = QStringLiteral("<WMS_Capabilities version=\"1.3.0\"><Capability><Layer><CRS>CRS:84</CRS>");
    text.reserve(text.size() + depth * 15 + 100);
    for (int i = 1; i < depth; ++i)
        text += QLatin1String("<Layer>");
    text += QLatin1String("<Name>deep</Name><CRS>EPSG:3857</CRS>");
    for (int i = 0; i < depth; ++i)
        text += QLatin1String("</Layer>");
    return text + QLatin1String("</Capability></WMS_Capabilities>");
}

QString fixture(const QString& name)
{
    QFile file(QStringLiteral(ORBISCAN_TEST_DATA "/webmap/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestWmsLibRequester : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestValues_data();
    void requestValues();
    void capabilitiesUrl_data();
    void capabilitiesUrl();
    void layerCrs_data();
    void layerCrs();
    void layerCrsBeforeCapabilities();
    void brokenCapabilities_data();
    void brokenCapabilities();
    void deepNesting_data();
    void deepNesting();
    void manyReferenceSystems_data();
    void manyReferenceSystems();
    void getMapUrl_data();
    void getMapUrl();
    void getMapRefused_data();
    void getMapRefused();
};

void TestWmsLibRequester::requestValues_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("all four") << "http://h/wms?SERVICE=WMS&LAYERS=a,b&STYLES=s&CRS=EPSG:4326&FORMAT=image/png"
                              << QStringList{"a,b", "s", "EPSG:4326", "image/png"};
    QTest::newRow("names in any case") << "http://h/wms?service=wms&layers=a&Styles=&crs=CRS:84&format=image/jpeg"
                                       << QStringList{"a", "", "CRS:84", "image/jpeg"};
    QTest::newRow("SRS of WMS 1.1.1") << "http://h/wms?SERVICE=WMS&LAYERS=a&SRS=EPSG:3857"
                                      << QStringList{"a", "", "EPSG:3857", ""};
    QTest::newRow("CRS wins over SRS") << "http://h/wms?SRS=EPSG:3857&CRS=EPSG:4326&LAYERS=a"
                                       << QStringList{"a", "", "EPSG:4326", ""};
    QTest::newRow("decoded values") << "http://h/wms?LAYERS=a%20b%2Cc&FORMAT=image%2Fpng"
                                    << QStringList{"a b,c", "", "", "image/png"};
    QTest::newRow("none") << "http://h/wms" << QStringList{"", "", "", ""};
}

void TestWmsLibRequester::requestValues()
{
    QFETCH(QString, url);
    QFETCH(QStringList, values);
    QString layers, styles, crs, format;
    WMS::Requester::GetRequestInfosFromUrl(url, layers, styles, crs, format);
    QCOMPARE((QStringList{layers, styles, crs, format}), values);
}

void TestWmsLibRequester::capabilitiesUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("request items replaced, others kept")
        << "http://h:8080/wms?map=x.map&SERVICE=WMS&LAYERS=a&CRS=EPSG:4326&FORMAT=image/png&key=k"
        << ""
        << "http://h:8080/wms?map=x.map&key=k&SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.3.0";
    QTest::newRow("given version") << "http://h/wms?SERVICE=WMS"
                                   << "1.1.1"
                                   << "http://h/wms?SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.1.1";
    QTest::newRow("kept values re-encoded") << "http://u:p@h/wms?SERVICE=WMS&q=a%26b%20c"
                                            << ""
                                            << "http://u:p@h/wms?q=a%26b%20c&SERVICE=WMS&REQUEST=GetCapabilities&"
                                               "VERSION=1.3.0";
}

void TestWmsLibRequester::capabilitiesUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(WMS::Requester::getUrlForGetCapabilities(url, version), expected);
}

void TestWmsLibRequester::layerCrs_data()
{
    QTest::addColumn<QString>("layers");
    QTest::addColumn<QString>("crs");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("identifier");
    QTest::newRow("own CRS") << "ne2"
                             << "EPSG:3857" << 0 << "EPSG:3857";
    QTest::newRow("inherited CRS") << "ne2"
                                   << "EPSG:4326" << 0 << "EPSG:4326";
    QTest::newRow("another spelling") << "ne2"
                                      << "urn:ogc:def:crs:OGC:1.3:CRS84" << 0 << "CRS:84";
    QTest::newRow("two layers") << "ne2,utm"
                                << "CRS:84" << 0 << "CRS:84";
    QTest::newRow("layer not described") << "nope"
                                         << "EPSG:4326" << 1 << "";
    QTest::newRow("no layer") << ""
                              << "EPSG:4326" << 1 << "";
    QTest::newRow("one of two not described") << "ne2,nope"
                                              << "EPSG:4326" << 1 << "";
    QTest::newRow("CRS not offered") << "ne2"
                                     << "EPSG:32631" << 2 << "";
    QTest::newRow("sibling's CRS is not inherited") << "utm"
                                                    << "EPSG:3857" << 2 << "";
    QTest::newRow("CRS offered but not supported") << "utm"
                                                   << "EPSG:32631" << 3 << "";
    QTest::newRow("the unnamed root is not a layer") << "Root"
                                                     << "EPSG:4326" << 1 << "";
}

void TestWmsLibRequester::layerCrs()
{
    QFETCH(QString, layers);
    QFETCH(QString, crs);
    QFETCH(int, result);
    QFETCH(QString, identifier);
    WMS::Requester wms;
    wms.initFromXml(fixture(QStringLiteral("wms-capabilities.xml")));
    CoordinateReferenceSystem found;
    QCOMPARE(wms.getLayerCRS(found, layers, crs), result);
    QCOMPARE(found.isValid(), result == 0);
    QCOMPARE(found.identifier(), identifier);
}

void TestWmsLibRequester::layerCrsBeforeCapabilities()
{
    WMS::Requester wms;
    CoordinateReferenceSystem found;
    QCOMPARE(wms.getLayerCRS(found, QStringLiteral("ne2"), QStringLiteral("EPSG:4326")), 1);
}

void TestWmsLibRequester::brokenCapabilities_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("empty") << "";
    QTest::newRow("not XML") << "<html>Service unavailable";
    QTest::newRow("another document") << "<Capabilities><Contents/></Capabilities>";
    QTest::newRow("truncated") << fixture(QStringLiteral("wms-capabilities.xml")).left(600);
    QTest::newRow("entity bomb")
        << "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\">"
           "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;"
           "&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;"
           "&d;&d;&d;&d;&d;&d;\">]><WMS_Capabilities><Capability><Layer><Name>&e;&e;&e;&e;"
           "</Name></Layer></Capability></WMS_Capabilities>";
}

void TestWmsLibRequester::brokenCapabilities()
{
    QFETCH(QString, document);
    WMS::Requester wms;
    wms.initFromXml(fixture(QStringLiteral("wms-capabilities.xml")));
    QVERIFY_EXCEPTION_THROWN(wms.initFromXml(document), MyException);
    // Nothing of a document that failed half-way, nor of the one before, is kept.
    QVERIFY(wms.layerNames().isEmpty());
}

void TestWmsLibRequester::deepNesting_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("one level") << 1;
    QTest::newRow("20,000 levels") << 20000;
    QTest::newRow("100,000 levels") << 100000;
}

// A service may nest its layers as deep as its document goes: read without a call per level,
// the innermost layer inherits from the outermost.
void TestWmsLibRequester::deepNesting()
{
    QFETCH(int, depth);
    WMS::Requester wms;
    wms.initFromXml(nestedLayers(depth));
    QCOMPARE(wms.layerNames(), QStringList{"deep"});
    QCOMPARE(wms.layerCRS(QStringLiteral("deep")), (QStringList{"CRS:84", "EPSG:3857"}));
    CoordinateReferenceSystem found;
    QCOMPARE(wms.getLayerCRS(found, QStringLiteral("deep"), QStringLiteral("CRS:84")), 0);
    QCOMPARE(found.identifier(), QStringLiteral("CRS:84"));
}

void TestWmsLibRequester::manyReferenceSystems_data()
{
    QTest::addColumn<bool>("oneElement");
    QTest::newRow("300,000 CRS elements") << false;
    QTest::newRow("300,000 codes in one SRS element") << true;
}

// A list of reference systems as long as a document can hold is read in one pass: each code is
// looked up in a set, not searched for in the codes before it. Repeated codes count once.
void TestWmsLibRequester::manyReferenceSystems()
{
    QFETCH(bool, oneElement);
    const int count = 300000;
    QString codes;
    codes.reserve(count * 24);
    if (oneElement)
        codes += QLatin1String("<SRS>");
    for (int i = 0; i < count; ++i) {
        const QString code = QStringLiteral("EPSG:%1").arg(100000 + i);
        codes += oneElement ? code + QLatin1Char(' ') : QStringLiteral("<CRS>%1</CRS>").arg(code);
    }
    if (oneElement)
        codes += QLatin1String("EPSG:100000 CRS:84</SRS>");
    else
        codes += QLatin1String("<CRS>EPSG:100000</CRS><CRS>CRS:84</CRS>");
    WMS::Requester wms;
    wms.initFromXml(QStringLiteral("<WMS_Capabilities version=\"1.3.0\"><Capability><Layer><Name>big</Name>%1"
                                   "<Layer><Name>child</Name><CRS>EPSG:4326</CRS></Layer></Layer></Capability>"
                                   "</WMS_Capabilities>")
                        .arg(codes));
    const QStringList big = wms.layerCRS(QStringLiteral("big"));
    QCOMPARE(big.size(), count + 1);
    QCOMPARE(big.first(), QStringLiteral("EPSG:100000"));
    QCOMPARE(big.last(), QStringLiteral("CRS:84"));
    QCOMPARE(wms.layerCRS(QStringLiteral("child")).size(), count + 2);
    QCOMPARE(wms.layerCRS(QStringLiteral("child")).last(), QStringLiteral("EPSG:4326"));
    CoordinateReferenceSystem found;
    QCOMPARE(wms.getLayerCRS(found, QStringLiteral("big,child"), QStringLiteral("CRS:84")), 0);
    QCOMPARE(wms.getLayerCRS(found, QStringLiteral("big"), QStringLiteral("EPSG:4326")), 2);
}

void TestWmsLibRequester::getMapUrl_data()
{
    QTest::addColumn<QString>("crs");
    QTest::addColumn<CRSSortedBounds>("box");
    QTest::addColumn<QString>("styles");
    QTest::addColumn<QString>("bbox");
    // WMS 1.3.0 writes the box in the CRS's axis order: latitude first for EPSG:4326.
    QTest::newRow("EPSG:4326, latitude first") << "EPSG:4326" << CRSSortedBounds(-180, -90, 0, 90) << ""
                                               << "-90,-180,90,0";
    QTest::newRow("CRS:84, longitude first") << "CRS:84" << CRSSortedBounds(-180, -90, 0, 90) << ""
                                             << "-180,-90,0,90";
    QTest::newRow("EPSG:3857, easting first")
        << "EPSG:3857" << CRSSortedBounds(-20037508.342789244, 0, 0, 20037508.342789244) << "s"
        << "-20037508.3427892,0,0,20037508.3427892";
}

void TestWmsLibRequester::getMapUrl()
{
    QFETCH(QString, crs);
    QFETCH(CRSSortedBounds, box);
    QFETCH(QString, styles);
    QFETCH(QString, bbox);
    WMS::GetMapParameters p;
    p.layers = QStringLiteral("ne2");
    p.crsName = crs;
    p.styles = styles;
    p.width = 512;
    p.height = 512;
    p.crs = CoordinateReferenceSystem::findCRS(crs);
    p.boundingBox = box;
    QString url;
    QCOMPARE(
        WMS::Requester().getRequestMapUrl(url, p, QStringLiteral("http://h/wms?SERVICE=WMS&LAYERS=x&key=a%2Bb"), {}),
        0);
    // Built by concatenation: the template's own "%2B" would be taken for an argument.
    const QString expected = QStringLiteral("http://h/wms?key=a%2Bb&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&"
                                            "LAYERS=ne2&STYLES=") +
                             styles + QStringLiteral("&CRS=") + QString::fromLatin1(QUrl::toPercentEncoding(crs)) +
                             QStringLiteral("&BBOX=") + QString::fromLatin1(QUrl::toPercentEncoding(bbox)) +
                             QStringLiteral("&WIDTH=512&HEIGHT=512&FORMAT=image%2Fpng");
    QCOMPARE(url, expected);
}

void TestWmsLibRequester::getMapRefused_data()
{
    QTest::addColumn<QString>("layers");
    QTest::addColumn<QString>("crs");
    QTest::addColumn<uint>("size");
    QTest::addColumn<CRSSortedBounds>("box");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("result");
    const CRSSortedBounds box(0, 0, 10, 10);
    const QString source = QStringLiteral("http://h/wms?SERVICE=WMS");
    QTest::newRow("no layer") << ""
                              << "EPSG:4326" << 256u << box << source << 1;
    QTest::newRow("unsupported CRS") << "a"
                                     << "EPSG:32631" << 256u << box << source << 1;
    QTest::newRow("no pixels") << "a"
                               << "EPSG:4326" << 0u << box << source << 1;
    QTest::newRow("too many pixels") << "a"
                                     << "EPSG:4326" << 4097u << box << source << 1;
    QTest::newRow("box without area") << "a"
                                      << "EPSG:4326" << 256u << CRSSortedBounds(0, 0, 0, 10) << source << 1;
    QTest::newRow("box of NaN") << "a"
                                << "EPSG:4326" << 256u << CRSSortedBounds() << source << 1;
    QTest::newRow("source not a URL") << "a"
                                      << "EPSG:4326" << 256u << box << "::not a url" << 2;
}

void TestWmsLibRequester::getMapRefused()
{
    QFETCH(QString, layers);
    QFETCH(QString, crs);
    QFETCH(uint, size);
    QFETCH(CRSSortedBounds, box);
    QFETCH(QString, source);
    QFETCH(int, result);
    WMS::GetMapParameters p;
    p.layers = layers;
    p.width = size;
    p.height = size;
    p.crs = CoordinateReferenceSystem::findCRS(crs);
    p.boundingBox = box;
    QString url = QStringLiteral("left over");
    QCOMPARE(WMS::Requester().getRequestMapUrl(url, p, source, {}), result);
    QVERIFY(url.isEmpty());
}

QTEST_APPLESS_MAIN(TestWmsLibRequester)
#include "tst_WmsLibRequester.moc"
