/*
 * Drives a Track through its public calls on a small map and compares what it samples and draws
 * with hand-computed values or with a second track that had nothing to reuse. Most tests go the
 * same way: a TrackMap supplies runner, style, scene, projection and updater, the track gets init,
 * bounds, window and visibility, then updateGraphics at a time fills its pieces and curves. Data
 * rows are given in minutes or seconds after the fixture's epoch. The sampling step is one value
 * for the whole program, so tests set it as they need and cleanup puts it back.
 */
#include "Carto/Entities/Track.h"
#include "Graphics/CurveItem.h"

#include "MessageLog.h"
#include "RenderCheck.h"
#include "TrackFixture.h"

#include <CommonFileCcsds.h>
#include <MyException.h>

#include <QFile>
#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

using namespace Orbiscan;
using Carto::Track;
using TrackFixtures::minutesAfterEpoch;
using TrackFixtures::TrackMap;

namespace {

using Probes = QList<QPair<double, QColor>>; // minute of the track, colour drawn there
using Instants = QList<double>;              // seconds after the epoch

// Every expected value here is a plain number, so instants are turned into seconds from the
// fixture's epoch before they are compared. An instant before the epoch comes out negative.
double secondsOf(const MyTime& t)
{
    return (t - TrackFixtures::epoch()).toSeconds();
}

// Order and duplicates are kept, so the result can be compared index by index with an expected
// list.
Instants secondsOf(const QVector<MyTime>& instants)
{
    Instants result;
    for (const MyTime& t : instants)
        result << secondsOf(t);
    return result;
}

// Writes a track colour file of the given lines into dir and answers it, not yet loaded.
CommonFileCcsds* colourFile(const QTemporaryDir& dir, const QStringList& lines)
{
    // The name is fixed, so a second call with the same directory would overwrite the first file.
    // Each caller has a directory of its own.
    const QString path = dir.filePath(QStringLiteral("colours.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return nullptr;
    QTextStream out(&file);
    // The version line comes first in the file, ahead of the "instant red green blue" lines given
    // by the data rows.
    out << "WUX_COLOR_VERS = 1.0\n";
    for (const QString& line : lines)
        out << line << "\n";
    // Closed before the path is handed on, so that the lines are out of the buffers and on disk
    // when a track loads the file.
    file.close();
    // Made without a parent, so the caller owns it. Both callers put it straight into a
    // unique_ptr, and null tells them that the file could not be written.
    auto* ccsds = new CommonFileCcsds(nullptr);
    ccsds->setFileInfo(QFileInfo(path));
    return ccsds;
}

// The track map of tracks over [0, 600] minutes with a window of 60 minutes on each side, in
// magenta or in the colours of a colour file of \a colours (file null where it could not be made).
struct WindowedTracks
{
    // The order of the members matters at destruction, which runs backwards: the file object goes
    // first, then the directory that holds its text, and the map last. Tracks declared after this
    // struct go before all three, so their scene and updater outlive them.
    TrackMap map;
    QTemporaryDir dir;
    std::unique_ptr<CommonFileCcsds> file;

    explicit WindowedTracks(const QStringList& colours)
    {
        // Magenta is in none of the colour tables used with this struct, so a curve in this colour
        // got it from the line style and not from a file.
        map.style.setColor(QColor(255, 0, 255));
        if (!colours.isEmpty())
            file.reset(colourFile(dir, colours));
    }
    //! Puts \a track on the map, shown.
    void setUp(Track& track)
    {
        // Both tracks of a comparison go through this same sequence, so a difference between them
        // comes from their passes and not from their settings. The colour file is loaded anew for
        // each track.
        track.init(&map.scene, &map.updater);
        track.setBounds(minutesAfterEpoch(0), minutesAfterEpoch(600));
        track.setWindow(MyDuration(60.0, MyDuration::MINUTE), MyDuration(60.0, MyDuration::MINUTE));
        if (file)
            track.loadColours(file.get());
        track.setVisible(true);
    }
};

// Each channel may differ by the tolerance, which leaves room for blending and rounding in the
// rendered image. Alpha is not compared.
bool sameColour(const QColor& actual, const QColor& expected, int tolerance = 8)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// The instants agree within a millisecond (the cut instants are interpolated).
bool sameInstants(const Instants& actual, const Instants& expected)
{
    // The lengths are compared first, which also keeps the index below within both lists.
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        if (qAbs(actual.at(i) - expected.at(i)) > 1e-3)
            return false;
    }
    return true;
}

// Used for failure messages. Three decimals show the same millisecond that sameInstants()
// tolerates.
QString text(const Instants& instants)
{
    QStringList parts;
    for (double s : instants)
        parts << QString::number(s, 'f', 3);
    return parts.join(QLatin1Char(' '));
}

// Points and seconds are matched by index, so both lists must have the same length: the second
// number is the instant of the second point.
Track::Piece piece(const QList<QPointF>& points, const Instants& seconds)
{
    Track::Piece p;
    for (const QPointF& point : points)
        p.points << point;
    for (double s : seconds)
        p.instants << TrackFixtures::epoch() + MyDuration(s, MyDuration::SECOND);
    return p;
}

/*!
 * The map's runner goes a hundred degrees in \a hours, the track's window: no seam to cut at,
 * and every sample apart from the last. The track is put in the map.
 */
void runAHundredDegrees(TrackMap& map, Track& track, double hours)
{
    // For a window of 24 hours this is 100 / 1440, about 0.069 degrees a minute.
    map.runner.degreesPerMinute = 100.0 / (hours * 60.0);
    track.init(&map.scene, &map.updater);
}

} // namespace

// Qt Test carries column values in QVariant, which needs these types declared. The alias is needed
// as well: the comma in QList<QPair<double, QColor>> would split the macro's argument in two.
Q_DECLARE_METATYPE(Probes)
Q_DECLARE_METATYPE(QList<Track::Piece>)

class TestTrack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in the order declared, calls a slot once per row of the slot
    // named like it with _data, and calls cleanup() after each of those runs.
    void cleanup();

    // Columns are fetched by name and type, so a column renamed or retyped in a _data slot must be
    // changed in the QFETCH of its test too.
    void timeWindow_data();
    void timeWindow();
    void sampling_data();
    void sampling();
    void seamCutAndDragNearTheCut();
    void colours_data();
    void colours();
    void sampleColourFile();
    void closestInstant_data();
    void closestInstant();
    void dragOverNothingAsksNothing();
    void hiddenTrackDrawsNothing();
    void keptSamplesEqualFreshOnes_data();
    void keptSamplesEqualFreshOnes();
    void reusedPiecesEqualFreshOnes_data();
    void reusedPiecesEqualFreshOnes();
    void endsMovedAloneDrawTheWholePass_data();
    void endsMovedAloneDrawTheWholePass();
    void samplingResolution_data();
    void samplingResolution();
    void longWindowSampledWithinTheCap_data();
    void longWindowSampledWithinTheCap();
    void gridInstantsFromTheirIndex_data();
    void gridInstantsFromTheirIndex();
    void streamModeKeepsTheWindowAfter();
    void stopLeavesUpdaterAndScene();
    void registrationAndPen();
    void firstSamplingsShareAnUpdate_data();
    void firstSamplingsShareAnUpdate();
    void drawnTracksAreNotPutOff();
};

void TestTrack::cleanup()
{
    // setSamplingResolution() changes this for all tracks, so without the reset a test would
    // inherit the step of the one before. samplingResolution() begins by checking for these 100
    // seconds.
    Carto::trackSamplingStep = MyDuration(100.0, MyDuration::SECOND);
}

void TestTrack::timeWindow_data()
{
    // Minutes after the epoch; the origin instant is written as -1.
    QTest::addColumn<double>("lower");
    // The rows cross the bounds on purpose in one case, so upper may lie below lower.
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");

    // Both ends are free here: 300 - 60 = 240 and 300 + 60 = 360.
    QTest::newRow("inside the bounds") << 0.0 << 600.0 << 60.0 << 60.0 << 300.0 << 240.0 << 360.0;
    // 30 - 60 would be -30, which is before the lower bound, so the start becomes 0. The end is
    // not shifted to make up for it: it stays at 30 + 60 = 90.
    QTest::newRow("start held at the lower bound") << 0.0 << 600.0 << 60.0 << 60.0 << 30.0 << 0.0 << 90.0;
    QTest::newRow("end held at the upper bound") << 0.0 << 600.0 << 60.0 << 60.0 << 570.0 << 510.0 << 600.0;
    // The time is replaced by the lower bound 0 first. The window around it is then -60 to 60, and
    // its start is held at 0.
    QTest::newRow("origin time takes the lower bound") << 0.0 << 600.0 << 60.0 << 60.0 << -1.0 << 0.0 << 60.0;
    // With the lower bound at 120 and the upper at 60 there is no valid range to hold the ends in,
    // so both ends fall on the time, 90.
    QTest::newRow("crossed bounds give an empty window at the time")
        << 120.0 << 60.0 << 60.0 << 60.0 << 90.0 << 90.0 << 90.0;
    QTest::newRow("zero window") << 0.0 << 600.0 << 0.0 << 0.0 << 300.0 << 300.0 << 300.0;
}

