/*
 * Checks which message keys BrokerProtocol accepts, by exact text and in the map modes 0 to 4. Qt
 * Test runs each test slot once for every row of the _data function of the same name: one table
 * holds the keys that must be accepted, the other the texts that must be refused. The two test
 * slots mirror each other and share no state, since each check builds its own BrokerProtocol. A
 * key added to or removed from the protocol needs the same change in these tables.
 */
#include "App/BrokerProtocol.h"

#include <QtTest>

using Orbiscan::App::BrokerProtocol;

class TestBrokerProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptedKeys_data();
    void acceptedKeys();
    void refusedKeys_data();
    void refusedKeys();
};

void TestBrokerProtocol::acceptedKeys_data()
{
    // The single column is fetched by this name in acceptedKeys(); the name and the type must
    // agree in both places.
    QTest::addColumn<QString>("key");
    // Every key the broker's messages are checked against, by message group.
    const QStringList keys = {
        "TIME",
        "CMD",
        "CMD TIME",
        "CMD TIME TimeModeChangedTo",
        "DATA",
        "CMD STRUCT",
        "CMD STRUCT HierarchyVisible",
        "CMD STRUCT VisibilityCircleVisible",
        "CMD STRUCT EclipseCircleVisible",
        "CMD STRUCT SubEntityPointVisible",
        "CMD STRUCT TrackVisible",
        "CMD STRUCT TrackWindow",
        "CMD STRUCT StationLinksVisible",
        "CMD STRUCT PlanetographicGridVisible",
        "CMD STRUCT StationVisible",
        "CMD STRUCT StationTextVisible",
        "CMD STRUCT AimContourVisible",
        "CMD STRUCT AimTraceVisible",
        "CMD STRUCT VisibleEvents",
        "CMD STRUCT SatelliteFrameVisible",
        "CMD STRUCT InertialFrameVisible",
        "CMD STRUCT QSWFrameVisible",
        "CMD STRUCT AllStationVisible",
        "CMD STRUCT AllStationTextVisible",
        "CMD STRUCT AllSensorStationContourVisible",
        "CMD STRUCT AllSensorStationSurfaceVisible",
        "CMD STRUCT AllStationSatelliteLinksVisible",
        "CMD STRUCT AllStationSatelliteLinksTextVisible",
        "CMD STRUCT AllPoiVisible",
        "CMD STRUCT AllPoiTextVisible",
        "CMD STRUCT AllRoiVisible",
        "CMD STRUCT AllRoiTextVisible",
        "CMD STRUCT AllRoiContourVisible",
        "CMD STRUCT AllRoiFillVisible",
        "CMD STRUCT PoiVisible",
        "CMD STRUCT PoiTextVisible",
        "CMD STRUCT PoiIconColor",
        "CMD STRUCT RoiVisible",
        "CMD STRUCT RoiTextVisible",
        "CMD STRUCT RoiContourVisible",
        "CMD STRUCT RoiContourColor",
        "CMD STRUCT RoiContourWidth",
        "CMD STRUCT RoiFillVisible",
        "CMD STRUCT RoiFillOpacity",
        "CMD STRUCT LayerVisible",
        "CMD STRUCT LayerOpacity",
        "CMD STRUCT AllMaskVisible",
        "CMD STRUCT AllMaskTextVisible",
        "CMD STRUCT MaskPointVisible",
        "CMD STRUCT MaskPointTextVisible",
        "CMD STRUCT MaskLineVisible",
        "CMD STRUCT MaskLineTextVisible",
        "CMD STRUCT MaskSurfaceVisible",
        "CMD STRUCT MaskSurfaceTextVisible",
        "CMD STRUCT MaskSurfaceOutlineVisible",
        "CMD STRUCT MaskSurfaceFillVisible",
        "CMD STRUCT ClusterVisible",
        "CMD STRUCT ClusterSymbol",
        "CMD STRUCT LinkVisible",
        "CMD PROP",
        "CMD PROP WindowGeometry",
        "CMD PROP AlwaysOnTop",
        "CMD PROP Frameless",
        "CMD PROP WindowMenus",
        "CMD PROP ViewGridVisibility",
        "CMD PROP ViewGridColor",
        "CMD PROP ViewInfos",
        "CMD PROP SelectObject",
        "CMD PROP ProjectionCenter",
        "CMD PROP SensorGeometrySectionCount",
        "CMD PROP SensorCoverageSignificantThreshold",
        "CMD PROP SensorCoverageMergingThreshold",
        "CMD PROP SensorCoverageNadirOptimization",
        "CMD PROP TargetFramerate",
        "CMD PROP TrackSamplingResolution",
        "CMD PROP AllEventTextVisible",
        "CMD PROP StarTrackList",
        "CMD PROP StationSatelliteLinksTextFont",
        "CMD PROP StationSatelliteLinksTextFormat",
        "CMD EVENT",
        "CMD EVENT LoadFile",
        "CMD EVENT ReloadFile",
        "CMD EVENT UnloadFile",
        "CMD SERVICE",
        "CMD SERVICE FlashText",
        "CMD SERVICE TakeScreenshot",
        "CMD SERVICE CreateROI",
        "CMD SERVICE ActivateWindow",
    };
    // The key is also the row's name, so a failure report shows which key was refused. The
    // temporary text behind qPrintable lives until the end of the statement, and newRow takes its
    // own copy.
    for (const QString& key : keys)
        QTest::newRow(qPrintable(key)) << key;
}

