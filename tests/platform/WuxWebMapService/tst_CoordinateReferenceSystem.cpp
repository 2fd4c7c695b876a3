#include <OWS/CRSSortedBounds.h>
#include <OWS/CoordinateReferenceSystem.h>

#include <QtTest>

#include <cmath>

using OWS::CoordinateReferenceSystem;
using OWS::CRSSortedBounds;

Q_DECLARE_METATYPE(CRSSortedBounds)

class TestCoordinateReferenceSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullName_data();
    void fullName();
    void supported_data();
    void supported();
    void bounds_data();
    void bounds();
    void axisOrder_data();
    void axisOrder();
    void sceneToProjected_data();
    void sceneToProjected();
    void shortCoordinateVector();
    void clamp_data();
    void clamp();
};

void TestCoordinateReferenceSystem::fullName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("identifier");
    QTest::newRow("EPSG code") << "EPSG:4326"
                               << "EPSG:4326";
    QTest::newRow("lower case, blanks around") << "  epsg:3857 "
                                               << "EPSG:3857";
    QTest::newRow("URN without version") << "urn:ogc:def:crs:EPSG::4326"
                                         << "EPSG:4326";
    QTest::newRow("URN with version") << "urn:ogc:def:crs:EPSG:6.18:3:3857"
                                      << "EPSG:3857";
    QTest::newRow("x-ogc URN") << "urn:x-ogc:def:crs:EPSG:4326"
                               << "EPSG:4326";
    QTest::newRow("http URI") << "http://www.opengis.net/def/crs/EPSG/0/4326"
                              << "EPSG:4326";
    QTest::newRow("GML srs URI") << "http://www.opengis.net/gml/srs/epsg.xml#4326"
                                 << "EPSG:4326";
    QTest::newRow("leading zeros") << "EPSG:04326"
                                   << "EPSG:4326";
    QTest::newRow("CRS:84") << "CRS:84"
                            << "CRS:84";
    QTest::newRow("CRS84 URN") << "urn:ogc:def:crs:OGC:1.3:CRS84"
                               << "CRS:84";
    QTest::newRow("CRS84 URN, no version") << "urn:ogc:def:crs:OGC::CRS84"
                                           << "CRS:84";
    QTest::newRow("OGC:CRS84") << "ogc:crs84"
                               << "CRS:84";
    QTest::newRow("CRS84 http URI") << "http://www.opengis.net/def/crs/OGC/1.3/CRS84"
                                    << "CRS:84";
    QTest::newRow("unknown name kept, upper case") << " local:1 "
                                                   << "LOCAL:1";
    QTest::newRow("EPSG code with letters is not a code") << "EPSG:43x"
                                                          << "EPSG:43X";
}

void TestCoordinateReferenceSystem::fullName()
{
    QFETCH(QString, name);
    QFETCH(QString, identifier);
    QCOMPARE(CoordinateReferenceSystem::readFullName(name), identifier);
}

void TestCoordinateReferenceSystem::supported_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("valid");
    QTest::newRow("EPSG:4326") << "EPSG:4326" << true;
    QTest::newRow("CRS:84") << "CRS:84" << true;
    QTest::newRow("EPSG:3857") << "EPSG:3857" << true;
    QTest::newRow("old Google code") << "EPSG:900913" << true;
    QTest::newRow("ESRI web Mercator") << "EPSG:102100" << true;
    QTest::newRow("UTM zone is not supported") << "EPSG:32631" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCoordinateReferenceSystem::supported()
{
    QFETCH(QString, identifier);
    QFETCH(bool, valid);
    const CoordinateReferenceSystem crs = CoordinateReferenceSystem::findCRS(identifier);
    QCOMPARE(crs.isValid(), valid);
    QCOMPARE(crs.identifier(), valid ? identifier : QString());
    QCOMPARE(std::isfinite(crs.getSpan()), valid);
}

void TestCoordinateReferenceSystem::bounds_data()
{
    // The web Mercator figures are those of its EPSG definition: pi x 6378137 and the
    // latitude atan(sinh(pi)) at which the map is square.
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<CRSSortedBounds>("geographic");
    QTest::addColumn<CRSSortedBounds>("projected");
    QTest::addColumn<double>("span");
    QTest::newRow("EPSG:4326") << "EPSG:4326" << CRSSortedBounds(-180, -90, 180, 90)
                               << CRSSortedBounds(-180, -90, 180, 90) << 111319.49079327357;
    QTest::newRow("CRS:84") << "CRS:84" << CRSSortedBounds(-180, -90, 180, 90) << CRSSortedBounds(-180, -90, 180, 90)
                            << 111319.49079327357;
    QTest::newRow("EPSG:3857") << "EPSG:3857" << CRSSortedBounds(-180, -85.0511287798066, 180, 85.0511287798066)
                               << CRSSortedBounds(-20037508.342789244, -20037508.342789244, 20037508.342789244,
                                                  20037508.342789244)
                               << 1.0;
}

