#include <OWS/Requester.h>

#include <QtTest>

class TestOwsRequester : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serviceType_data();
    void serviceType();
    void urlRoot_data();
    void urlRoot();
    void displayUrl_data();
    void displayUrl();
};

void TestOwsRequester::serviceType_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("type");
    QTest::newRow("WMS") << "http://h/wms?SERVICE=WMS&LAYERS=a" << 0;
    QTest::newRow("WMTS") << "http://h/service?SERVICE=WMTS&LAYER=a" << 1;
    QTest::newRow("name and value in lower case") << "http://h/x?service=wmts" << 1;
    QTest::newRow("mixed case") << "http://h/x?Service=WmS" << 0;
    QTest::newRow("percent-encoded value") << "http://h/x?SERVICE=%57MS" << 0;
    QTest::newRow("no SERVICE item") << "http://h/wms?LAYERS=a" << -1;
    QTest::newRow("another service") << "http://h/wfs?SERVICE=WFS" << -1;
    QTest::newRow("WMS only in the path") << "http://h/WMS?LAYERS=a" << -1;
    QTest::newRow("value with a suffix") << "http://h/x?SERVICE=WMSX" << -1;
}

void TestOwsRequester::serviceType()
{
    QFETCH(QString, url);
    QFETCH(int, type);
    QCOMPARE(OWS::Requester::getServiceType(url), type);
}

void TestOwsRequester::urlRoot_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("root");
    QTest::newRow("WMS: the part before the query") << "http://example.org:8080/ows/wms?SERVICE=WMS&LAYERS=a"
                                                    << "http://example.org:8080/ows/wms";
    QTest::newRow("user-info left out") << "https://user:secret@example.org/wms?SERVICE=WMS"
                                        << "https://example.org/wms";
    QTest::newRow("fragment left out") << "http://example.org/wms?SERVICE=WMS#x"
                                       << "http://example.org/wms";
    QTest::newRow("WMTS adds layer, style and matrix set")
        << "http://h/wmts?SERVICE=WMTS&layer=ne&TileMatrixSet=g&STYLE=default&KEY=k"
        << "http://h/wmts?LAYER=ne&STYLE=default&TILEMATRIXSET=g";
    QTest::newRow("WMTS values are encoded") << "http://h/wmts?SERVICE=WMTS&LAYER=a%26STYLE%3Db&TILEMATRIXSET=g"
                                             << "http://h/wmts?LAYER=a%26STYLE%3Db&STYLE=&TILEMATRIXSET=g";
}

void TestOwsRequester::urlRoot()
{
    QFETCH(QString, url);
    QFETCH(QString, root);
    QCOMPARE(OWS::Requester::getUrlRoot(url), root);
    QCOMPARE(OWS::Requester::getUrlRoot(url), OWS::Requester::getUrlRoot(QString(url)));
}

void TestOwsRequester::displayUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("query carries a key") << "http://h/wms?SERVICE=WMS&apikey=s3cret"
                                         << "http://h/wms";
    QTest::newRow("password in user-info") << "https://me:pw@h:81/a/b?x=1"
                                           << "https://h:81/a/b";
}

void TestOwsRequester::displayUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QCOMPARE(OWS::Requester::displayUrl(url), shown);
}

QTEST_APPLESS_MAIN(TestOwsRequester)
#include "tst_OwsRequester.moc"
