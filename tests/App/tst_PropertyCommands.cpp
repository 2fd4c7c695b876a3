// The property commands ("CMD PROP"): each word gives its one signal with the exact arguments,
// is checked against its own key and minimum; the view's fit state, the projection centre, the
// frame rate, ranges, fonts and colours have their own rules.

#include "CommandWordCheck.h"
#include "MessageLog.h"
#include "ParsingTimeLoop.h"
#include "SignalRecorder.h"

#include <StringTools.h>

#include <QtTest>

using Orbiscan::App::targetFrameRate;

// Drives the parsing loop with one "CMD PROP" line per table row and compares what comes out: the
// signals, the warnings, and for the frame rate a shared variable. Two of the three tests leave
// the run and the comparison to shared check functions, so their tables follow the columns named
// there. The frame rate test does its own run, since its result is a stored value and not a
// signal. Every rejected line in the tables pairs its warning with an empty signal list, so a bad
// value must leave the receivers untouched.
class TestPropertyCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by its name before each data row, not just once per test function.
    void init();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row. Renaming one without the other leaves the test without its data.
    void everyWord_data();
    void everyWord();
    void edgeCases_data();
    void edgeCases();
    void frameRate_data();
    void frameRate();
};

void TestPropertyCommands::init()
{
    // The rate is shared by the whole process, so a row that sets 25 would leak into the next. The
    // rejected rows expect exactly this 10.0 back as proof that nothing was stored.
    targetFrameRate = 10.0;
}

void TestPropertyCommands::everyWord_data()
{
    // Columns are fetched by name and type while the test runs, so a change here has to be matched
    // where the row is read.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("signal");

    // The expected text is built from a font parsed from the same description as in the command,
    // so it doesn't depend on how a font is written out.
    QFont font;
    font.fromString(QStringLiteral("Sans Serif,12,-1,5,75,0,0,0,0,0"));
    const QString fontText = SignalRecorder::describe(font);

    // The command line doubles as the row's name, so a failure report shows the exact input.
    auto row = [](const char* line, int minimum, const QString& signal) {
        QTest::newRow(line) << QString::fromLatin1(line) << minimum << signal;
    };
    // The minimum counts every token, the two prefix words included: CMD, PROP, the word and four
    // numbers make 7. A word with a single value therefore has 4.
    row("CMD PROP WindowGeometry 100 50 800 600", 7, "sigSetWindowGeometry(QRect(100, 50, 800 x 600))");
    row("CMD PROP AlwaysOnTop true", 4, "sigSetAlwaysOnTop(true)");
    row("CMD PROP Frameless true", 4, "sigSetFrameless(true)");
    // The minimum is 4 because the word Default stands alone; the numeric form needs 7, which the
    // edge cases check. Default arrives as four zeros.
    row("CMD PROP ViewInfos Default", 4, "sigSetViewInfos(0, 0, 0, 0)");
    row("CMD PROP SelectObject \"Earth/Sat 1\"", 4, "sigSetSelectedObject('Earth/Sat 1')");
    row("CMD PROP AllEventTextVisible true", 4, "sigEnableAllEventText(true)");
    // The quotes keep the four numbers together as one token, so the minimum stays 4. The order is
    // scalar, x, y, z, and the numbers are exact in single precision with length 1 (four times
    // 0.25).
    row("CMD PROP ProjectionCenter \"0.5 0.5 -0.5 0.5\"", 4,
        "sigNewProjectionCenter(QQuaternion(0.5, 0.5, -0.5, 0.5))");
    row("CMD PROP SensorGeometrySectionCount 256", 4, "sigSensorGeometrySectionCountChanged(256)");
    row("CMD PROP SensorCoverageSignificantThreshold 0.125", 4, "sigSensorCoverageSignificantThresholdChanged(0.125)");
    row("CMD PROP SensorCoverageMergingThreshold 0.75", 4, "sigSensorCoverageMergingThresholdChanged(0.75)");
    row("CMD PROP SensorCoverageNadirOptimization true", 4, "sigSensorCoverageNadirOptimizationChanged(true)");
    row("CMD PROP TrackSamplingResolution 60", 4, "sigTrackSamplingResolutionChanged(60)");
    row("CMD PROP StationSatelliteLinksTextFont \"Sans Serif,12,-1,5,75,0,0,0,0,0\"", 4,
        QStringLiteral("sigStationSatelliteLinksTextFontChanged(%1)").arg(fontText));
    // The text holds a %1 of its own, which must reach the signal unfilled.
    row("CMD PROP StationSatelliteLinksTextFormat \"%1 km\"", 4, "sigStationSatelliteLinksTextFormatChanged('%1 km')");
    // The numbers are passed on as a list of strings, one for each token after the word.
    row("CMD PROP StarTrackList 12 345", 4, "sigSetStarTrackList(['12', '345'])");
    row("CMD PROP WindowMenus false", 4, "sigWindowMenusVisibilityChanged(false)");
    row("CMD PROP ViewGridVisibility true", 4, "sigViewGridVisibilityChanged(true)");
    // The colour is given without alpha and comes out opaque, hence the leading ff in the expected
    // text.
    row("CMD PROP ViewGridColor #00ff00", 4, "sigViewGridColorChanged(#ff00ff00)");
}