void TestBrokerProtocol::acceptedKeys()
{
    // The loop below leaves the function at the first mode that fails, and the message names that
    // mode; later modes are then not tried for this key.
    QFETCH(QString, key);
    // The map mode does not change the set.
    for (int mode = 0; mode <= 4; ++mode)
        QVERIFY2(BrokerProtocol(static_cast<Orbiscan::Carto::UpdatableMode>(mode)).accepts(key),
                 qPrintable(QStringLiteral("mode %1").arg(mode)));
}

void TestBrokerProtocol::refusedKeys_data()
{
    // Each row is close to an accepted key or message and differs in one respect, so a looser
    // comparison, such as one that trims blanks or ignores case, fails on a row that names the
    // reason.
    QTest::addColumn<QString>("key");
    QTest::newRow("other letter case") << "CMD STRUCT trackvisible";
    QTest::newRow("all lower case") << "cmd struct trackvisible";
    QTest::newRow("blank before") << " CMD STRUCT TrackVisible";
    QTest::newRow("blank after") << "CMD STRUCT TrackVisible ";
    // Blanks are not merged: the caller has to join the words with exactly one blank before
    // asking.
    QTest::newRow("two blanks between words") << "CMD  STRUCT TrackVisible";
    QTest::newRow("tab between words") << "CMD\tSTRUCT TrackVisible";
    // "CMD STRUCT" is accepted as a key of its own, but a cut-off last word is not; no prefix
    // matching takes place.
    QTest::newRow("prefix of a key") << "CMD STRUCT Track";
    // Values are not part of a key, so a whole message line is refused even when its first three
    // words are a key.
    QTest::newRow("key with a value") << "CMD STRUCT TrackVisible X";
    // "CMD TIME" alone is in the accepted table, so only the longer text is refused here, and
    // likewise for PLAY.
    QTest::newRow("pause has no key") << "CMD TIME PAUSE";
    QTest::newRow("play has no key") << "CMD TIME PLAY";
    // This word and the next two are the ones that tst_BrokerCommandTable lists as having no key
    // in the service table; the two tests must be changed together.
    QTest::newRow("save state has no key") << "CMD SERVICE SaveState";
    QTest::newRow("save window has no key") << "CMD SERVICE SaveWindow";
    QTest::newRow("synchronisation has no key") << "CMD SERVICE SynchroRequested";
    QTest::newRow("outgoing INIT") << "INIT";
    // The group's second word does not stand for the group: the key is "CMD STRUCT".
    QTest::newRow("group without CMD") << "STRUCT";
    QTest::newRow("empty text") << "";
}

void TestBrokerProtocol::refusedKeys()
{
    QFETCH(QString, key);
    // The same five modes as in acceptedKeys(), with the result negated, so a key let in by a
    // single mode is noticed.
    for (int mode = 0; mode <= 4; ++mode)
        QVERIFY2(!BrokerProtocol(static_cast<Orbiscan::Carto::UpdatableMode>(mode)).accepts(key),
                 qPrintable(QStringLiteral("mode %1").arg(mode)));
}

// No application object is created; the checks only compare strings and need no event loop.
QTEST_APPLESS_MAIN(TestBrokerProtocol)
#include "tst_BrokerProtocol.moc"
