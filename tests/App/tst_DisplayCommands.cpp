// The display commands ("CMD STRUCT"): each word gives its one signal with the exact arguments,
// is checked against its own key and minimum, and refuses values that do not convert.

#include "CommandWordCheck.h"
#include "MessageLog.h"
#include "ParsingTimeLoop.h"
#include "SignalRecorder.h"

#include <StringTools.h>

#include <QtTest>

// Two tables: everyWord holds one good line for each command word, edgeCases holds lines that are
// refused, ignored or converted in a special way.
class TestDisplayCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyWord_data();
    void everyWord();
    void edgeCases_data();
    void edgeCases();
};

void TestDisplayCommands::everyWord_data()
{
    QTest::addColumn<QString>("line");
    // Counts all words of the line, "CMD" and "STRUCT" included: a command with a name and one
    // value needs 3 + 2 = 5.
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("signal");

    // The line doubles as the row's name, so a failure report shows the command that was sent.
    auto row = [](const char* line, int minimum, const char* signal) {
        QTest::newRow(line) << QString::fromLatin1(line) << minimum << QString::fromLatin1(signal);
    };
    row("CMD STRUCT HierarchyVisible Sat1 true", 5, "sigHierarchyVisibility('Sat1', true)");
    row("CMD STRUCT VisibilityCircleVisible Sat1 true", 5, "sigEnableVisibilityCircle('Sat1', true)");
    row("CMD STRUCT EclipseCircleVisible Sat1 false", 5, "sigEnableEclipseCircle('Sat1', false)");
    row("CMD STRUCT SubEntityPointVisible Sat1 true", 5, "sigEnableSubEntityPoint('Sat1', true)");
    // The quotes keep the blank inside the name, so "Earth/Sat 1" counts as one word and the line
    // still has five.
    row("CMD STRUCT TrackVisible \"Earth/Sat 1\" true", 5, "sigEnableTrack('Earth/Sat 1', true)");
    // Hours become seconds: 2 * 3600 = 7200 and -1.5 * 3600 = -5400. With a name and two spans the
    // minimum is 3 + 3 = 6.
    row("CMD STRUCT TrackWindow Sat1 2 -1.5", 6, "sigSetTrackWindow('Sat1', 7200 s, -5400 s)");
    row("CMD STRUCT StationLinksVisible Sat1 true", 5, "sigEnableStationLinksForSatellite('Sat1', true)");
    row("CMD STRUCT PlanetographicGridVisible Earth true", 5, "sigEnablePlanetographicGrid('Earth', true)");
    row("CMD STRUCT StationVisible Kourou true", 5, "sigEnableStation('Kourou', true)");
    row("CMD STRUCT StationTextVisible Kourou true", 5, "sigEnableStationText('Kourou', true)");
    row("CMD STRUCT AimContourVisible Cam true", 5, "sigEnableAimContour('Cam', true)");
    row("CMD STRUCT AimTraceVisible Cam true", 5, "sigEnableSensorTrace('Cam', true)");
    row("CMD STRUCT SatelliteFrameVisible Sat1 true", 5, "sigEnableSatelliteFrameAxes('Sat1', true)");
    row("CMD STRUCT InertialFrameVisible Sat1 true", 5, "sigEnableInertialFrameAxes('Sat1', true)");
    row("CMD STRUCT QSWFrameVisible Sat1 true", 5, "sigEnableQSWFrameAxes('Sat1', true)");
    row("CMD STRUCT AllStationVisible Earth true", 5, "sigEnableAllStation('Earth', true)");
    row("CMD STRUCT AllStationTextVisible Earth true", 5, "sigEnableAllStationText('Earth', true)");
    row("CMD STRUCT AllSensorStationContourVisible Earth true", 5, "sigEnableAllSensorStationContour('Earth', true)");
    row("CMD STRUCT AllSensorStationSurfaceVisible Earth true", 5, "sigEnableAllSensorStationSurface('Earth', true)");
    row("CMD STRUCT AllStationSatelliteLinksVisible Earth true", 5, "sigEnableAllStationSatelliteLinks('Earth', true)");
    row("CMD STRUCT AllStationSatelliteLinksTextVisible Earth true", 5,
        "sigEnableAllStationSatelliteLinksTexts('Earth', true)");
    row("CMD STRUCT AllMaskVisible Cam true", 5, "sigEnableAllMask('Cam', true)");
    row("CMD STRUCT AllMaskTextVisible Cam true", 5, "sigEnableAllMaskText('Cam', true)");
    row("CMD STRUCT AllPoiVisible Earth true", 5, "sigEnableAllPOI('Earth', true)");
    row("CMD STRUCT AllPoiTextVisible Earth true", 5, "sigEnableAllPOIText('Earth', true)");
    row("CMD STRUCT AllRoiVisible Earth true", 5, "sigEnableAllROI('Earth', true)");
    row("CMD STRUCT AllRoiTextVisible Earth true", 5, "sigEnableAllROIText('Earth', true)");
    row("CMD STRUCT AllRoiContourVisible Earth true", 5, "sigEnableAllROIContour('Earth', true)");
    row("CMD STRUCT AllRoiFillVisible Earth true", 5, "sigEnableAllROIFill('Earth', true)");
    row("CMD STRUCT PoiVisible Paris true", 5, "sigEnablePOI('Paris', true)");
    row("CMD STRUCT PoiTextVisible Paris true", 5, "sigEnablePOIText('Paris', true)");
    // The colour comes out with its alpha first: #ff0000 has none, so it becomes the opaque
    // #ffff0000.
    row("CMD STRUCT PoiIconColor Paris #ff0000", 5, "sigChangePOIIconColor('Paris', #ffff0000)");
    row("CMD STRUCT RoiVisible Zone true", 5, "sigEnableROI('Zone', true)");
    row("CMD STRUCT RoiTextVisible Zone true", 5, "sigEnableROIText('Zone', true)");
    row("CMD STRUCT RoiContourVisible Zone true", 5, "sigEnableROIContour('Zone', true)");
    row("CMD STRUCT RoiFillVisible Zone true", 5, "sigEnableROIFill('Zone', true)");
    // The value 300 passes as it is; the command checks only that it is an integer, not its range.
    row("CMD STRUCT RoiFillOpacity Zone 300", 5, "sigChangeROIFillOpacity('Zone', 300)");
    // Colour names work as well as # notation; blue becomes #ff0000ff, again opaque.
    row("CMD STRUCT RoiContourColor Zone blue", 5, "sigChangeROIContourColor('Zone', #ff0000ff)");
    row("CMD STRUCT RoiContourWidth Zone 3", 5, "sigChangeROIContourWidth('Zone', 3)");
    row("CMD STRUCT MaskPointVisible M1 true", 5, "sigEnableMaskPoint('M1', true)");
    row("CMD STRUCT MaskPointTextVisible M1 true", 5, "sigEnableMaskPointText('M1', true)");
    row("CMD STRUCT MaskLineVisible M1 true", 5, "sigEnableMaskLine('M1', true)");
    row("CMD STRUCT MaskLineTextVisible M1 true", 5, "sigEnableMaskLineText('M1', true)");
    row("CMD STRUCT MaskSurfaceVisible M1 true", 5, "sigEnableMaskSurface('M1', true)");
    row("CMD STRUCT MaskSurfaceTextVisible M1 true", 5, "sigEnableMaskSurfaceText('M1', true)");
    row("CMD STRUCT MaskSurfaceOutlineVisible M1 true", 5, "sigEnableMaskSurfaceOutline('M1', true)");
    row("CMD STRUCT MaskSurfaceFillVisible M1 true", 5, "sigEnableMaskSurfaceFill('M1', true)");
    // Only the name is required, hence a minimum of 4. All words after it are gathered into one
    // list, in the order given.
    row("CMD STRUCT VisibleEvents Sat1 AOS LOS", 4, "sigSetEventsVisible('Sat1', ['AOS', 'LOS'])");
    row("CMD STRUCT LayerVisible Clouds true", 5, "sigChangeLayerVisibility('Clouds', true)");
    row("CMD STRUCT LayerOpacity Clouds 0.25", 5, "sigChangeLayerOpacity('Clouds', 0.25)");
    row("CMD STRUCT ClusterSymbol Swarm \"icons/dot 2.png\"", 5, "sigChangeClusterSymbol('Swarm', 'icons/dot 2.png')");
    // Unlike the other words ending in Visible that take a true or false, this one passes its
    // value on as text.
    row("CMD STRUCT ClusterVisible Swarm always", 5, "sigChangeClusterVisibility('Swarm', 'always')");
    row("CMD STRUCT LinkVisible Kourou-Sat1 true", 5, "sigChangeVisualizerVisibility('Kourou-Sat1', true)");
}