void TestTrack::timeWindow()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, before);
    QFETCH(double, after);
    QFETCH(double, time);
    QFETCH(double, start);
    QFETCH(double, end);
    TrackMap map;
    Track track(&map.runner, &map.style);
    track.setBounds(minutesAfterEpoch(lower), minutesAfterEpoch(upper));
    track.setWindow(MyDuration(before, MyDuration::MINUTE), MyDuration(after, MyDuration::MINUTE));
    MyTime first;
    MyTime last;
    track.getTimeWindow(time < 0 ? MyTime::_origin__ : minutesAfterEpoch(time), &first, &last);
    // The rows are in minutes and secondsOf() in seconds, hence the factor of 60.
    QCOMPARE(secondsOf(first), start * 60.0);
    QCOMPARE(secondsOf(last), end * 60.0);
}

void TestTrack::sampling_data()
{
    // Seconds after the epoch; the lower bound -1 leaves the bounds at the origin instant, -2
    // makes it no instant at all.
    QTest::addColumn<int>("step");
    // Two negative values are markers and not instants. sampling() tells them apart at -1.5.
    QTest::addColumn<double>("lower");
    QTest::addColumn<bool>("streamMode");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("length");
    QTest::addColumn<Instants>("instants");

    QTest::newRow("window shorter than the step: its two ends")
        << 100 << -1.0 << false << 0.0 << 30.0 << Instants{0, 30};
    // 180 seconds in steps of 60 give four instants, as both ends count.
    QTest::newRow("whole steps") << 60 << -1.0 << false << 0.0 << 180.0 << Instants{0, 60, 120, 180};
    QTest::newRow("last step shorter") << 100 << -1.0 << false << 0.0 << 250.0 << Instants{0, 100, 200, 250};
    // The grid is 0, 100, 200, 300 and does not move with the window. Between 30 and 280 it gives
    // 100 and 200, and the two ends are added.
    QTest::newRow("start off the grid: the grid's instants between the ends")
        << 100 << -1.0 << false << 30.0 << 250.0 << Instants{30, 100, 200, 280};
    // The window ends at 50 + 150 = 200, which is also a grid instant. It must appear once, or the
    // curve would get a segment of no length.
    QTest::newRow("end on the grid: sampled once") << 100 << -1.0 << false << 50.0 << 150.0 << Instants{50, 100, 200};
    // The window 80 to 110 contains the grid instant 100, yet it is left out because the whole
    // window is shorter than one step.
    QTest::newRow("shorter than the step across a grid instant: its two ends")
        << 100 << -1.0 << false << 80.0 << 30.0 << Instants{80, 110};
    // From a lower bound of 7 the grid is 7, 107, 207, 307. The first lies before the window's
    // start at 30 and the last after its end at 280.
    QTest::newRow("the grid counts from the lower bound")
        << 100 << 7.0 << false << 30.0 << 250.0 << Instants{30, 107, 207, 280};
    // The same bound of 7 as in the row before, but the instants are 100 and 200 and not 107 and
    // 207: stream mode does not count from the bound.
    QTest::newRow("in stream mode from the origin instant, whatever the bounds")
        << 100 << 7.0 << true << 30.0 << 250.0 << Instants{30, 100, 200, 280};
    QTest::newRow("a lower bound that is no instant: from the origin instant")
        << 100 << -2.0 << false << 30.0 << 250.0 << Instants{30, 100, 200, 280};
}

void TestTrack::sampling()
{
    QFETCH(int, step);
    QFETCH(double, lower);
    QFETCH(bool, streamMode);
    QFETCH(double, from);
    QFETCH(double, length);
    QFETCH(Instants, instants);
    TrackMap map;
    // The runner goes ten degrees a minute, so even the latest instant, 280 seconds, is near
    // longitude -53. The seam is not reached and the result is one piece.
    map.runner.startLongitude = -100.0;
    Track track(&map.runner, &map.style);
    track.init(&map.scene, &map.updater);
    track.setStreamMode(streamMode);
    // Three cases: a real bound is set, -1 makes no setBounds call at all, and -2 passes a
    // default-made instant as the lower bound.
    if (lower >= 0.0)
        track.setBounds(TrackFixtures::epoch() + MyDuration(lower, MyDuration::SECOND), minutesAfterEpoch(600));
    else if (lower < -1.5)
        track.setBounds(MyTime(), minutesAfterEpoch(600));
    Track::setSamplingResolution(step);

    const MyTime start = TrackFixtures::epoch() + MyDuration(from, MyDuration::SECOND);
    // sample() is called directly, so neither a window nor visibility plays a part here.
    const QList<Track::Piece> pieces = track.sample(start, start + MyDuration(length, MyDuration::SECOND));
    QCOMPARE(pieces.size(), 1);
    QVERIFY2(sameInstants(secondsOf(pieces.first().instants), instants),
             qPrintable(text(secondsOf(pieces.first().instants))));
    // Points and instants run in parallel. At 30 seconds, for example, the longitude is -100 + 10
    // * 30 / 60 = -95, and the height stays at 0.5, the middle of the map.
    for (int i = 0; i < instants.size(); ++i) {
        const double longitude = -100.0 + 10.0 * instants.at(i) / 60.0;
        QVERIFY(qAbs(pieces.first().points.at(i).x() - TrackMap::sceneX(longitude)) < 1e-6);
        QVERIFY(qAbs(pieces.first().points.at(i).y() - 0.5) < 1e-6);
    }
}

void TestTrack::seamCutAndDragNearTheCut()
{
    // 165 to 195 degrees east in three minutes: the seam is crossed at 1.5 minutes.
    TrackMap map;
    map.runner.startLongitude = 165.0;
    Track track(&map.runner, &map.style);
    track.init(&map.scene, &map.updater);
    Track::setSamplingResolution(60);

    const QList<Track::Piece> pieces = track.sample(minutesAfterEpoch(0), minutesAfterEpoch(3));
    // Both pieces carry the interpolated instant 90, as the end of one and the start of the other,
    // so the drawn line reaches both edges of the map without a gap in time.
    QCOMPARE(pieces.size(), 2);
    QVERIFY2(sameInstants(secondsOf(pieces.at(0).instants), {0, 60, 90}),
             qPrintable(text(secondsOf(pieces.at(0).instants))));
    QVERIFY2(sameInstants(secondsOf(pieces.at(1).instants), {90, 120, 180}),
             qPrintable(text(secondsOf(pieces.at(1).instants))));
    // The first piece ends on the right edge, x = 2, and the second starts on the left edge, x =
    // 0. A line joining those two points would run across the whole map.
    QVERIFY(qAbs(pieces.at(0).points.last().x() - 2.0) < 1e-9);
    QVERIFY(qAbs(pieces.at(1).points.first().x()) < 1e-9);

    // The updater passes a track's time requests on through this signal, so the spy sees what a
    // drag asks for at the far end of the chain.
    QSignalSpy requests(&map.updater, &Carto::Updater::sigSetVisualizationTime);
    track.setBounds(minutesAfterEpoch(0), minutesAfterEpoch(3));
    // Nothing before the time and three minutes after it: an update at minute 0 then covers the
    // same stretch as the direct sample() call above.
    track.setWindow(MyDuration::_zero__, MyDuration(3.0, MyDuration::MINUTE));
    track.setVisible(true);
    track.updateGraphics(minutesAfterEpoch(0));
    QCOMPARE(track.getSampledPieces().size(), 2);

    // Both drag points lie just outside the map, next to the cut. The first is nearest to the last
    // point of piece one, the second to the first point of piece two, and each should ask for
    // second 90.
    emit track.getCurveGroup()->sigMouseDragTo(QPointF(2.001, 0.49));
    emit track.getCurveGroup()->sigMouseDragTo(QPointF(-0.001, 0.52));
    QCOMPARE(requests.size(), 2);
    for (const QList<QVariant>& request : requests)
        QVERIFY(qAbs(secondsOf(request.at(0).value<MyTime>()) - 90.0) < 0.05);
}