void TestCoordinateReferenceSystem::bounds()
{
    QFETCH(QString, identifier);
    QFETCH(CRSSortedBounds, geographic);
    QFETCH(CRSSortedBounds, projected);
    QFETCH(double, span);
    const CoordinateReferenceSystem crs = CoordinateReferenceSystem::findCRS(identifier);
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(std::abs(crs.getWGS84GeographicBounds()[i] - geographic[i]) < 1e-9, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(crs.getProjectedBounds()[i] - projected[i]) < 1e-6, qPrintable(QString::number(i)));
    }
    QVERIFY(std::abs(crs.getSpan() - span) < 1e-8);
    QCOMPARE(crs.getOrigin(), QPointF(0, 0));
}

void TestCoordinateReferenceSystem::axisOrder_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QPointF>("sorted");
    // WMTS writes the corner "90 -180" for EPSG:4326 (latitude first) and "-180 90" for CRS:84.
    QTest::newRow("EPSG:4326 is latitude first") << "EPSG:4326" << QPointF(-180, 90);
    QTest::newRow("CRS:84 is longitude first") << "CRS:84" << QPointF(90, -180);
    QTest::newRow("EPSG:3857 is easting first") << "EPSG:3857" << QPointF(90, -180);
}

void TestCoordinateReferenceSystem::axisOrder()
{
    QFETCH(QString, identifier);
    QFETCH(QPointF, sorted);
    const CoordinateReferenceSystem crs = CoordinateReferenceSystem::findCRS(identifier);
    const QPointF read = crs.readCoordsVector({90.0, -180.0, 7.0});
    QCOMPARE(read, QPointF(90, -180));
    QCOMPARE(crs.toSorted(read), sorted);
    QCOMPARE(crs.toUnsorted(crs.toSorted(read)), read);
}

void TestCoordinateReferenceSystem::sceneToProjected_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QPointF>("scene");
    QTest::addColumn<QPointF>("projected");
    // Scene bounds of a 2 x 1 map: south-west corner at (0, 1), north-east corner at (2, 0).
    QTest::newRow("top-left corner") << "EPSG:4326" << QPointF(0, 0) << QPointF(-180, 90);
    QTest::newRow("centre") << "EPSG:4326" << QPointF(1, 0.5) << QPointF(0, 0);
    QTest::newRow("a quarter in") << "CRS:84" << QPointF(0.5, 0.25) << QPointF(-90, 45);
    QTest::newRow("Mercator bottom-right")
        << "EPSG:3857" << QPointF(2, 1) << QPointF(20037508.342789244, -20037508.342789244);
}

void TestCoordinateReferenceSystem::sceneToProjected()
{
    QFETCH(QString, identifier);
    QFETCH(QPointF, scene);
    QFETCH(QPointF, projected);
    const CoordinateReferenceSystem crs = CoordinateReferenceSystem::findCRS(identifier);
    const QPointF got = crs.sceneToProjected(scene, {0.0, 1.0, 2.0, 0.0});
    QVERIFY2(std::abs(got.x() - projected.x()) < 1e-6 && std::abs(got.y() - projected.y()) < 1e-6,
             qPrintable(QStringLiteral("%1 %2").arg(got.x()).arg(got.y())));
}

void TestCoordinateReferenceSystem::shortCoordinateVector()
{
    const CoordinateReferenceSystem crs = CoordinateReferenceSystem::findCRS(QStringLiteral("EPSG:4326"));
    QVERIFY(std::isnan(crs.readCoordsVector({1.0}).x()));
    // Scene bounds of no width give no number rather than a division by zero.
    QVERIFY(std::isnan(crs.sceneToProjected(QPointF(0.5, 0.5), {0.0, 1.0, 0.0, 0.0}).x()));
}

void TestCoordinateReferenceSystem::clamp_data()
{
    QTest::addColumn<CRSSortedBounds>("box");
    QTest::addColumn<CRSSortedBounds>("limits");
    QTest::addColumn<CRSSortedBounds>("expected");
    QTest::addColumn<bool>("valid");
    const CRSSortedBounds world(-180, -90, 180, 90);
    QTest::newRow("inside stays") << CRSSortedBounds(-10, -5, 10, 5) << world << CRSSortedBounds(-10, -5, 10, 5)
                                  << true;
    QTest::newRow("edge tile past the east edge")
        << CRSSortedBounds(170, 80, 190, 100) << world << CRSSortedBounds(170, 80, 180, 90) << true;
    QTest::newRow("past the south-west corner")
        << CRSSortedBounds(-200, -100, -170, -80) << world << CRSSortedBounds(-180, -90, -170, -80) << true;
    QTest::newRow("outside gives invalid") << CRSSortedBounds(190, 0, 200, 10) << world << CRSSortedBounds() << false;
    QTest::newRow("NaN gives invalid") << CRSSortedBounds(qQNaN(), 0, 1, 1) << world << CRSSortedBounds() << false;
}

void TestCoordinateReferenceSystem::clamp()
{
    QFETCH(CRSSortedBounds, box);
    QFETCH(CRSSortedBounds, limits);
    QFETCH(CRSSortedBounds, expected);
    QFETCH(bool, valid);
    const CRSSortedBounds got = box.clamp(limits);
    QCOMPARE(got.isValid(), valid);
    if (valid)
        QVERIFY(got == expected);
}

QTEST_APPLESS_MAIN(TestCoordinateReferenceSystem)
#include "tst_CoordinateReferenceSystem.moc"