void TestPropertyCommands::everyWord()
{
    checkCommandWord(QStringLiteral("CMD PROP "));
}

void TestPropertyCommands::edgeCases_data()
{
    // Unlike the first table, this one lists signals and warnings in full, so an empty list is
    // itself a check that nothing was emitted or logged.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    // The surplus eighth token is ignored: the count is a minimum, not an exact number.
    QTest::newRow("window: right and bottom edges")
        << "CMD PROP WindowGeometry 100 50 800 600 extra"
        << QStringList{"sigSetWindowGeometry(QRect(100, 50, 800 x 600))"} << none;
    QTest::newRow("window with three numbers")
        << "CMD PROP WindowGeometry 100 50 800" << none
        << QStringList{"Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 100 50 800) : 7 args expected, "
                       "got 6."};
    // Negative positions are valid, as on a screen left of or above the main one. The size 1 x
    // 16384 takes both ends of the allowed range.
    QTest::newRow("window at negative coordinates")
        << "CMD PROP WindowGeometry -1920 -20 1 16384"
        << QStringList{"sigSetWindowGeometry(QRect(-1920, -20, 1 x 16384))"} << none;
    QTest::newRow("window of width 0")
        << "CMD PROP WindowGeometry 0 0 0 600" << none
        << QStringList{"Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 0 0 0 600) : argument 5 (0) is "
                       "outside 1 to 16384."};
    QTest::newRow("window taller than a backing store")
        << "CMD PROP WindowGeometry 0 0 800 16385" << none
        << QStringList{"Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 0 0 800 16385) : argument 6 "
                       "(16385) is outside 1 to 16384."};
    // The upper limit for the left edge depends on the width: 2147483647 - 800 = 2147482847.
    QTest::newRow("window whose right edge is no integer")
        << "CMD PROP WindowGeometry 2147483000 0 800 600" << none
        << QStringList{
               "Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 2147483000 0 800 600) : argument 3 "
               "(2147483000) is outside -2147483648 to 2147482847."};
    // The framework computes the right edge as left plus width, then minus 1: the sum must be
    // an integer too.
    QTest::newRow("window ending at the last integer")
        << "CMD PROP WindowGeometry 2147482847 2147483047 800 600"
        << QStringList{"sigSetWindowGeometry(QRect(2147482847, 2147483047, 800 x 600))"} << none;
    // The right edge itself would fit, as 2147483647 + 1 - 1, but the sum before the subtraction
    // doesn't. The limit is thus one lower, 2147483646.
    QTest::newRow("window one pixel wide at the last integer")
        << "CMD PROP WindowGeometry 2147483647 0 1 1" << none
        << QStringList{"Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 2147483647 0 1 1) : argument 3 "
                       "(2147483647) is outside -2147483648 to 2147483646."};
    // The same rule for the top edge and the height, reported as argument 4.
    QTest::newRow("window one pixel high at the last integer")
        << "CMD PROP WindowGeometry 0 2147483647 1 1" << none
        << QStringList{"Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 0 2147483647 1 1) : argument 4 "
                       "(2147483647) is outside -2147483648 to 2147483646."};
    QTest::newRow("window with a word")
        << "CMD PROP WindowGeometry left 0 800 600" << none
        << QStringList{"Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry left 0 800 600) : argument 3 "
                       "(left) is not an integer."};
    QTest::newRow("view infos as numbers")
        << "CMD PROP ViewInfos 2 2 10 20" << QStringList{"sigSetViewInfos(2, 2, 10, 20)"} << none;
    QTest::newRow("view infos with three numbers")
        << "CMD PROP ViewInfos 2 2 10" << none
        << QStringList{"Bad CMD PROP ViewInfos message (CMD PROP ViewInfos 2 2 10) : 7 args expected, got 6."};
    // The keyword is case sensitive. Any other spelling takes the numeric path, where the count is
    // checked first: 4 tokens against 7.
    QTest::newRow("view infos: default in small letters is read as numbers")
        << "CMD PROP ViewInfos default" << none
        << QStringList{"Bad CMD PROP ViewInfos message (CMD PROP ViewInfos default) : 7 args expected, got 4."};
    // With 7 tokens the count passes, and the word fails only when it is read as a number.
    QTest::newRow("view infos: default in small letters with four tokens")
        << "CMD PROP ViewInfos default 1 2 3" << none
        << QStringList{
               "Bad CMD PROP ViewInfos message (CMD PROP ViewInfos default 1 2 3) : argument 3 (default) is not "
               "a number."};
    // Qt's text to double conversion accepts "nan" as valid, so a successful conversion alone
    // doesn't reject it.
    QTest::newRow("view infos: a scale that is no number")
        << "CMD PROP ViewInfos 2 nan 10 20" << none
        << QStringList{"Bad CMD PROP ViewInfos message (CMD PROP ViewInfos 2 nan 10 20) : argument 4 (nan) is not a "
                       "number."};
    // Scales the view cannot use: the map would be gone, or the transform singular.
    const QString outsideScales = QStringLiteral(
        "Bad CMD PROP ViewInfos message (CMD PROP ViewInfos %1) : argument 3 (%2) is outside 1 to 353001000.");
    // This is the smallest positive double. It must not be taken for 0, which is accepted further
    // down. The second scale is out of range too, but the warning names only argument 3.
    QTest::newRow("view infos: the smallest subnormal scale")
        << "CMD PROP ViewInfos 4.9e-324 -1e9 -1.706 -435286.6" << none
        << QStringList{outsideScales.arg("4.9e-324 -1e9 -1.706 -435286.6", "4.9e-324")};
    QTest::newRow("view infos: a subnormal scale")
        << "CMD PROP ViewInfos 1e-320 1 0 0" << none << QStringList{outsideScales.arg("1e-320 1 0 0", "1e-320")};
    QTest::newRow("view infos: a scale of 1e-200")
        << "CMD PROP ViewInfos 1e-200 1 0 0" << none << QStringList{outsideScales.arg("1e-200 1 0 0", "1e-200")};
    QTest::newRow("view infos: the map below one pixel")
        << "CMD PROP ViewInfos 0.5 0.5 0 0" << none << QStringList{outsideScales.arg("0.5 0.5 0 0", "0.5")};
    QTest::newRow("view infos: a mirroring scale")
        << "CMD PROP ViewInfos -2 -2 10 20" << none << QStringList{outsideScales.arg("-2 -2 10 20", "-2")};
    QTest::newRow("view infos: above the largest scale")
        << "CMD PROP ViewInfos 4e8 4e8 10 20" << none << QStringList{outsideScales.arg("4e8 4e8 10 20", "4e8")};
    // Both ends of the range are included; this row and the next hold them.
    QTest::newRow("view infos: the smallest scale")
        << "CMD PROP ViewInfos 1 1 0 0" << QStringList{"sigSetViewInfos(1, 1, 0, 0)"} << none;
    QTest::newRow("view infos: the largest scale")
        << "CMD PROP ViewInfos 353001000 353001000 0 0" << QStringList{"sigSetViewInfos(353001000, 353001000, 0, 0)"}
        << none;
    // Zero lies outside the range of 1 to 353001000 yet is let through, so the range check needs
    // an exception for it.
    QTest::newRow("view infos: scale 0 keeps the scale and scrolls")
        << "CMD PROP ViewInfos 0 0 5 0" << QStringList{"sigSetViewInfos(0, 0, 5, 0)"} << none;
    QTest::newRow("centre: identity") << "CMD PROP ProjectionCenter \"1 0 0 0\""
                                      << QStringList{"sigNewProjectionCenter(QQuaternion(1, 0, 0, 0))"} << none;
    // The length is 2, and the command doesn't scale it to 1: the receiver gets the numbers as
    // sent.
    QTest::newRow("centre: passed on unnormalised")
        << "CMD PROP ProjectionCenter \"2 0 0 0\"" << QStringList{"sigNewProjectionCenter(QQuaternion(2, 0, 0, 0))"}
        << none;
    QTest::newRow("centre: a run of blanks is one separator")
        << "CMD PROP ProjectionCenter \"1  0 \t0 0\"" << QStringList{"sigNewProjectionCenter(QQuaternion(1, 0, 0, 0))"}
        << none;
    QTest::newRow("centre: three parts")
        << "CMD PROP ProjectionCenter \"1 0 0\"" << none
        << QStringList{"Error: expected quaternion values separated by a space (e.g. \"1 0 0 0\")."};
    // The empty part before the blank counts, so " 1 0 0" has four parts and passes the count. It
    // then fails because the empty part is no number, which is why the message differs from that
    // for three parts.
    QTest::newRow("centre: a leading blank gives an empty first part")
        << "CMD PROP ProjectionCenter \" 1 0 0\"" << none
        << QStringList{"Error: bad quaternion values (got \" 1 0 0\")."};
    QTest::newRow("centre: a leading blank before four numbers makes five parts")
        << "CMD PROP ProjectionCenter \" 1 0 0 0\"" << none
        << QStringList{"Error: expected quaternion values separated by a space (e.g. \"1 0 0 0\")."};
    // Without quotes the value is only the token "1", a single part instead of four.
    QTest::newRow("centre: unquoted") << "CMD PROP ProjectionCenter 1 0 0 0" << none
                                      << QStringList{
                                             "Error: expected quaternion values separated by a space (e.g. \"1 0 "
                                             "0 0\")."};
    QTest::newRow("centre: a word") << "CMD PROP ProjectionCenter \"1 0 0 a\"" << none
                                    << QStringList{"Error: bad quaternion values (got \"1 0 0 a\")."};
    QTest::newRow("centre: nan") << "CMD PROP ProjectionCenter \"nan 0 0 1\"" << none
                                 << QStringList{"Error: bad quaternion values (got \"nan 0 0 1\")."};
    // The quaternion holds single precision numbers, whose largest is about 3.4e38. 1e39 is a fine
    // double but doesn't fit.
    QTest::newRow("centre: past single precision") << "CMD PROP ProjectionCenter \"1e39 0 0 1\"" << none
                                                   << QStringList{"Error: bad quaternion values (got \"1e39 0 0 1\")."};
    QTest::newRow("centre: zero norm") << "CMD PROP ProjectionCenter \"0 0 0 0\"" << none
                                       << QStringList{"Error: bad quaternion values (got \"0 0 0 0\")."};
    // The length isn't zero, but Qt's normalisation treats one this small as null and returns a
    // zero quaternion, which is no rotation.
    QTest::newRow("centre: too small to normalise")
        << "CMD PROP ProjectionCenter \"1e-7 0 0 0\"" << none
        << QStringList{"Error: bad quaternion values (got \"1e-7 0 0 0\")."};
    QTest::newRow("sampling step 0")
        << "CMD PROP TrackSamplingResolution 0" << none
        << QStringList{"Bad CMD PROP TrackSamplingResolution message (CMD PROP TrackSamplingResolution 0) : argument 3 "
                       "(0) is outside 1 to 2147483647."};
    QTest::newRow("sampling step that is no integer")
        << "CMD PROP TrackSamplingResolution 1.5" << none
        << QStringList{"Bad CMD PROP TrackSamplingResolution message (CMD PROP TrackSamplingResolution 1.5) : argument "
                       "3 (1.5) is not an integer."};
    // Only the type is checked here: 3 passes, while the next row shows that a negative count is
    // stopped as not unsigned.
    QTest::newRow("section count passes on for its receiver to bound")
        << "CMD PROP SensorGeometrySectionCount 3" << QStringList{"sigSensorGeometrySectionCountChanged(3)"} << none;
    QTest::newRow("negative section count")
        << "CMD PROP SensorGeometrySectionCount -16" << none
        << QStringList{"Bad CMD PROP SensorGeometrySectionCount message (CMD PROP SensorGeometrySectionCount -16) : "
                       "argument 3 (-16) is not an unsigned integer."};
    QTest::newRow("star list of one") << "CMD PROP StarTrackList 7" << QStringList{"sigSetStarTrackList(['7'])"}
                                      << none;
    // Empty quotes still make a token, so the count of 4 is met and the empty name goes out as a
    // signal.
    QTest::newRow("selection with empty quotes is an empty name")
        << "CMD PROP SelectObject \"\"" << QStringList{"sigSetSelectedObject('')"} << none;
    QTest::newRow("grid colour that is no colour")
        << "CMD PROP ViewGridColor greenish" << none
        << QStringList{"Error: in ViewGridColor property, greenish is not a valid color"};
    // Infinity, like nan, converts without an error in Qt and has to be refused separately.
    QTest::newRow("threshold that is infinite")
        << "CMD PROP SensorCoverageMergingThreshold -inf" << none
        << QStringList{"Bad CMD PROP SensorCoverageMergingThreshold message (CMD PROP SensorCoverageMergingThreshold "
                       "-inf) : argument 3 (-inf) is not a number."};
    // A bad font still emits, unlike a bad colour, which is dropped. Two warnings are expected:
    // Qt's own from parsing the description, then the command's. The double blank in the second is
    // where the empty description is inserted.
    QTest::newRow("a font that is none resets to the default font")
        << "CMD PROP StationSatelliteLinksTextFont \"\""
        << QStringList{QStringLiteral("sigStationSatelliteLinksTextFontChanged(%1)")
                           .arg(SignalRecorder::describe(QFont()))}
        << QStringList{
               "QFont::fromString: Invalid description '(empty)'",
               "Warning: in StationSatelliteLinksTextFont property,  is not a valid font, the default font is used"};
    QTest::newRow("always on top alone")
        << "CMD PROP AlwaysOnTop" << none
        << QStringList{"Bad CMD PROP AlwaysOnTop message (CMD PROP AlwaysOnTop) : 4 args expected, got 3."};
    // A word that isn't known gives neither a signal nor a warning.
    QTest::newRow("unknown word is silent") << "CMD PROP Opacity 1" << none << none;
}