void TestTrack::colours_data()
{
    // The runner covers longitudes -150 to 150 in the thirty minutes of the window; the map's
    // background is black.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("time");
    // The line style's colour set between two ticks after the first, and a third tick (which
    // otherwise moves the ends alone): none where invalid.
    QTest::addColumn<QColor>("restyled");
    // Each probe is a minute on the track and the colour expected in the rendered image at that
    // place, after blending with the background.
    QTest::addColumn<Probes>("probes");

    const QColor red(255, 0, 0);
    const QColor halfGreen(0, 128, 0); // green at half alpha over the black background
    // Red holds from the window's start, before its own instant at minute 10, up to minute 20.
    // Green, drawn at half alpha, turns 255 into about 128 over black.
    QTest::newRow("red then green, time between them")
        << QStringList{"2024-01-01T00:10:00 255 0 0", "2024-01-01T00:20:00 0 255 0"} << 15.0 << QColor()
        << Probes{{2.0, red}, {12.0, red}, {18.0, red}, {22.0, halfGreen}, {28.0, halfGreen}};
    // The only entry lies at minute 20, after the current time 5, and still colours the track from
    // its start.
    QTest::newRow("one entry: the whole window at full alpha")
        << QStringList{"2024-01-01T00:20:00 0 0 255"} << 5.0 << QColor()
        << Probes{{2.0, QColor(0, 0, 255)}, {15.0, QColor(0, 0, 255)}, {28.0, QColor(0, 0, 255)}};
    QTest::newRow("duplicate instant: the later line wins")
        << QStringList{"2024-01-01T00:10:00 255 0 0", "2024-01-01T00:10:00 0 0 255"} << 5.0 << QColor()
        << Probes{{2.0, QColor(0, 0, 255)}, {28.0, QColor(0, 0, 255)}};
    QTest::newRow("no entry: the line style's colour")
        << QStringList{} << 5.0 << QColor() << Probes{{2.0, QColor(255, 0, 255)}, {28.0, QColor(255, 0, 255)}};
    // Without a colour table the pen comes from the line style, so a style change alone must
    // repaint the curves that an update would otherwise leave as they are.
    QTest::newRow("no entry: the line style's colour set between two ticks")
        << QStringList{} << 5.0 << QColor(0, 255, 0) << Probes{{2.0, QColor(0, 255, 0)}, {28.0, QColor(0, 255, 0)}};
}

void TestTrack::colours()
{
    QFETCH(QStringList, lines);
    QFETCH(double, time);
    QFETCH(QColor, restyled);
    QFETCH(Probes, probes);
    TrackMap map;
    map.style.setColor(QColor(255, 0, 255));
    // The check below reads single pixels, so the line has to be wide enough to cover them fully
    // and not just touch them with a blended edge.
    map.style.setWidth(6);
    Track track(&map.runner, &map.style);
    track.init(&map.scene, &map.updater);
    Track::setSamplingResolution(30);
    if (!lines.isEmpty()) {
        // The directory and the file object are gone at the end of this block, long before the
        // first update. The track must have taken the colours over by then.
        QTemporaryDir dir;
        std::unique_ptr<CommonFileCcsds> file(colourFile(dir, lines));
        QVERIFY(file);
        track.loadColours(file.get());
    }
    track.setBounds(minutesAfterEpoch(0), minutesAfterEpoch(30));
    // Thirty minutes on each side cover the bounds of 0 to 30 from every time used in the rows, so
    // the whole stretch is drawn.
    track.setWindow(MyDuration(30.0, MyDuration::MINUTE), MyDuration(30.0, MyDuration::MINUTE));
    track.setVisible(true);
    track.updateGraphics(minutesAfterEpoch(time));
    if (restyled.isValid()) {
        // The three updates are 0.1 minute, or six seconds, apart. The first two leave curves that
        // a later small move could reuse, and the style changes just before the third.
        track.updateGraphics(minutesAfterEpoch(time + 0.1));
        map.style.setColor(restyled);
        track.updateGraphics(minutesAfterEpoch(time + 0.2));
    }

    // The scene is 2 by 1 units and the image 400 by 200 pixels, which makes 200 pixels a unit
    // both ways.
    const QImage image = RenderCheck::renderScene(map.scene, QRectF(0, 0, 2, 1), QSize(400, 200));
    for (const auto& probe : probes) {
        // Minute 12 is longitude -150 + 120 = -30, which is then turned into a scene x and a pixel
        // column. Row 100 is scene height 0.5, where the runner moves.
        const double x = TrackMap::sceneX(-150.0 + 10.0 * probe.first) * 200.0;
        const QColor actual = image.pixelColor(int(x), 100);
        QVERIFY2(sameColour(actual, probe.second), qPrintable(QStringLiteral("minute %1: %2 instead of %3")
                                                                  .arg(probe.first)
                                                                  .arg(actual.name(), probe.second.name())));
    }
}

void TestTrack::sampleColourFile()
{
    TrackMap map;
    Track track(&map.runner, &map.style);
    CommonFileCcsds file(nullptr);
    file.setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/project/data/explorer-colors.txt")));
    track.loadColours(&file);
    const QMap<MyTime, QColor>& colours = track.getColours();
    // Two entries are expected, an opaque red and a green whose alpha is already 128 in the
    // track's table.
    QCOMPARE(colours.size(), 2);
    QCOMPARE(colours.value(MyTime::fromCcsdsString(QStringLiteral("2026-03-20T00:00:00"))), QColor(255, 0, 0));
    QCOMPARE(colours.value(MyTime::fromCcsdsString(QStringLiteral("2026-03-20T01:00:00"))), QColor(0, 255, 0, 128));
    // The track keeps its own table, so the file object is not left loaded afterwards.
    QVERIFY(!file.isLoaded());

    CommonFileCcsds missing(nullptr);
    missing.setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/project/data/no-such-colours.txt")));
    // A file that does not exist is reported by an exception and not by an empty table, so callers
    // of loadColours() have to be ready to catch it.
    QVERIFY_EXCEPTION_THROWN(track.loadColours(&missing), MyException);
}

void TestTrack::closestInstant_data()
{
    QTest::addColumn<QList<Track::Piece>>("pieces");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("instant");

    // One piece with a right angle: along the bottom from second 0 to 100, then upwards from 100
    // to 200.
    const Track::Piece line = piece({{0, 0}, {1, 0}, {1, 1}}, {0, 100, 200});
    // The point is projected on the segment and the instant interpolated there: a quarter of the
    // way from 0 to 100 is 25. The offset of 0.1 across the segment has no effect.
    QTest::newRow("inside a segment") << QList<Track::Piece>{line} << QPointF(0.25, 0.1) << true << 25.0;
    QTest::newRow("before the first point takes it") << QList<Track::Piece>{line} << QPointF(-1, 0) << true << 0.0;
    // The projection on the second segment would lie at height 3, past its end. It is held at the
    // end point, which gives 200 and not an extrapolated instant.
    QTest::newRow("beyond the last point takes it") << QList<Track::Piece>{line} << QPointF(1, 3) << true << 200.0;
    // Halfway up the second segment: 100 + 0.5 * 100 = 150.
    QTest::newRow("second segment") << QList<Track::Piece>{line} << QPointF(1.2, 0.5) << true << 150.0;
    // Two equal points give no direction to project on, and dividing by their squared length would
    // divide by zero. The first point's instant stands for the segment.
    QTest::newRow("zero-length segment takes its first point")
        << QList<Track::Piece>{piece({{0.5, 0.5}, {0.5, 0.5}}, {10, 20})} << QPointF(0.7, 0.5) << true << 10.0;
    // The segment of no length must not stop the search: the next one runs from 50 to 150, and its
    // middle is 100.
    QTest::newRow("zero-length segment then a real one")
        << QList<Track::Piece>{piece({{0, 0}, {0, 0}, {1, 0}}, {0, 50, 150})} << QPointF(0.5, 0.2) << true << 100.0;
    // The point is 0.5 away from both pieces. A later segment has to be strictly nearer to win, so
    // the first piece's 50 stays and the answer does not depend on anything but order.
    QTest::newRow("first of equal distances wins")
        << QList<Track::Piece>{piece({{0, 0}, {1, 0}}, {0, 100}), piece({{0, 1}, {1, 1}}, {300, 400})}
        << QPointF(0.5, 0.5) << true << 50.0;
    // The distance is 0.9 to the first piece and 0.1 to the second, whose middle lies between 300
    // and 400.
    QTest::newRow("second piece nearer") << QList<Track::Piece>{piece({{0, 0}, {1, 0}}, {0, 100}),
                                                                piece({{0, 1}, {1, 1}}, {300, 400})}
                                         << QPointF(0.5, 0.9) << true << 350.0;
    // A single point makes no segment, so there is nothing to project on, even with the drag
    // exactly on that point.
    QTest::newRow("piece of one point gives nothing")
        << QList<Track::Piece>{piece({{0, 0}}, {0})} << QPointF(0, 0) << false << 0.0;
    QTest::newRow("no piece gives nothing") << QList<Track::Piece>{} << QPointF(0, 0) << false << 0.0;
}

