// Display commands through the whole program: the broker's lines change what the screenshot
// shows where the map's closed form says they must: a track appears along its path within its
// window and goes again, a station is hidden, and a later time moves the satellite.

#include "ProgramMission.h"
#include "ProgramRun.h"
#include "ProgramSession.h"

#include <QtTest>

using namespace ProgramMission;

namespace {

// Looked for at the track's places by initTestCase's wait and by trackOnAndOff, so the two agree
// on what counts as a drawn track.
const QColor trackColour(0xff, 0xff, 0x00);

} // namespace

// initTestCase plays the whole session once and leaves four pictures; the other slots only read
// these back and compare pixels. Qt Test runs none of them when initTestCase fails, so they take
// the pictures as present.
class TestProgramCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void trackOnAndOff_data();
    void trackOnAndOff();
    void stationHidden();
    void laterTimeMovesTheSatellite();

private:
    QImage shot(const QString& name) const { return QImage(run_.shotPath(name)); }
    // Goes from a geographic point to its place on the map scene, then to the pixel of a view into
    // which the whole map is fitted. It holds only while the view is not zoomed, and needs frame_
    // to be set.
    QPointF pixel(const QImage& image, const QPointF& geo) const
    {
        return ProgramRun::fittedPixel(image.size(), sceneSize(Equirectangular), onMap(Equirectangular, geo), frame_);
    }

    ProgramSession run_;
    int frame_ = 0;
};

// One run of the program on the equirectangular map, a screenshot after each step. A step that
// changes the time waits until the satellite is drawn at its new place; the other changes are
// drawn by the time the program answers.
void TestProgramCommands::initTestCase()
{
    // Comes before the first picture because the waits below call pixel(), which reads frame_.
    frame_ = ProgramRun::viewFrameWidth();
    run_.clientId = 1;
    QString why;
    QVERIFY2(run_.start(&why), qPrintable(why));
    run_.send(QStringLiteral("CMD PROP WindowGeometry 0 0 900 600"));
    run_.showMission();
    run_.setTime(12.0);
    // Six hours before and six after: at 12 h the track runs from 6 h to 18 h, which is what the
    // rows of trackOnAndOff_data are chosen around.
    run_.send(QStringLiteral("CMD STRUCT TrackWindow \"Earth|Drifter\" 6 6"));
    run_.send(QStringLiteral("CMD STRUCT TrackVisible \"Earth|Drifter\" true"));
    // Waits for the satellite at 12 h and for the track at 9 h, so a picture taken before the
    // track was laid out is not accepted.
    run_.screenshotWhen(QStringLiteral("track-on"), [this](const QImage& image) {
        return ProgramRun::colourNear(image, pixel(image, drifterAt(12.0)), drifterColour) &&
               ProgramRun::colourNear(image, pixel(image, drifterAt(9.0)), trackColour, 3);
    });
    run_.send(QStringLiteral("CMD STRUCT TrackVisible \"Earth|Drifter\" false"));
    // Used twice: as the picture without the track, and as the one before the station is hidden.
    // The pictures form a chain in this way, so a command added between two of them shows up in
    // the later comparisons.
    run_.screenshot(QStringLiteral("track-off"));
    run_.send(QStringLiteral("CMD STRUCT StationVisible \"Earth|Station\" false"));
    run_.screenshot(QStringLiteral("station-hidden"));
    run_.setTime(20.0);
    run_.screenshotWhen(QStringLiteral("later"), [this](const QImage& image) {
        return ProgramRun::colourNear(image, pixel(image, drifterAt(20.0)), drifterColour);
    });
    QVERIFY2(run_.finish(&why), qPrintable(why));
    for (const char* name : {"track-on", "track-off", "station-hidden", "later"})
        QVERIFY2(!shot(QLatin1String(name)).isNull(),
                 qPrintable(QLatin1String(name) + QLatin1Char('\n') + run_.errors()));
}

void TestProgramCommands::trackOnAndOff_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<bool>("inWindow");
    // The hours count on the mission's clock, not from the current time: 12 - 3 = 9 and 12 + 3 =
    // 15 lie within 6 to 18, while 12 - 7 = 5 and 12 + 8 = 20 lie outside.
    QTest::newRow("3 h before the time, within the window") << 9.0 << true;
    QTest::newRow("3 h after, within the window") << 15.0 << true;
    QTest::newRow("7 h before, outside the window") << 5.0 << false;
    QTest::newRow("8 h after, outside the window") << 20.0 << false;
}

void TestProgramCommands::trackOnAndOff()
{
    QFETCH(double, hours);
    QFETCH(bool, inWindow);
    const QImage on = shot(QStringLiteral("track-on"));
    const QImage off = shot(QStringLiteral("track-off"));
    const QPointF at = pixel(on, drifterAt(hours));
    const bool drawn = ProgramRun::colourNear(on, at, trackColour, 3);
    const bool drawnAfterOff = ProgramRun::colourNear(off, at, trackColour, 3);
    // The first picture must show the track exactly when the hour is in the window; the second
    // must not show it at any hour. At 5 h, for instance, both must be without it.
    if (drawn == inWindow && !drawnAfterOff)
        return;
    const QString onText = drawn ? QStringLiteral("drawn") : QStringLiteral("not drawn");
    const QString offText = drawnAfterOff ? QStringLiteral("drawn") : QStringLiteral("not drawn");
    const QString diff = ProgramRun::keepPair(on, off, QStringLiteral("program-track"));
    QFAIL(qPrintable(QStringLiteral("track at (%1, %2): %3 while on, %4 when off; diff: %5")
                         .arg(at.x())
                         .arg(at.y())
                         .arg(onText, offText, diff)));
}

void TestProgramCommands::stationHidden()
{
    const QImage before = shot(QStringLiteral("track-off"));
    const QImage after = shot(QStringLiteral("station-hidden"));
    const QPointF at = pixel(before, station);
    // The station has to be seen in the first picture, or its absence from the second would prove
    // nothing. For the absence, no pixel of its colour may be left within a radius of 8.
    if (!ProgramRun::colourNear(before, at, stationColour) || ProgramRun::colourNear(after, at, stationColour, 8))
        QFAIL(qPrintable(QStringLiteral("the station at (%1, %2) was not shown, then hidden; diff: %3")
                             .arg(at.x())
                             .arg(at.y())
                             .arg(ProgramRun::keepPair(before, after, QStringLiteral("program-station")))));
    // Nothing else changed: the satellite is still where it was.
    QVERIFY(ProgramRun::colourNear(after, pixel(after, drifterAt(12.0)), drifterColour));
}

void TestProgramCommands::laterTimeMovesTheSatellite()
{
    const QImage before = shot(QStringLiteral("station-hidden"));
    const QImage after = shot(QStringLiteral("later"));
    const QPointF from = pixel(before, drifterAt(12.0));
    const QPointF to = pixel(after, drifterAt(20.0));
    // The last condition makes sure that the new place was free of the satellite's colour before,
    // so that finding it there later really means a move.
    if (!ProgramRun::colourNear(after, to, drifterColour) || ProgramRun::colourNear(after, from, drifterColour, 8) ||
        ProgramRun::colourNear(before, to, drifterColour, 8))
        QFAIL(qPrintable(QStringLiteral("the satellite did not move from (%1, %2) to (%3, %4); diff: %5")
                             .arg(from.x())
                             .arg(from.y())
                             .arg(to.x())
                             .arg(to.y())
                             .arg(ProgramRun::keepPair(before, after, QStringLiteral("program-later")))));
}

QTEST_MAIN(TestProgramCommands)
#include "tst_ProgramCommands.moc"