void TestDisplayCommands::everyWord()
{
    // The helper is given only the group's prefix; the line, minimum and signal come from the
    // current data row, so the column names above must stay as the helper fetches them.
    checkCommandWord(QStringLiteral("CMD STRUCT "));
}

void TestDisplayCommands::edgeCases_data()
{
    // Each row gives a line, the signals it must emit and the warnings it must log; an empty list
    // means that there must be none.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    // Any value other than the exact word "true" counts as false, without a warning, so "TRUE"
    // switches the track off.
    QTest::newRow("only true is true: TRUE")
        << "CMD STRUCT TrackVisible X TRUE" << QStringList{"sigEnableTrack('X', false)"} << none;
    QTest::newRow("only true is true: 1")
        << "CMD STRUCT TrackVisible X 1" << QStringList{"sigEnableTrack('X', false)"} << none;
    // Four words where five are needed: the warning repeats the line with both counts, and no
    // signal is emitted.
    QTest::newRow("name without value")
        << "CMD STRUCT TrackVisible X" << none
        << QStringList{"Bad CMD STRUCT TrackVisible message (CMD STRUCT TrackVisible X) : 5 args expected, got 4."};
    // The group has a minimum of its own, 3, which is checked even when no command word follows.
    QTest::newRow("group alone") << "CMD STRUCT" << none
                                 << QStringList{"Bad CMD STRUCT message (CMD STRUCT) : 3 args expected, got 2."};
    // The line has enough words, so the count is not the cause: a word that is not found gives
    // neither a signal nor a warning.
    QTest::newRow("word in other case is silent") << "CMD STRUCT trackvisible X true" << none << none;
    QTest::newRow("unknown word is silent") << "CMD STRUCT Foo X true" << none << none;
    QTest::newRow("all masks with a name only")
        << "CMD STRUCT AllMaskVisible X" << none
        << QStringList{"Bad CMD STRUCT AllMaskVisible message (CMD STRUCT AllMaskVisible X) : 5 args expected, got 4."};
    QTest::newRow("track window in hours")
        << "CMD STRUCT TrackWindow X 2 1" << QStringList{"sigSetTrackWindow('X', 7200 s, 3600 s)"} << none;
    // The sign is kept and no order is asked of the two spans: -3 * 3600 = -10800 and -0.5 * 3600
    // = -1800.
    QTest::newRow("track window accepts negative spans")
        << "CMD STRUCT TrackWindow X -3 -0.5" << QStringList{"sigSetTrackWindow('X', -10800 s, -1800 s)"} << none;
    QTest::newRow("track window one short")
        << "CMD STRUCT TrackWindow X 2" << none
        << QStringList{"Bad CMD STRUCT TrackWindow message (CMD STRUCT TrackWindow X 2) : 6 args expected, got 5."};
    // 1e300 is a valid double, but that many hours do not fit the span type, and the refusal uses
    // the same text as for a word that is no number. Arguments are numbered from 0 with "CMD", so
    // this one is 5. The good first span is not sent alone: one bad value holds back the whole
    // signal.
    QTest::newRow("track window past what a span holds")
        << "CMD STRUCT TrackWindow X 1 1e300" << none
        << QStringList{"Bad CMD STRUCT TrackWindow message (CMD STRUCT TrackWindow X 1 1e300) : argument 5 (1e300) is "
                       "not a number."};
    // Four words meet the minimum, so the signal goes out with an empty list instead of a warning.
    QTest::newRow("visible events with an empty list")
        << "CMD STRUCT VisibleEvents X" << QStringList{"sigSetEventsVisible('X', [])"} << none;
    QTest::newRow("visible events too short")
        << "CMD STRUCT VisibleEvents" << none
        << QStringList{"Bad CMD STRUCT VisibleEvents message (CMD STRUCT VisibleEvents) : 4 args expected, got 3."};
    // The value is neither rounded nor cut to 2; a fraction makes the whole command fail.
    QTest::newRow("contour width 2.5 is no integer")
        << "CMD STRUCT RoiContourWidth X 2.5" << none
        << QStringList{
               "Bad CMD STRUCT RoiContourWidth message (CMD STRUCT RoiContourWidth X 2.5) : argument 4 (2.5) is "
               "not an integer."};
    QTest::newRow("icon colour that is no colour")
        << "CMD STRUCT PoiIconColor X reddish" << none
        << QStringList{"Bad CMD STRUCT PoiIconColor message (CMD STRUCT PoiIconColor X reddish) : argument 4 (reddish) "
                       "is not a colour."};
    // Five digits fit none of the # forms that QColor reads, so the value is refused, not padded.
    QTest::newRow("contour colour that is no colour")
        << "CMD STRUCT RoiContourColor X #12345" << none
        << QStringList{"Bad CMD STRUCT RoiContourColor message (CMD STRUCT RoiContourColor X #12345) : argument 4 "
                       "(#12345) is not a colour."};
    // Here the first of the two spans is bad, so the warning names argument 4, and the valid 1
    // behind it does not save the command.
    QTest::newRow("a non-numeric track window")
        << "CMD STRUCT TrackWindow X soon 1" << none
        << QStringList{
               "Bad CMD STRUCT TrackWindow message (CMD STRUCT TrackWindow X soon 1) : argument 4 (soon) is not "
               "a number."};
    // The minimum is only a lower limit: six words pass where five are needed, and the last is
    // dropped without a warning.
    QTest::newRow("surplus token ignored")
        << "CMD STRUCT LayerOpacity X 0.5 extra" << QStringList{"sigChangeLayerOpacity('X', 0.5)"} << none;
    // As with the fill opacity of 300 above, the number is sent on unchanged, so a receiver must
    // do its own limiting.
    QTest::newRow("opacity bounded by the receiver")
        << "CMD STRUCT LayerOpacity X 7" << QStringList{"sigChangeLayerOpacity('X', 7)"} << none;
    // An empty pair of quotes still counts as a word, which brings the line to five; without it
    // the count would be 4 and the line refused.
    QTest::newRow("target name passes unchanged, even empty")
        << "CMD STRUCT PoiVisible \"\" true" << QStringList{"sigEnablePOI('', true)"} << none;
}

void TestDisplayCommands::edgeCases()
{
    // Takes no argument, as the line and both expected lists come from the current data row.
    checkLineOutcome();
}

QTEST_MAIN(TestDisplayCommands)
#include "tst_DisplayCommands.moc"