void TestTrack::closestInstant()
{
    QFETCH(QList<Track::Piece>, pieces);
    QFETCH(QPointF, point);
    QFETCH(bool, found);
    QFETCH(double, instant);
    MyTime result;
    // The return value says whether an instant was found. Where it is false the result must still
    // be no valid instant, which is checked below.
    QCOMPARE(Track::closestInstant(pieces, point, &result), found);
    if (found)
        QVERIFY2(qAbs(secondsOf(result) - instant) < 1e-3, qPrintable(QString::number(secondsOf(result))));
    else
        QVERIFY(!result.isValid());
}

void TestTrack::dragOverNothingAsksNothing()
{
    TrackMap map;
    Track track(&map.runner, &map.style);
    track.init(&map.scene, &map.updater);
    // Shown, but without an update: the track has no pieces yet, and a drag in that state must
    // send no request rather than an invalid instant.
    track.setVisible(true);
    QSignalSpy requests(&map.updater, &Carto::Updater::sigSetVisualizationTime);
    emit track.getCurveGroup()->sigMouseDragTo(QPointF(1.0, 0.5));
    QCOMPARE(requests.size(), 0);
}

void TestTrack::hiddenTrackDrawsNothing()
{
    TrackMap map;
    Track track(&map.runner, &map.style);
    track.init(&map.scene, &map.updater);
    track.setBounds(minutesAfterEpoch(0), minutesAfterEpoch(30));
    track.setWindow(MyDuration(30.0, MyDuration::MINUTE), MyDuration(30.0, MyDuration::MINUTE));
    track.setVisible(true);
    track.updateGraphics(minutesAfterEpoch(10));
    QVERIFY(!track.getSampledPieces().isEmpty());
    // Hiding cuts the drag relay at once. The samples are checked only after the next update,
    // which empties them.
    track.setVisible(false);
    QVERIFY(!track.isDragRelayConnected());
    track.updateGraphics(minutesAfterEpoch(10));
    QVERIFY(track.getSampledPieces().isEmpty());
}

void TestTrack::keptSamplesEqualFreshOnes_data()
{
    QTest::addColumn<double>("firstMinute");
    QTest::addColumn<double>("secondMinute");
    QTest::addColumn<bool>("moveCentre");
    QTest::addColumn<int>("secondStep");
    QTest::addColumn<bool>("streamMode");
    // Tells whether the second pass may take over samples of the first.
    // keptSamplesEqualFreshOnes() reads it as a limit on the number of geometry passes.
    QTest::addColumn<bool>("reused");

    // Bounds [0, 600] minutes, a window of 60 minutes on each side, a step of one minute (then
    // secondStep seconds); the runner crosses the seam every 36 minutes.
    QTest::newRow("window start on the lower bound") << 10.0 << 10.5 << false << 60 << false << true;
    // The window grows from 0-70 to 0-110 minutes, as its start is held at the bound. About 40 of
    // 110 samples are new, still less than half.
    QTest::newRow("start on the lower bound, 40 minutes later") << 10.0 << 50.0 << false << 60 << false << true;
    QTest::newRow("time unchanged") << 300.0 << 300.0 << false << 60 << false << true;
    QTest::newRow("two whole steps later") << 300.0 << 302.0 << false << 60 << false << true;
    QTest::newRow("two whole steps earlier") << 300.0 << 298.0 << false << 60 << false << true;
    QTest::newRow("six seconds later: the grid stays") << 300.0 << 300.1 << false << 60 << false << true;
    QTest::newRow("six seconds earlier") << 300.0 << 299.9 << false << 60 << false << true;
    // Both ends of the window leave the grid, while the grid instants between them stay where they
    // were, because they count from the lower bound and not from the window's start.
    QTest::newRow("half a step later") << 300.0 << 300.5 << false << 60 << false << true;
    // The instants would still fit, but the scene points would not: another projection puts the
    // same place elsewhere on the map, so everything is sampled again.
    QTest::newRow("centre moved in between") << 300.0 << 300.1 << true << 60 << false << false;
    // A grid of 45 seconds shares only every fourth instant with one of 60, and the kept samples
    // are dropped altogether.
    QTest::newRow("another step in between") << 300.0 << 300.1 << false << 45 << false << false;
    // The time does not even change, and the second pass still costs as much as a fresh one: in
    // stream mode nothing is kept.
    QTest::newRow("stream mode") << 300.0 << 300.0 << false << 60 << true << false;
}

void TestTrack::keptSamplesEqualFreshOnes()
{
    QFETCH(double, firstMinute);
    QFETCH(double, secondMinute);
    QFETCH(bool, moveCentre);
    QFETCH(int, secondStep);
    QFETCH(bool, streamMode);
    QFETCH(bool, reused);
    TrackMap map;
    Track::setSamplingResolution(60);
    // Used for both tracks, so that they differ only in having made an earlier pass or not.
    auto setUp = [&](Track& track) {
        track.init(&map.scene, &map.updater);
        track.setBounds(minutesAfterEpoch(0), minutesAfterEpoch(600));
        track.setWindow(MyDuration(60.0, MyDuration::MINUTE), MyDuration(60.0, MyDuration::MINUTE));
        track.setStreamMode(streamMode);
        track.setVisible(true);
    };
    Track kept(&map.runner, &map.style);
    setUp(kept);
    kept.updateGraphics(minutesAfterEpoch(firstMinute));
    if (moveCentre) {
        map.projection.setCanMoveCentre(true);
        map.projection.setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 30.0f));
    }
    Track::setSamplingResolution(secondStep);
    // The count is set back here and again before the fresh track's update, so each figure covers
    // exactly one pass.
    map.runner.geometryPasses = 0;
    kept.updateGraphics(minutesAfterEpoch(secondMinute));
    const int keptPasses = map.runner.geometryPasses;

    // Made only now, after the changes of centre and step, so its first pass works with the final
    // settings and has nothing to reuse.
    Track fresh(&map.runner, &map.style);
    setUp(fresh);
    map.runner.geometryPasses = 0;
    fresh.updateGraphics(minutesAfterEpoch(secondMinute));
    const int freshPasses = map.runner.geometryPasses;

    const QList<Track::Piece>& expected = fresh.getSampledPieces();
    const QList<Track::Piece>& actual = kept.getSampledPieces();
    // With more than two pieces, the comparison takes in seam cuts as well as plain grid samples.
    QVERIFY(expected.size() > 2);
    const QString difference = TrackFixtures::firstDifference(actual, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    if (reused) {
        // Equal pieces alone would not show that anything was reused. The bound of half leaves
        // room for the window's ends, new grid instants and cuts, which need passes of their own.
        QVERIFY2(keptPasses < freshPasses / 2, qPrintable(QStringLiteral("%1 of %2").arg(keptPasses).arg(freshPasses)));
    } else {
        QCOMPARE(keptPasses, freshPasses);
    }
}

