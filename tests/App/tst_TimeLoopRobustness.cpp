// A deterministic pass over every broker command with each value mutated (missing, empty,
// huge, binary bytes, 10,000 characters): the parser never crashes and never emits a value no
// receiver can use (a non-finite number, part or span, an invalid colour, an empty rectangle).

#include "MessageLog.h"
#include "ParsingTimeLoop.h"
#include "SignalRecorder.h"

#include <StringTools.h>

#include <QtTest>

#include <cmath>

using Orbiscan::App::targetFrameRate;

namespace {

// One good line per command word.
const char* const goodLines[] = {
    "TIME 18262.5 1",
    "DATA 18262.5 orbit1 x",
    "CMD TIME TimeModeChangedTo SYSTIME",
    "CMD STRUCT HierarchyVisible S true",
    "CMD STRUCT VisibilityCircleVisible S true",
    "CMD STRUCT EclipseCircleVisible S true",
    "CMD STRUCT SubEntityPointVisible S true",
    "CMD STRUCT TrackVisible S true",
    "CMD STRUCT TrackWindow S 2 1",
    "CMD STRUCT StationLinksVisible S true",
    "CMD STRUCT PlanetographicGridVisible S true",
    "CMD STRUCT StationVisible S true",
    "CMD STRUCT StationTextVisible S true",
    "CMD STRUCT AimContourVisible S true",
    "CMD STRUCT AimTraceVisible S true",
    "CMD STRUCT SatelliteFrameVisible S true",
    "CMD STRUCT InertialFrameVisible S true",
    "CMD STRUCT QSWFrameVisible S true",
    "CMD STRUCT AllStationVisible S true",
    "CMD STRUCT AllStationTextVisible S true",
    "CMD STRUCT AllSensorStationContourVisible S true",
    "CMD STRUCT AllSensorStationSurfaceVisible S true",
    "CMD STRUCT AllStationSatelliteLinksVisible S true",
    "CMD STRUCT AllStationSatelliteLinksTextVisible S true",
    "CMD STRUCT AllMaskVisible S true",
    "CMD STRUCT AllMaskTextVisible S true",
    "CMD STRUCT AllPoiVisible S true",
    "CMD STRUCT AllPoiTextVisible S true",
    "CMD STRUCT AllRoiVisible S true",
    "CMD STRUCT AllRoiTextVisible S true",
    "CMD STRUCT AllRoiContourVisible S true",
    "CMD STRUCT AllRoiFillVisible S true",
    "CMD STRUCT PoiVisible S true",
    "CMD STRUCT PoiTextVisible S true",
    "CMD STRUCT PoiIconColor S red",
    "CMD STRUCT RoiVisible S true",
    "CMD STRUCT RoiTextVisible S true",
    "CMD STRUCT RoiContourVisible S true",
    "CMD STRUCT RoiFillVisible S true",
    "CMD STRUCT RoiFillOpacity S 50",
    "CMD STRUCT RoiContourColor S red",
    "CMD STRUCT RoiContourWidth S 2",
    "CMD STRUCT MaskPointVisible S true",
    "CMD STRUCT MaskPointTextVisible S true",
    "CMD STRUCT MaskLineVisible S true",
    "CMD STRUCT MaskLineTextVisible S true",
    "CMD STRUCT MaskSurfaceVisible S true",
    "CMD STRUCT MaskSurfaceTextVisible S true",
    "CMD STRUCT MaskSurfaceOutlineVisible S true",
    "CMD STRUCT MaskSurfaceFillVisible S true",
    "CMD STRUCT VisibleEvents S a b",
    "CMD STRUCT LayerVisible S true",
    "CMD STRUCT LayerOpacity S 0.5",
    "CMD STRUCT ClusterSymbol S s.png",
    "CMD STRUCT ClusterVisible S always",
    "CMD STRUCT LinkVisible S true",
    "CMD PROP WindowGeometry 1 2 300 400",
    "CMD PROP AlwaysOnTop true",
    "CMD PROP Frameless true",
    "CMD PROP ViewInfos 2 2 10 20",
    "CMD PROP SelectObject S",
    "CMD PROP AllEventTextVisible true",
    "CMD PROP ProjectionCenter \"1 0 0 0\"",
    "CMD PROP SensorGeometrySectionCount 64",
    "CMD PROP SensorCoverageSignificantThreshold 0.1",
    "CMD PROP SensorCoverageMergingThreshold 0.2",
    "CMD PROP SensorCoverageNadirOptimization true",
    "CMD PROP TargetFramerate 20",
    "CMD PROP TrackSamplingResolution 60",
    "CMD PROP StationSatelliteLinksTextFont \"Sans,10,-1,5,50,0,0,0,0,0\"",
    "CMD PROP StationSatelliteLinksTextFormat \"%1\"",
    "CMD PROP StarTrackList 1 2",
    "CMD PROP WindowMenus true",
    "CMD PROP ViewGridVisibility true",
    "CMD PROP ViewGridColor red",
    "CMD EVENT LoadFile e.txt S",
    "CMD EVENT ReloadFile e.txt",
    "CMD EVENT UnloadFile e.txt",
    "CMD SERVICE FlashText hello",
    "CMD SERVICE SaveState",
    "CMD SERVICE SaveWindow",
    "CMD SERVICE SynchroRequested",
    "CMD SERVICE TakeScreenshot shot",
    "CMD SERVICE ActivateWindow",
    "CMD SERVICE CreateROI R B \"1 2 3 4\"",
};

// The mutations of one token, as they are written on the line (quoted where they need it).
QList<QByteArray> mutations()
{
    // Holds the 253 byte values from 1 to 255 other than the quote and the newline. A quote would
    // close the quoted token early and a newline would end the line, so either would test
    // something other than one odd value. Zero has its own entry in the list below.
    QByteArray binary;
    for (int c = 1; c < 256; ++c)
        if (c != '"' && c != '\n')
            binary += char(c);
    // The numbers sit at or past the edges of common types: 1e400 overflows a double, 1e-320 is
    // subnormal, twenty nines exceed 64 bits, and 1e39 fits a double but not a float. Four times
    // 1e38 fits a float per component, yet squaring one overflows it. The entry with the zero byte
    // needs its explicit length of 5, since without it the array would stop at that byte and lose
    // the closing quote.
    return {QByteArray("\"\""),
            QByteArray("1e400"),
            QByteArray("-1e308"),
            QByteArray("1e-320"),
            QByteArray("99999999999999999999"),
            QByteArray("-2147483648"),
            QByteArray("4294967295"),
            QByteArray("nan"),
            QByteArray("-inf"),
            QByteArray("\"1e38 1e38 1e38 1e38\""),
            QByteArray("\"1e39 0 0 1\""),
            QByteArray("\"nan 0 0 0\""),
            QByteArray("\"") + binary + QByteArray("\""),
            QByteArray("\"a\0b\"", 5),
            QByteArray(10000, '9'),
            QByteArray(10000, 'x'),
            QByteArray("\"") + QByteArray(10000, ' ') + QByteArray("\"")};
}

// Puts a split token back into line form: an empty token or one with a space gets quotes, so "1 0
// 0 0" stays one value when the line is joined again. A quote inside a token is not escaped, so
// the good lines must not contain one there.
QByteArray quoted(const QString& token)
{
    const QByteArray bytes = token.toLatin1();
    return token.isEmpty() || token.contains(QLatin1Char(' ')) ? "\"" + bytes + "\"" : bytes;
}

} // namespace