void TestPropertyCommands::edgeCases()
{
    checkLineOutcome();
}

void TestPropertyCommands::frameRate_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("25 a second") << "CMD PROP TargetFramerate 25" << 25.0 << QStringList{};
    QTest::newRow("1 a second") << "CMD PROP TargetFramerate 1" << 1.0 << QStringList{};
    // The row expects 10.0, the value set before each row, so the refused 0 must not have been
    // stored.
    QTest::newRow("below 1") << "CMD PROP TargetFramerate 0" << 10.0
                             << QStringList{
                                    "Bad CMD PROP TargetFramerate message (CMD PROP TargetFramerate 0) : argument "
                                    "3 (0) is outside 1 to 2147483647."};
    // 4294967296 is 2 to the power of 32, which cut to 32 bits would become 0. It is refused as
    // not an integer, not as out of range.
    QTest::newRow("past 32 bits") << "CMD PROP TargetFramerate 4294967296" << 10.0
                                  << QStringList{"Bad CMD PROP TargetFramerate message (CMD PROP TargetFramerate "
                                                 "4294967296) : argument 3 (4294967296) is not an integer."};
}

void TestPropertyCommands::frameRate()
{
    QFETCH(QString, line);
    QFETCH(double, rate);
    QFETCH(QStringList, warnings);

    ParsingTimeLoop loop;
    // The recorder and the log must exist before the line is parsed, or they would miss what it
    // causes.
    SignalRecorder recorder(&loop);
    MessageLog log;
    loop.line(line);
    QCOMPARE(targetFrameRate.load(), rate);
    // Even an accepted rate emits no signal; the shared variable is the only result.
    QCOMPARE(recorder.take(), QStringList{});
    QCOMPARE(log.warnings(), MessageLog::plain(warnings));
}

// Provides main() with an application object, which the fonts in these tables need.
QTEST_MAIN(TestPropertyCommands)
#include "tst_PropertyCommands.moc"