void TestTrack::reusedPiecesEqualFreshOnes_data()
{
    QTest::addColumn<Instants>("minutes");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<int>("laterStep");

    // Bounds [0, 600] minutes, a window of 60 minutes on each side, a step of one minute (or
    // laterStep seconds from the second pass on); the runner crosses the seam every 36 minutes.
    const QStringList none;
    QTest::newRow("start on the lower bound, the end six seconds later each pass")
        << Instants{10.0, 10.1, 10.2, 10.3} << none << 60;
    // The start is held at 0 while the end goes from 70 to 90 to 110 minutes, further than one
    // seam crossing of 36 minutes in all.
    QTest::newRow("the end past further seams") << Instants{10.0, 30.0, 50.0} << none << 60;
    // The end moves back from 110 to 90 to 65 minutes, so curves used for the earlier pieces have
    // to be emptied and not left on the map.
    QTest::newRow("the end earlier, fewer pieces than before") << Instants{50.0, 30.0, 5.0} << none << 60;
    QTest::newRow("time unchanged") << Instants{20.0, 20.0, 20.0} << none << 60;
    // 560 + 60 is beyond the bound, so the end stays at 600 while the start moves from 500 to 510.
    QTest::newRow("the end on the upper bound, the start moving") << Instants{560.0, 560.5, 562.0, 570.0} << none << 60;
    QTest::newRow("a stretch per colour, the current one moving")
        << Instants{10.0, 15.0, 25.0, 25.1}
        << QStringList{"2024-01-01T00:20:00 255 0 0", "2024-01-01T00:40:00 0 255 0", "2024-01-01T01:00:00 0 0 255"}
        << 60;
    QTest::newRow("another step after the first pass") << Instants{10.0, 10.1, 10.2} << none << 45;
    QTest::newRow("mid-window, six seconds a pass") << Instants{300.0, 300.1, 300.2, 300.3} << none << 60;
    QTest::newRow("mid-window, six seconds back a pass") << Instants{300.0, 299.9, 299.8} << none << 60;
    QTest::newRow("mid-window, a half step further a pass") << Instants{300.0, 300.5, 301.0, 301.5} << none << 60;
    Instants acrossSeams;
    // The sums carry rounding errors, which do no harm: the kept and the fresh track are both
    // given the very same last value.
    for (double minute = 300.0; minute <= 340.0; minute += 0.7)
        acrossSeams << minute;
    QTest::newRow("mid-window, the start crossing seams and grid instants") << acrossSeams << none << 60;
    // Most passes find the grid instants of the pass before; some of those find the window's
    // end across the seam, others back from it.
    Instants slowlyAcrossSeams;
    for (double minute = 300.0; minute <= 340.0; minute += 0.1)
        slowlyAcrossSeams << minute;
    QTest::newRow("mid-window, six seconds a pass across seams") << slowlyAcrossSeams << none << 60;
    Instants backAcrossSeams;
    for (double minute = 340.0; minute >= 300.0; minute -= 0.1)
        backAcrossSeams << minute;
    QTest::newRow("mid-window, six seconds back a pass across seams") << backAcrossSeams << none << 60;
    // The window's start goes from 10 to 20.3 minutes and so passes the first colour's instant at
    // minute 20 in the last update.
    QTest::newRow("a stretch per colour, mid-window, six seconds a pass")
        << Instants{70.0, 70.1, 70.2, 75.0, 79.9, 80.3}
        << QStringList{"2024-01-01T00:20:00 255 0 0", "2024-01-01T00:40:00 0 255 0", "2024-01-01T01:00:00 0 0 255"}
        << 60;
}

