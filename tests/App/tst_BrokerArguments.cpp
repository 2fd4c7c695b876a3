// Values that do not convert refuse the whole command line with a warning naming the key, the
// line, the token and the kind; nothing is emitted with a made-up 0 or an invalid colour.

#include "App/BrokerArguments.h"
#include "MessageLog.h"
#include "ParsingTimeLoop.h"
#include "SignalRecorder.h"

#include <QtTest>

using Orbiscan::App::BrokerArguments;

// Two data-driven tests cover the conversion of broker arguments from both ends. badValues feeds
// whole command lines to a ParsingTimeLoop, then compares the signals it recorded and the warnings
// that were logged. goodValues skips the parser and asks BrokerArguments directly about a single
// token of a given kind. Qt Test runs each slot once per row of the _data slot with the same name,
// so a new case needs only a new row.
class TestBrokerArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badValues_data();
    void badValues();
    void goodValues_data();
    void goodValues();
};

void TestBrokerArguments::badValues_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("warning");

    // Keeps each row down to plain literals: the test name, the line sent and the complete warning
    // expected for it.
    auto row = [](const char* name, const char* line, const char* warning) {
        QTest::newRow(name) << QString::fromLatin1(line) << QString::fromLatin1(warning);
    };
    // Arguments are counted from 0 with CMD included: CMD 0, STRUCT 1, LayerOpacity 2, L 3, half
    // 4.
    row("real: a word", "CMD STRUCT LayerOpacity L half",
        "Bad CMD STRUCT LayerOpacity message (CMD STRUCT LayerOpacity L half) : argument 4 (half) is not a number.");
    row("real: nan", "CMD STRUCT LayerOpacity L nan",
        "Bad CMD STRUCT LayerOpacity message (CMD STRUCT LayerOpacity L nan) : argument 4 (nan) is not a number.");
    // This line has no name after the key, so its first value is argument 3.
    row("real: inf", "CMD PROP SensorCoverageSignificantThreshold inf",
        "Bad CMD PROP SensorCoverageSignificantThreshold message (CMD PROP SensorCoverageSignificantThreshold inf) : "
        "argument 3 (inf) is not a number.");
    // A double ends near 1.8e308. The three good values after the bad one do not save the line.
    row("real: 1e400 overflows a double", "CMD PROP ViewInfos 1e400 1 0 0",
        "Bad CMD PROP ViewInfos message (CMD PROP ViewInfos 1e400 1 0 0) : argument 3 (1e400) is not a number.");
    // The quotes make an empty token that still holds position 4. The warning shows the line
    // without them, which leaves two spaces between X and 1.
    row("real: empty", "CMD STRUCT TrackWindow X \"\" 1",
        "Bad CMD STRUCT TrackWindow message (CMD STRUCT TrackWindow X  1) : argument 4 () is not a number.");
    row("real: a decimal comma", "CMD PROP SensorCoverageMergingThreshold 0,5",
        "Bad CMD PROP SensorCoverageMergingThreshold message (CMD PROP SensorCoverageMergingThreshold 0,5) : argument "
        "3 (0,5) is not a number.");
    row("integer: a word", "CMD STRUCT RoiFillOpacity Z half",
        "Bad CMD STRUCT RoiFillOpacity message (CMD STRUCT RoiFillOpacity Z half) : argument 4 (half) is not an "
        "integer.");
    // One past the largest signed 32-bit value, 2147483647.
    row("integer: past 32 bits", "CMD STRUCT RoiFillOpacity Z 2147483648",
        "Bad CMD STRUCT RoiFillOpacity message (CMD STRUCT RoiFillOpacity Z 2147483648) : argument 4 (2147483648) is "
        "not an integer.");
    row("integer: a fraction", "CMD PROP WindowGeometry 0 0 800.5 600",
        "Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 0 0 800.5 600) : argument 5 (800.5) is not an "
        "integer.");
    // The exponent form is accepted for a real, as goodValues shows with -2.5e3, but not for an
    // integer.
    row("integer: an exponent", "CMD PROP TrackSamplingResolution 1e2",
        "Bad CMD PROP TrackSamplingResolution message (CMD PROP TrackSamplingResolution 1e2) : argument 3 (1e2) is not "
        "an integer.");
    row("unsigned: negative", "CMD PROP SensorGeometrySectionCount -1",
        "Bad CMD PROP SensorGeometrySectionCount message (CMD PROP SensorGeometrySectionCount -1) : argument 3 (-1) is "
        "not an unsigned integer.");
    row("unsigned: past 32 bits", "CMD PROP SensorGeometrySectionCount 4294967296",
        "Bad CMD PROP SensorGeometrySectionCount message (CMD PROP SensorGeometrySectionCount 4294967296) : argument 3 "
        "(4294967296) is not an unsigned integer.");
    // From here on the token converts but its value is out of range, so the warning gives the
    // limits instead of the kind. The two zeros before it, arguments 3 and 4, raise no complaint.
    row("size: width 0", "CMD PROP WindowGeometry 0 0 0 600",
        "Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 0 0 0 600) : argument 5 (0) is outside 1 to "
        "16384.");
    row("size: negative height", "CMD PROP WindowGeometry 0 0 800 -600",
        "Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 0 0 800 -600) : argument 6 (-600) is outside 1 to "
        "16384.");
    row("size: past a backing store", "CMD PROP WindowGeometry 0 0 100000 600",
        "Bad CMD PROP WindowGeometry message (CMD PROP WindowGeometry 0 0 100000 600) : argument 5 (100000) is outside "
        "1 to 16384.");
    row("rate: 0", "CMD PROP TargetFramerate 0",
        "Bad CMD PROP TargetFramerate message (CMD PROP TargetFramerate 0) : argument 3 (0) is outside 1 to "
        "2147483647.");
    row("rate: negative sampling step", "CMD PROP TrackSamplingResolution -60",
        "Bad CMD PROP TrackSamplingResolution message (CMD PROP TrackSamplingResolution -60) : argument 3 (-60) is "
        "outside 1 to 2147483647.");
    row("colour: a word", "CMD STRUCT PoiIconColor P reddish",
        "Bad CMD STRUCT PoiIconColor message (CMD STRUCT PoiIconColor P reddish) : argument 4 (reddish) is not a "
        "colour.");
    row("colour: empty", "CMD STRUCT RoiContourColor Z \"\"",
        "Bad CMD STRUCT RoiContourColor message (CMD STRUCT RoiContourColor Z ) : argument 4 () is not a colour.");
    // Seven hexadecimal digits fit none of the # forms that QColor reads.
    row("colour: a hexadecimal form too long", "CMD STRUCT RoiContourColor Z #1234567",
        "Bad CMD STRUCT RoiContourColor message (CMD STRUCT RoiContourColor Z #1234567) : argument 4 (#1234567) is not "
        "a colour.");
}