// Qt Test runs the check once per good line. Each run splits its line, feeds broken variants to a
// fresh loop, and inspects the arguments of the signals the recorder caught.
class TestTimeLoopRobustness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The name must stay that of the test plus "_data", which is how Qt Test finds the rows.
    void mutatedTokens_data();
    void mutatedTokens();
};

void TestTimeLoopRobustness::mutatedTokens_data()
{
    QTest::addColumn<QString>("line");
    // The line doubles as the row name, so a failure report shows which command was being mutated.
    for (const char* line : goodLines)
        QTest::newRow(line) << QString::fromLatin1(line);
}

void TestTimeLoopRobustness::mutatedTokens()
{
    QFETCH(QString, line);

    const QStringList tokens = smartSplit(line);
    // A CMD line spends three tokens on CMD, the family and the command word, so its values start
    // at index 3; TIME and DATA values start at index 1.
    const int firstValue = tokens.at(0) == QLatin1String("CMD") ? 3 : 1;
    // One loop takes all variants of the row, so state left by one bad line is still there when
    // the next arrives.
    ParsingTimeLoop loop;
    SignalRecorder recorder(&loop);
    MessageLog log;
    // For "TIME 18262.5 1" this ends at 55: four prefixes of 0 to 3 tokens, plus 17 mutations at
    // each of positions 1, 2 and 3.
    int lines = 0;
    int emissions = 0;
    // Every value position, and one past the end (a surplus token), gets every mutation; every
    // prefix of the line is also sent (tokens missing).
    for (int position = 0; position <= tokens.size(); ++position) {
        QList<QByteArray> written;
        for (const QString& token : tokens)
            written << quoted(token);
        // Position 0 gives an empty line, and the position past the last token gives the whole
        // good line.
        QByteArray prefix;
        for (int i = 0; i < position; ++i)
            prefix += (i ? " " : "") + written.at(i);
        loop.bytes(prefix);
        ++lines;
        // The command words are cut short by the prefixes but not mutated.
        if (position < firstValue)
            continue;
        for (const QByteArray& mutation : mutations()) {
            // Starts again from the good tokens, so a variant differs from the good line in one
            // place only.
            QList<QByteArray> mutated = written;
            if (position < mutated.size())
                mutated[position] = mutation;
            else
                mutated << mutation;
            loop.bytes(mutated.join(' '));
            ++lines;
        }
        for (const QList<QVariant>& arguments : recorder.takeArguments()) {
            // Counted before the arguments are looked at, so a signal without arguments also shows
            // that the command was reached.
            ++emissions;
            // The two-argument arg() fills both places in one pass; chained calls would also
            // replace the "%1" that one of the good lines contains. A failed check ends this row,
            // and the other rows still run.
            for (const QVariant& argument : arguments)
                QVERIFY2(SignalRecorder::isUsable(argument),
                         qPrintable(QStringLiteral("%1: %2").arg(line, SignalRecorder::describe(argument))));
        }
    }
    QVERIFY(lines > tokens.size());
    // The good line itself (the last prefix) gave something, so the pass reached the commands.
    QVERIFY(emissions > 0 || line.startsWith(QLatin1String("CMD PROP TargetFramerate")));
    // This value is global rather than part of the loop, so it carries over from row to row and is
    // checked after every one. The finite test is needed beside the lower bound because positive
    // infinity would pass the bound.
    QVERIFY(std::isfinite(targetFrameRate.load()) && targetFrameRate.load() >= 1.0);
    // The clock must still hold a valid time after the row, which matters most for TIME, whose
    // date was replaced by values such as nan and 1e400.
    QVERIFY(loop.getSimulationTime().isValid());
}

QTEST_MAIN(TestTimeLoopRobustness)
#include "tst_TimeLoopRobustness.moc"