void TestTrack::reusedPiecesEqualFreshOnes()
{
    QFETCH(Instants, minutes);
    QFETCH(QStringList, colours);
    QFETCH(int, laterStep);
    // Declared ahead of the tracks below, so its scene and updater are still there when they are
    // destroyed.
    WindowedTracks tracks(colours);
    QVERIFY(colours.isEmpty() || tracks.file);
    TrackMap& map = tracks.map;
    auto setUp = [&](Track& track) { tracks.setUp(track); };
    // What the curve group shows: each curve's path and colour, the steady curves (the middles)
    // then the others, each in pool order; emptied curves show nothing.
    auto drawn = [](Track& track) {
        // Emptied curves stay in the pools for later passes. Skipping them makes a track that once
        // had more pieces comparable with a fresh one.
        QList<QPair<QPainterPath, QColor>> curves;
        const Graphics::CurveItemGroup* group = track.getCurveGroup();
        for (const auto* pool : {&group->steadyCurves(), &group->curves()}) {
            for (const Graphics::CurveItem* curve : *pool) {
                if (!curve->path().isEmpty())
                    curves << qMakePair(curve->path(), curve->pen().color());
            }
        }
        return curves;
    };
    // The segments of polylines: the curves draw each segment of the pieces once, and nothing
    // else (the colours are compared curve by curve with a fresh track's below).
    using Segment = std::tuple<double, double, double, double>;
    // Sorting makes the order of curves and pieces irrelevant, while duplicates remain: a segment
    // drawn twice, or left out where two curves meet, makes the lists differ.
    auto segmentsOf = [](const QList<QPolygonF>& polylines) {
        std::vector<Segment> segments;
        for (const QPolygonF& points : polylines) {
            for (int k = 0; k + 1 < points.size(); ++k)
                segments.emplace_back(points[k].x(), points[k].y(), points[k + 1].x(), points[k + 1].y());
        }
        std::sort(segments.begin(), segments.end());
        return segments;
    };

    Track::setSamplingResolution(60);
    Track kept(&map.runner, &map.style);
    setUp(kept);
    for (int i = 0; i < minutes.size(); ++i) {
        // The first pass runs at 60 seconds and all others at laterStep. The fresh track below
        // then samples at laterStep, the value still set.
        if (i == 1)
            Track::setSamplingResolution(laterStep);
        kept.updateGraphics(minutesAfterEpoch(minutes.at(i)));
    }
    Track fresh(&map.runner, &map.style);
    setUp(fresh);
    fresh.updateGraphics(minutesAfterEpoch(minutes.last()));

    const QList<Track::Piece>& expected = fresh.getSampledPieces();
    const QList<Track::Piece>& actual = kept.getSampledPieces();
    QVERIFY(expected.size() > 1);
    const QString difference = TrackFixtures::firstDifference(actual, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const auto expectedCurves = drawn(fresh);
    const auto actualCurves = drawn(kept);
    QList<QPolygonF> curveLines;
    // Only the first subpath is taken, so a curve is expected to be one unbroken line. A further
    // subpath would be missing from the segments and fail the comparison.
    for (const auto& curve : actualCurves)
        curveLines.append(curve.first.toSubpathPolygons().value(0));
    QList<QPolygonF> pieceLines;
    for (const Track::Piece& piece : expected)
        pieceLines.append(piece.points);
    // The kept track's curves are held against the fresh track's pieces, which links what is drawn
    // to samples that owe nothing to an earlier pass.
    QVERIFY(segmentsOf(curveLines) == segmentsOf(pieceLines));
    QCOMPARE(actualCurves.size(), expectedCurves.size());
    for (int i = 0; i < expectedCurves.size(); ++i) {
        QCOMPARE(actualCurves.at(i).second, expectedCurves.at(i).second);
        const QPainterPath& a = actualCurves.at(i).first;
        const QPainterPath& e = expectedCurves.at(i).first;
        QCOMPARE(a.elementCount(), e.elementCount());
        for (int k = 0; k < e.elementCount(); ++k) {
            const QPainterPath::Element ak = a.elementAt(k);
            const QPainterPath::Element ek = e.elementAt(k);
            // Plain equality on purpose: reused coordinates have to be the same numbers as fresh
            // ones, not merely close to them.
            QVERIFY2(ak.type == ek.type && ak.x == ek.x && ak.y == ek.y,
                     qPrintable(QStringLiteral("curve %1 element %2").arg(i).arg(k)));
        }
    }
}

void TestTrack::endsMovedAloneDrawTheWholePass_data()
{
    QTest::addColumn<Instants>("minutes");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QString>("change");

    // Bounds [0, 600] minutes, a window of 60 minutes on each side, a step of one minute; the
    // runner crosses the seam every 36 minutes. "change" happens before the middle pass.
    auto from = [](double first, double last, double by) {
        // The sign of the step chooses the direction and the end test. As the values are summed
        // up, rounding decides whether the last one is still included.
        Instants minutes;
        for (double minute = first; by > 0 ? minute <= last : minute >= last; minute += by)
            minutes << minute;
        return minutes;
    };
    const QStringList none;
    QTest::newRow("six seconds a pass across seams and spans") << from(300.0, 340.0, 0.1) << none << QString();
    QTest::newRow("six seconds back a pass") << from(340.0, 300.0, -0.1) << none << QString();
    QTest::newRow("a half step a pass") << from(300.0, 330.0, 0.5) << none << QString();
    QTest::newRow("time unchanged") << Instants{300.0, 300.0, 300.0} << none << QString();
    QTest::newRow("the start on the lower bound") << from(10.0, 30.0, 0.1) << none << QString();
    QTest::newRow("the end on the upper bound") << from(560.0, 590.0, 0.1) << none << QString();
    QTest::newRow("one colour from a table")
        << from(300.0, 320.0, 0.1) << QStringList{"2024-01-01T00:20:00 0 255 0"} << QString();
    // The entries lie at minutes 80 and 120, and the time goes from 70 to 90, so the current
    // colour changes on the way while both instants stay inside the window.
    QTest::newRow("a stretch per colour")
        << from(70.0, 90.0, 0.1) << QStringList{"2024-01-01T01:20:00 255 0 0", "2024-01-01T02:00:00 0 0 255"}
        << QString();
    QTest::newRow("another step") << from(300.0, 310.0, 0.1) << none << QStringLiteral("step");
    QTest::newRow("another window") << from(300.0, 310.0, 0.1) << none << QStringLiteral("window");
    QTest::newRow("the centre moved") << from(300.0, 310.0, 0.1) << none << QStringLiteral("centre");
    QTest::newRow("hidden for a pass") << from(300.0, 310.0, 0.1) << none << QStringLiteral("hide");
    QTest::newRow("another colour") << from(300.0, 310.0, 0.1) << none << QStringLiteral("colour");
    QTest::newRow("the data end") << from(300.0, 310.0, 0.1) << none << QStringLiteral("gap");
    // A track of its own settings moves its ends alone before each pass: what the tracks of equal
    // settings share at a tick must not reach one of other settings.
    QTest::newRow("a track of the same settings between")
        << from(300.0, 340.0, 0.1) << none << QStringLiteral("other same");
    // The other window has the same total length of two hours, 50 minutes before and 70 after, so
    // its length alone would not tell it from the first.
    QTest::newRow("a track of another window between")
        << from(300.0, 340.0, 0.1) << none << QStringLiteral("other window");
    // Bounds starting at minute 7.5 shift the grid by half a step, so none of its grid instants
    // coincide with those of the two compared tracks.
    QTest::newRow("a track of other bounds between")
        << from(300.0, 340.0, 0.1) << none << QStringLiteral("other bounds");
}

void TestTrack::endsMovedAloneDrawTheWholePass()
{
    QFETCH(Instants, minutes);
    QFETCH(QStringList, colours);
    QFETCH(QString, change);
    // Two tracks of one runner: one whose ends move alone where nothing else changed, and one
    // that always makes the whole pass.
    WindowedTracks tracks(colours);
    QVERIFY(colours.isEmpty() || tracks.file);
    TrackMap& map = tracks.map;
    Track::setSamplingResolution(60);
    // The switch between moving the ends alone and the whole pass is not a setting of the track:
    // it is set around each updateGraphics call in the loop below.
    Track quick(&map.runner, &map.style);
    Track whole(&map.runner, &map.style);
    for (Track* track : {&quick, &whole})
        tracks.setUp(*track);
    Track other(&map.runner, &map.style);
    // The third track exists in every row but is set up, and so put on the map, only for the rows
    // that need it.
    const bool withOther = change.startsWith(QLatin1String("other"));
    if (withOther) {
        tracks.setUp(other);
        if (change == "other window")
            other.setWindow(MyDuration(50.0, MyDuration::MINUTE), MyDuration(70.0, MyDuration::MINUTE));
        if (change == "other bounds")
            other.setBounds(minutesAfterEpoch(7.5), minutesAfterEpoch(590));
    }
    // Each curve that shows anything: its pool, place, points and colour.
    auto drawn = [](Track& track) {
        QStringList curves;
        const Graphics::CurveItemGroup* group = track.getCurveGroup();
        for (const bool steady : {true, false}) {
            const auto& pool = steady ? group->steadyCurves() : group->curves();
            for (int i = 0; i < pool.size(); ++i) {
                const QPainterPath path = pool.at(i)->path();
                if (path.isEmpty())
                    continue;
                // The place in the pool is part of the text, so both tracks must use the same
                // curves and not just show the same lines. The colour includes its alpha.
                QString curve = QStringLiteral("%1 %2 %3:")
                                    .arg(steady ? "steady" : "fresh")
                                    .arg(i)
                                    .arg(pool.at(i)->pen().color().name(QColor::HexArgb));
                // Seventeen significant digits tell any two doubles apart, so equal texts mean
                // exactly equal coordinates.
                for (int k = 0; k < path.elementCount(); ++k)
                    curve += QStringLiteral(" %1,%2")
                                 .arg(path.elementAt(k).x, 0, 'g', 17)
                                 .arg(path.elementAt(k).y, 0, 'g', 17);
                curves << curve;
            }
        }
        return curves;
    };
    // With three passes the change comes at the second, with about a hundred near the fiftieth, so
    // there are quick passes both before and after it.
    const int changeAt = minutes.size() / 2;
    for (int i = 0; i < minutes.size(); ++i) {
        // Step, centre and colour belong to the program or the map and are changed once. Window,
        // visibility and bounds belong to each track and are changed inside the inner loop.
        if (i == changeAt && change == "step")
            Track::setSamplingResolution(45);
        if (i == changeAt && change == "centre")
            map.projection.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, 5));
        if (i == changeAt && change == "colour")
            map.style.setColor(QColor(0, 128, 255));
        if (withOther) {
            // The other track goes first in each round, so whatever it leaves for tracks of the
            // same tick is there when the two compared ones are updated.
            map.runner.updateGeometry(minutesAfterEpoch(minutes.at(i)));
            other.updateGraphics(minutesAfterEpoch(minutes.at(i)));
        }
        for (Track* track : {&quick, &whole}) {
            if (i == changeAt && change == "window")
                track->setWindow(MyDuration(50.0, MyDuration::MINUTE), MyDuration(70.0, MyDuration::MINUTE));
            // Hidden at the middle pass and shown again at the next, where the curves have to be
            // rebuilt from nothing.
            if (change == "hide")
                track->setVisible(i != changeAt);
            // From the middle pass on the runner has no place after the 330th minute.
            if (i == changeAt && change == "gap")
                track->setBounds(minutesAfterEpoch(0), minutesAfterEpoch(330));
            // The runner is where it was at the current time after the pass, whatever instants
            // the pass sampled.
            map.runner.updateGeometry(minutesAfterEpoch(minutes.at(i)));
            // A copy of the position before the update. Sampling moves the shared runner through
            // other instants, and a pass that left it there would displace whatever reads it next.
            const Geometry::SceneCoord now = map.runner.getScenePosition();
            Track::setEndsMovedAlone(track == &quick);
            track->updateGraphics(minutesAfterEpoch(minutes.at(i)));
            // Switched on again before the check that may leave the test, so a failure does not
            // carry the setting over to later tests.
            Track::setEndsMovedAlone(true);
            QVERIFY2(map.runner.getScenePosition() == now,
                     qPrintable(QStringLiteral("pass %1: the runner left elsewhere").arg(i)));
        }
        // The curves at every pass; the pieces (read by a drag) every third, so that passes that
        // leave them unread follow each other too.
        QCOMPARE(drawn(quick), drawn(whole));
        // With i counted from 0 these are passes 2, 5, 8 and so on, and the last one. Reading the
        // pieces in each pass would hide errors that build up while they are left unread.
        if (i % 3 == 2 || i + 1 == minutes.size()) {
            const QString difference =
                TrackFixtures::firstDifference(quick.getSampledPieces(), whole.getSampledPieces());
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("pass %1: %2").arg(i).arg(difference)));
        }
    }
    // Both kept samples from pass to pass: after the last, a track sampled afresh shows the same.
    if (change.isEmpty()) {
        Track fresh(&map.runner, &map.style);
        tracks.setUp(fresh);
        fresh.updateGraphics(minutesAfterEpoch(minutes.last()));
        const QString difference = TrackFixtures::firstDifference(whole.getSampledPieces(), fresh.getSampledPieces());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TestTrack::samplingResolution_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("step");
    // A step of zero or less would make no progress along the window, so such values are ignored
    // and the step in force stays.
    QTest::newRow("zero keeps the step") << 0 << 100.0;
    QTest::newRow("negative keeps the step") << -5 << 100.0;
    QTest::newRow("thirty seconds") << 30 << 30.0;
    QTest::newRow("one second") << 1 << 1.0;
}