void TestBrokerArguments::badValues()
{
    QFETCH(QString, line);
    QFETCH(QString, warning);

    // The recorder and the log must both exist before the line is fed, or they would miss what it
    // causes.
    ParsingTimeLoop loop;
    SignalRecorder recorder(&loop);
    MessageLog log;
    loop.line(line);
    QCOMPARE(recorder.take(), QStringList{});
    // Comparing with a list of one also fails the test if the same line logs a second warning.
    QCOMPARE(log.warnings(), QStringList{MessageLog::plain(warning)});
}

void TestBrokerArguments::goodValues_data()
{
    // The kind travels as an int and is cast back to the enumeration in goodValues.
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("converts");

    QTest::newRow("real with an exponent") << "-2.5e3" << int(BrokerArguments::Real) << true;
    QTest::newRow("largest double") << "1.7976931348623157e308" << int(BrokerArguments::Real) << true;
    // The rows with false are near misses that must be refused, beside the limits that must pass.
    QTest::newRow("real: -inf") << "-inf" << int(BrokerArguments::Real) << false;
    QTest::newRow("smallest integer") << "-2147483648" << int(BrokerArguments::Integer) << true;
    QTest::newRow("integer with a plus sign") << "+7" << int(BrokerArguments::Integer) << true;
    QTest::newRow("largest unsigned") << "4294967295" << int(BrokerArguments::UnsignedInteger) << true;
    // The value would fit, but the minus sign alone is enough to refuse it.
    QTest::newRow("unsigned minus zero") << "-0" << int(BrokerArguments::UnsignedInteger) << false;
    QTest::newRow("colour by SVG name") << "steelblue" << int(BrokerArguments::Colour) << true;
    // Eight digits put alpha first: 80 is alpha 128 of 255, ff0000 is red.
    QTest::newRow("colour with alpha") << "#80ff0000" << int(BrokerArguments::Colour) << true;
    QTest::newRow("binary bytes are text") << QString::fromLatin1("\x01\x7f\xff") << int(BrokerArguments::Text) << true;
}

void TestBrokerArguments::goodValues()
{
    QFETCH(QString, token);
    QFETCH(int, kind);
    QFETCH(bool, converts);

    // Three key words come first, so the token under test is argument 3, the first one that check
    // looks at.
    const QStringList tokens{"CMD", "PROP", "Word", token};
    const BrokerArguments arguments(QStringLiteral("CMD PROP Word"), tokens);
    MessageLog log;
    QCOMPARE(arguments.check({BrokerArguments::Kind(kind)}), converts);
    // A refusal logs exactly one warning and a conversion logs none.
    QCOMPARE(log.warnings().size(), converts ? 0 : 1);
}

QTEST_MAIN(TestBrokerArguments)
#include "tst_BrokerArguments.moc"