void TestTrack::samplingResolution()
{
    QFETCH(int, seconds);
    QFETCH(double, step);
    // Checks the starting point that cleanup() restores, on which the two rows that keep the step
    // rely.
    QCOMPARE(Carto::trackSamplingStep.toSeconds(), 100.0);
    Track::setSamplingResolution(seconds);
    QCOMPARE(Carto::trackSamplingStep.toSeconds(), step);
}

void TestTrack::longWindowSampledWithinTheCap_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("widened");
    // 24 hours are 86,400 seconds: 864 steps of 100 seconds, and one more point for the far end
    // makes 865.
    QTest::newRow("a day at the default step") << 24.0 << 100 << 865 << false;
    // One second less than the cap in length gives exactly the cap in points, as both ends count.
    // It is the longest window at this step that is not widened.
    QTest::newRow("just within the cap at one second")
        << (Track::maximumSamples - 1) / 3600.0 << 1 << Track::maximumSamples << false;
    // At one second this would be 86,401 points. The row expects the cap instead, with the step
    // widened to fit.
    QTest::newRow("a day at one second is widened") << 24.0 << 1 << Track::maximumSamples << true;
    QTest::newRow("ten years at one second is widened") << 87660.0 << 1 << Track::maximumSamples << true;
}

// A broker line sets the window and the step: together they must not make a pass sample
// without bound. Past the cap the stretch keeps its ends and is sampled evenly, and the
// widening is reported once per window, not at every pass.
void TestTrack::longWindowSampledWithinTheCap()
{
    QFETCH(double, hours);
    QFETCH(int, step);
    QFETCH(int, points);
    QFETCH(bool, widened);
    TrackMap map;
    Track track(&map.runner, &map.style);
    runAHundredDegrees(map, track, hours);
    const MyTime start = minutesAfterEpoch(0);
    const MyTime end = start + MyDuration(hours, MyDuration::HOUR);
    // The bounds match the window exactly, so neither end is held back and the sampled stretch has
    // the full length.
    track.setBounds(start, end);
    track.setWindow(MyDuration::_zero__, MyDuration(hours, MyDuration::HOUR));
    track.setVisible(true);
    Track::setSamplingResolution(step);

    MessageLog log;
    track.updateGraphics(start);
    // The second update at the same time is there for the warning count below, which must stay at
    // one.
    track.updateGraphics(start);
    QCOMPARE(track.getSampledPieces().size(), 1);
    const QVector<MyTime>& instants = track.getSampledPieces().first().instants;
    // Rounding may leave the widened step's last point a hair short of the end, or not.
    QVERIFY2(instants.size() == points || (widened && instants.size() == points - 1),
             qPrintable(QString::number(instants.size())));
    QCOMPARE(secondsOf(instants.first()), 0.0);
    QVERIFY(qAbs((instants.last() - end).toSeconds()) < 1e-3);
    // For the widened day the gap is about 86,400 / 19,999, or 4.3 seconds, in place of one.
    // Without widening it has to equal the step asked for.
    const double gap = (instants.at(1) - instants.at(0)).toSeconds();
    QVERIFY2(widened ? gap > step : qFuzzyCompare(gap, double(step)), qPrintable(QString::number(gap)));
    QCOMPARE(log.warnings().size(), widened ? 1 : 0);
    if (widened) {
        QVERIFY2(log.warnings().first().contains(QStringLiteral("20000 points at most per track")),
                 qPrintable(log.warnings().first()));
        // A new window is reported again.
        track.setWindow(MyDuration::_zero__, MyDuration(hours, MyDuration::HOUR));
        track.updateGraphics(start);
        QCOMPARE(log.warnings().size(), 2);
    }
}

void TestTrack::gridInstantsFromTheirIndex_data()
{
    QTest::addColumn<double>("lower"); // the lower bound, seconds after the epoch
    QTest::addColumn<double>("from");  // the window's start, seconds after the epoch
    QTest::addColumn<double>("hours");
    QTest::addColumn<int>("step");
    QTest::newRow("a day at the default step") << 0.0 << 30.0 << 24.0 << 100;
    // Neither 0.1 nor 0.35 has an exact binary form, so errors from adding up steps would show
    // over the thousands of instants in a day.
    QTest::newRow("seven seconds from a bound at a tenth of a second") << 0.1 << 0.35 << 24.0 << 7;
    QTest::newRow("ten years: a capped step, no whole number of seconds") << 0.0 << 0.0 << 87660.0 << 1;
    // 8766 hours at 100 seconds would need more than 300,000 points, so here the cap applies even
    // at the default step.
    QTest::newRow("a year from off the grid: a capped step") << 12.3 << 1000.7 << 8766.0 << 100;
}

void TestTrack::gridInstantsFromTheirIndex()
{
    // The grid instants between a stretch's ends are the lower bound plus a whole number of
    // steps, each computed from its number: steps added up drift from them by a rounding at
    // each addition, and a later pass would then find none of the instants it keeps.
    QFETCH(double, lower);
    QFETCH(double, from);
    QFETCH(double, hours);
    QFETCH(int, step);
    TrackMap map;
    Track track(&map.runner, &map.style);
    runAHundredDegrees(map, track, hours);
    const MyTime origin = TrackFixtures::epoch() + MyDuration(lower, MyDuration::SECOND);
    const MyTime start = TrackFixtures::epoch() + MyDuration(from, MyDuration::SECOND);
    const MyTime end = start + MyDuration(hours, MyDuration::HOUR);
    track.setBounds(origin, end);
    Track::setSamplingResolution(step);
    // The step really used, widened where the cap applies. The expected instants must be built
    // from it and not from the step in the row.
    const MyDuration gridStep = Track::samplingStepFor(start, end);

    MessageLog log; // a capped step is reported
    const QList<Track::Piece> pieces = track.sample(start, end);
    QCOMPARE(pieces.size(), 1);
    const QVector<MyTime>& instants = pieces.first().instants;
    QVERIFY(instants.size() > 800);
    // The ends are compared exactly: they are the window's own instants and not grid values
    // rounded near them.
    QVERIFY(instants.first() == start);
    QVERIFY(instants.last() == end);
    // The first grid instant's number, then every one after it exactly.
    const qint64 first = qint64(std::llround((instants.at(1) - origin) / gridStep));
    // No grid instant is skipped at the start. In the first row the window begins at 30 and the
    // first grid instant is number 1, at 100; number 0 lies before the window.
    QVERIFY(origin + gridStep * double(first - 1) <= start);
    // The first and the last instant are the window's ends and need not lie on the grid, so the
    // loop covers those between them.
    for (int i = 1; i + 1 < instants.size(); ++i) {
        const MyTime expected = origin + gridStep * double(first + i - 1);
        QVERIFY2(instants.at(i) == expected,
                 qPrintable(QStringLiteral("instant %1: day %2 second %3, not day %4 second %5")
                                .arg(i)
                                .arg(instants.at(i).getDaySec().day)
                                .arg(instants.at(i).getDaySec().sec, 0, 'g', 17)
                                .arg(expected.getDaySec().day)
                                .arg(expected.getDaySec().sec, 0, 'g', 17)));
    }
    // Nor is one missing at the end. In the first row numbers 1 to 864 and two ends make 866
    // instants, and number 865, at 86,500, is past the window's end at 86,430.
    QVERIFY(origin + gridStep * double(first + instants.size() - 2) >= end);
}

void TestTrack::streamModeKeepsTheWindowAfter()
{
    TrackMap map;
    Track track(&map.runner, &map.style);
    track.setWindow(MyDuration(1.0, MyDuration::HOUR), MyDuration::_zero__);
    track.setStreamMode(true);
    // In stream mode the part before the time follows the call, while the three hours after it are
    // dropped and stay zero.
    track.setWindow(MyDuration(2.0, MyDuration::HOUR), MyDuration(3.0, MyDuration::HOUR));
    QCOMPARE(track.getWindowBefore(), MyDuration(2.0, MyDuration::HOUR));
    QCOMPARE(track.getWindowAfter(), MyDuration::_zero__);

    // The stream's limits replace both bounds, the same pair that setBounds() sets.
    track.slotOnStreamBoundariesUpdated(minutesAfterEpoch(5), minutesAfterEpoch(9));
    QCOMPARE(track.getLowerBound(), minutesAfterEpoch(5));
    QCOMPARE(track.getUpperBound(), minutesAfterEpoch(9));
}

void TestTrack::stopLeavesUpdaterAndScene()
{
    TrackMap map;
    Track track(&map.runner, &map.style);
    track.init(&map.scene, &map.updater);
    QVERIFY(map.updater.isRegistered(&track));
    QCOMPARE(track.getCurveGroup()->scene(), &map.scene);
    // Undoes both halves of init(): the registration with the updater and the curves' place in the
    // scene. The track itself stays usable, as the lines below show.
    track.stop(&map.updater);
    QVERIFY(!map.updater.isRegistered(&track));
    QVERIFY(!track.getCurveGroup()->scene());

    // Its time requests no longer reach the updater.
    QSignalSpy requests(&map.updater, &Carto::Updater::sigSetVisualizationTime);
    // The spy listens to the updater and not to the track, so a count of zero means that the link
    // between the two is gone.
    emit track.sigSetVisualizationTime(minutesAfterEpoch(1));
    QCOMPARE(requests.size(), 0);
}

void TestTrack::registrationAndPen()
{
    TrackMap map;
    map.style.setWidth(3);
    map.style.setStyle(CommonLineStyle::eDash);
    Track track(&map.runner, &map.style);
    // A new track is hidden. Dragging is enabled from the start, but the relay is not connected
    // while the track is hidden.
    QVERIFY(!track.isVisible());
    QVERIFY(track.isDragEnabled());
    QVERIFY(!track.isDragRelayConnected());
    QCOMPARE(track.getUpdateTrigger(Carto::SurfaceMode), Carto::TimeTrigger);
    QCOMPARE(track.getUpdateFlags(Carto::ZenithMode), 2);
    track.init(&map.scene, &map.updater);
    // The height decides what the track covers on the map, so changing it changes the stacking
    // with other items.
    QCOMPARE(track.getCurveGroup()->zValue(), 109.0);
    QCOMPARE(track.getCurveGroup()->acceptedMouseButtons(), Qt::MouseButtons(Qt::LeftButton));
    // The name reported by the meta-object includes the namespaces, so moving or renaming the
    // class changes this string.
    QCOMPARE(QString::fromLatin1(track.metaObject()->className()), QStringLiteral("Orbiscan::Carto::Track"));

    // The updater relays the track's requests.
    QSignalSpy requests(&map.updater, &Carto::Updater::sigSetVisualizationTime);
    emit track.sigSetVisualizationTime(minutesAfterEpoch(1));
    QCOMPARE(requests.size(), 1);
}

void TestTrack::firstSamplingsShareAnUpdate_data()
{
    // Tracks shown at once, each sampling a window of that many seconds at one second; how many
    // draw at each update of the updater: the first of an update always, the others while the
    // samples they take stay within the update's budget.
    QTest::addColumn<int>("tracks");
    QTest::addColumn<double>("windowSeconds");
    // One entry per update: how many tracks have been drawn in all once it is over, not how many
    // it added.
    QTest::addColumn<QVector<int>>("drawnAfter");
    const int budget = Track::firstSamplingBudget;
    // 10,002 samples each (the window's ends count): three fit in an update, the fourth not.
    QTest::newRow("ten tracks, three an update") << 10 << 10000.0 << QVector<int>{3, 6, 9, 10};
    QTest::newRow("small windows, all at once") << 20 << 100.0 << QVector<int>{20};
    QTest::newRow("one window beyond the budget, drawn at once") << 1 << double(budget) * 1.5 << QVector<int>{1};
}

void TestTrack::firstSamplingsShareAnUpdate()
{
    QFETCH(int, tracks);
    QFETCH(double, windowSeconds);
    QFETCH(QVector<int>, drawnAfter);
    TrackMap map;
    // At this speed a window of 10,000 seconds spans less than two degrees of longitude.
    map.runner.degreesPerMinute = 0.01;
    Track::setSamplingResolution(1);
    std::vector<std::unique_ptr<Track>> shown;
    for (int i = 0; i < tracks; ++i) {
        shown.push_back(std::make_unique<Track>(&map.runner, &map.style));
        shown.back()->init(&map.scene, &map.updater);
        // The updates take place around minute 3000, so the bounds are far from both ends of the
        // windows and do not shorten them.
        shown.back()->setBounds(minutesAfterEpoch(0), minutesAfterEpoch(6000));
        shown.back()->setWindow(MyDuration(windowSeconds / 2, MyDuration::SECOND),
                                MyDuration(windowSeconds / 2, MyDuration::SECOND));
        shown.back()->setVisible(true);
    }
    // A track counts as drawn once it has pieces. One that was put off has none and waits for a
    // later update.
    auto drawn = [&] {
        return int(std::count_if(shown.begin(), shown.end(), [](const std::unique_ptr<Track>& track) {
            return !track->getSampledPieces().isEmpty();
        }));
    };
    for (int k = 0; k < drawnAfter.size(); ++k) {
        // Goes through the updater and not through the tracks, because the budget is shared by all
        // tracks sampled within one such call.
        map.updater.update(minutesAfterEpoch(3000.0 + 0.1 * k));
        QCOMPARE(drawn(), drawnAfter.at(k));
    }
    // A direct call, outside an update, draws at once.
    Track direct(&map.runner, &map.style);
    direct.init(&map.scene, &map.updater);
    direct.setBounds(minutesAfterEpoch(0), minutesAfterEpoch(6000));
    direct.setWindow(MyDuration(windowSeconds / 2, MyDuration::SECOND),
                     MyDuration(windowSeconds / 2, MyDuration::SECOND));
    direct.setVisible(true);
    // The track is new and would compete for the budget in an update. Called directly, it has its
    // pieces when the call returns.
    direct.updateGraphics(minutesAfterEpoch(3000.0));
    QVERIFY(!direct.getSampledPieces().isEmpty());
    // Takes each track off the updater and the scene while both still exist.
    direct.stop(&map.updater);
    for (std::unique_ptr<Track>& track : shown)
        track->stop(&map.updater);
}

void TestTrack::drawnTracksAreNotPutOff()
{
    // Tracks drawn already are sampled afresh within one update, whatever that takes: a moved
    // centre shows at once.
    TrackMap map;
    map.runner.degreesPerMinute = 0.01;
    Track::setSamplingResolution(1);
    std::vector<std::unique_ptr<Track>> shown;
    for (int i = 0; i < 10; ++i) {
        shown.push_back(std::make_unique<Track>(&map.runner, &map.style));
        shown.back()->init(&map.scene, &map.updater);
        shown.back()->setBounds(minutesAfterEpoch(0), minutesAfterEpoch(6000));
        shown.back()->setWindow(MyDuration(5000.0, MyDuration::SECOND), MyDuration(5000.0, MyDuration::SECOND));
        shown.back()->setVisible(true);
    }
    // At three first samplings an update, four updates are what ten tracks of this size need: 3,
    // 6, 9, then 10.
    for (int k = 0; k < 4; ++k)
        map.updater.update(minutesAfterEpoch(3000.0));
    std::vector<QList<Track::Piece>> before;
    for (const std::unique_ptr<Track>& track : shown) {
        QVERIFY(!track->getSampledPieces().isEmpty());
        // Copied, since the next update replaces the track's own pieces and the old points are
        // needed for the comparison.
        before.push_back(track->getSampledPieces());
    }
    map.projection.setCanMoveCentre(true);
    map.projection.setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 30.0f));
    // A single update: ten tracks of about 10,000 samples each are far beyond the budget, yet all
    // of them have to follow the new centre now.
    map.updater.update(minutesAfterEpoch(3000.0));
    // The check is turned round here: an empty difference means the track still holds its old
    // points and was put off.
    for (size_t i = 0; i < shown.size(); ++i)
        QVERIFY2(!TrackFixtures::firstDifference(shown[i]->getSampledPieces(), before[i]).isEmpty(),
                 qPrintable(QStringLiteral("track %1 still shows the map before").arg(i)));
    for (std::unique_ptr<Track>& track : shown)
        track->stop(&map.updater);
}

// Supplies main(), which creates the Qt application and runs the slots. The class with Q_OBJECT is
// defined in this source file and not in a header, so its generated meta-object code has to be
// included after it.
QTEST_MAIN(TestTrack)
#include "tst_Track.moc"
