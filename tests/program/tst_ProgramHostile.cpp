// A hostile broker against the whole program: bad values for each kind of argument of each
// command group, names that designate nothing, a screenshot into a missing directory and a
// track window of years at a one-second step. Each refusal is logged with its warning, the
// unknown names change nothing on the map, and the program still answers and ends with 1 when
// the broker goes. Hostile data files too: a satellite's position read from a file of another
// kind stops the start naming the file; an event file that is a named pipe, a device or a
// directory is refused by name while the program goes on answering.

#include "ProgramMission.h"
#include "ProgramRun.h"
#include "ProgramSession.h"

#include <QtTest>

#include <sys/stat.h>

using namespace ProgramMission;

namespace {

// Bad lines and the warning each must give; the program must otherwise ignore them.
struct Refusal
{
    // Names the row in refused_data; the other two members are the line as the broker sends it and
    // a text that the log must contain.
    const char* tag;
    QString line;
    QString warning;
};

// A path in the build tree that nothing may create: the screenshot sent there has to fail because
// its directory does not exist.
QString missingDirectory()
{
    return QStringLiteral(ORBISCAN_BINARY_DIR "/no-such-directory-for-screenshots");
}

// Built anew at each call, once to send the lines and once to make the rows of refused(). An entry
// added here is therefore both sent and checked.
QVector<Refusal> refusals()
{
    // %1 is the command and %2 the line with its quotes gone. The counts take in every word, CMD
    // included, with a quoted name as one, but the argument numbers start from 0. In CMD STRUCT
    // TrackWindow Earth|Drifter six 6, CMD is argument 0 and six is argument 4; without its flag,
    // the TrackVisible line has 4 words where 5 are expected.
    const QString bad = QStringLiteral("Bad %1 message (%2) : ");
    // Some entries look alike but reach different checks. A window at x 2147483647 is refused by
    // the argument's range, which ends at 2147483646; one at 2147483646 passes that range and is
    // refused for its frame, with another message. Where both coordinates are 2147483647, the
    // message names argument 3 alone. Warnings that do not follow the common pattern are written
    // out in full.
    return {
        {"flag missing", QStringLiteral("CMD STRUCT TrackVisible \"Earth|Drifter\""),
         bad.arg("CMD STRUCT TrackVisible", "CMD STRUCT TrackVisible Earth|Drifter") +
             QStringLiteral("5 args expected, got 4.")},
        {"track window not a number", QStringLiteral("CMD STRUCT TrackWindow \"Earth|Drifter\" six 6"),
         bad.arg("CMD STRUCT TrackWindow", "CMD STRUCT TrackWindow Earth|Drifter six 6") +
             QStringLiteral("argument 4 (six) is not a number.")},
        {"track window past any duration", QStringLiteral("CMD STRUCT TrackWindow \"Earth|Drifter\" 6 1e300"),
         bad.arg("CMD STRUCT TrackWindow", "CMD STRUCT TrackWindow Earth|Drifter 6 1e300") +
             QStringLiteral("argument 5 (1e300) is not a number.")},
        {"opacity not an integer", QStringLiteral("CMD STRUCT RoiFillOpacity \"Earth|Zone\" half"),
         bad.arg("CMD STRUCT RoiFillOpacity", "CMD STRUCT RoiFillOpacity Earth|Zone half") +
             QStringLiteral("argument 4 (half) is not an integer.")},
        {"colour not a colour", QStringLiteral("CMD STRUCT PoiIconColor \"Earth|Cities\" nocolour"),
         bad.arg("CMD STRUCT PoiIconColor", "CMD STRUCT PoiIconColor Earth|Cities nocolour") +
             QStringLiteral("argument 4 (nocolour) is not a colour.")},
        {"layer opacity nan", QStringLiteral("CMD STRUCT LayerOpacity \"Natural Earth II\" nan"),
         bad.arg("CMD STRUCT LayerOpacity", "CMD STRUCT LayerOpacity Natural Earth II nan") +
             QStringLiteral("argument 4 (nan) is not a number.")},
        {"window of negative width", QStringLiteral("CMD PROP WindowGeometry 0 0 -5 600"),
         bad.arg("CMD PROP WindowGeometry", "CMD PROP WindowGeometry 0 0 -5 600") +
             QStringLiteral("argument 5 (-5) is outside 1 to 16384.")},
        {"window one pixel wide at the last integer", QStringLiteral("CMD PROP WindowGeometry 2147483647 0 1 1"),
         bad.arg("CMD PROP WindowGeometry", "CMD PROP WindowGeometry 2147483647 0 1 1") +
             QStringLiteral("argument 3 (2147483647) is outside -2147483648 to 2147483646.")},
        {"window at the last integers", QStringLiteral("CMD PROP WindowGeometry 2147483647 2147483647 1 1"),
         bad.arg("CMD PROP WindowGeometry", "CMD PROP WindowGeometry 2147483647 2147483647 1 1") +
             QStringLiteral("argument 3 (2147483647) is outside -2147483648 to 2147483646.")},
        {"window whose frame passes the last integer", QStringLiteral("CMD PROP WindowGeometry 2147483646 0 1 1"),
         QStringLiteral("Warning: the window rectangle 2147483646 0 1 1 is ignored: with its frame it leaves the "
                        "screen coordinates.")},
        {"frame rate zero", QStringLiteral("CMD PROP TargetFramerate 0"),
         bad.arg("CMD PROP TargetFramerate", "CMD PROP TargetFramerate 0") +
             QStringLiteral("argument 3 (0) is outside 1 to 2147483647.")},
        {"sampling step not an integer", QStringLiteral("CMD PROP TrackSamplingResolution zero"),
         bad.arg("CMD PROP TrackSamplingResolution", "CMD PROP TrackSamplingResolution zero") +
             QStringLiteral("argument 3 (zero) is not an integer.")},
        {"section count negative", QStringLiteral("CMD PROP SensorGeometrySectionCount -3"),
         bad.arg("CMD PROP SensorGeometrySectionCount", "CMD PROP SensorGeometrySectionCount -3") +
             QStringLiteral("argument 3 (-3) is not an unsigned integer.")},
        {"threshold not a number", QStringLiteral("CMD PROP SensorCoverageMergingThreshold much"),
         bad.arg("CMD PROP SensorCoverageMergingThreshold", "CMD PROP SensorCoverageMergingThreshold much") +
             QStringLiteral("argument 3 (much) is not a number.")},
        {"view of two values", QStringLiteral("CMD PROP ViewInfos 1 2"),
         bad.arg("CMD PROP ViewInfos", "CMD PROP ViewInfos 1 2") + QStringLiteral("7 args expected, got 5.")},
        {"view at the smallest subnormal scale", QStringLiteral("CMD PROP ViewInfos 4.9e-324 -1e9 -1.706 -435286.6"),
         bad.arg("CMD PROP ViewInfos", "CMD PROP ViewInfos 4.9e-324 -1e9 -1.706 -435286.6") +
             QStringLiteral("argument 3 (4.9e-324) is outside 1 to 353001000.")},
        {"view at a subnormal scale", QStringLiteral("CMD PROP ViewInfos 1e-320 -1e9 -1.706 -435286.6"),
         bad.arg("CMD PROP ViewInfos", "CMD PROP ViewInfos 1e-320 -1e9 -1.706 -435286.6") +
             QStringLiteral("argument 3 (1e-320) is outside 1 to 353001000.")},
        {"view at the scale 1e-200", QStringLiteral("CMD PROP ViewInfos 1e-200 1 0 0"),
         bad.arg("CMD PROP ViewInfos", "CMD PROP ViewInfos 1e-200 1 0 0") +
             QStringLiteral("argument 3 (1e-200) is outside 1 to 353001000.")},
        {"quaternion of three values", QStringLiteral("CMD PROP ProjectionCenter \"1 2 3\""),
         QStringLiteral("Error: expected quaternion values separated by a space (e.g. \"1 0 0 0\").")},
        {"quaternion of zeros", QStringLiteral("CMD PROP ProjectionCenter \"0 0 0 0\""),
         QStringLiteral("Error: bad quaternion values (got \"0 0 0 0\").")},
        {"grid colour", QStringLiteral("CMD PROP ViewGridColor nocolour"),
         QStringLiteral("Error: in ViewGridColor property, nocolour is not a valid color")},
        {"link font", QStringLiteral("CMD PROP StationSatelliteLinksTextFont \"Sans,x,y\""),
         QStringLiteral("Warning: in StationSatelliteLinksTextFont property, Sans,x,y is not a valid font, the "
                        "default font is used")},
        // The stand-in broker keeps a TIME line of two or more tokens for its own clock and sends
        // its own: what reaches the program unchanged is a line too short to be one.
        {"time without date", QStringLiteral("TIME"),
         bad.arg("TIME", "TIME") + QStringLiteral("3 args expected, got 1.")},
        {"data dated by a word", QStringLiteral("DATA soon \"Earth|Drifter\" 1"),
         QStringLiteral(
             "Warning: bad DATA message (DATA soon Earth|Drifter 1) : expected a real number for the date.")},
        {"data dated past any instant", QStringLiteral("DATA 1e300 \"Earth|Drifter\" 1"),
         QStringLiteral(
             "Warning: bad DATA message (DATA 1e300 Earth|Drifter 1) : expected a real number for the date.")},
        {"flash text without its text", QStringLiteral("CMD SERVICE FlashText"),
         bad.arg("CMD SERVICE FlashText", "CMD SERVICE FlashText") + QStringLiteral("4 args expected, got 3.")},
        {"event file without its satellite", QStringLiteral("CMD EVENT LoadFile \"events.txt\""),
         bad.arg("CMD EVENT LoadFile", "CMD EVENT LoadFile events.txt") + QStringLiteral("5 args expected, got 4.")},
        {"region of no coordinate", QStringLiteral("CMD SERVICE CreateROI \"Zone\" \"Earth\" \"x,y\""),
         QStringLiteral("Could not create ROI \"Zone\" (no valid coordinates where found)")},
        {"region on no body", QStringLiteral("CMD SERVICE CreateROI \"Zone\" \"Mars\" \"10,20 11,21 12,20\""),
         QStringLiteral("No body \"Mars\" for ROI \"Zone\"")},
        {"screenshot into a missing directory",
         QStringLiteral("CMD SERVICE TakeScreenshot \"%1/shot\"").arg(missingDirectory()),
         QStringLiteral("Error creating screenshot: %1/shot.png").arg(missingDirectory())},
    };
}

// Names that designate nothing, or an entity of another kind: nothing may change.
QStringList unknownNames()
{
    // These lines are well formed, so what is tried is the lookup of the name. Some use a name
    // that exists for another kind: Earth|Drifter is the satellite, not a station, and
    // Earth|Station has no track. No log text is expected of them; they are judged by the picture,
    // so an entry that rightly changes the map does not belong here.
    return {
        QStringLiteral("CMD STRUCT StationVisible \"Earth|Nowhere\" false"),
        QStringLiteral("CMD STRUCT StationVisible \"Earth|Drifter\" false"),
        QStringLiteral("CMD STRUCT AllStationVisible \"Mars\" false"),
        QStringLiteral("CMD STRUCT TrackVisible \"Earth|Ghost\" true"),
        QStringLiteral("CMD STRUCT TrackVisible \"Earth|Station\" true"),
        QStringLiteral("CMD STRUCT TrackWindow \"Earth|Ghost\" 1 1"),
        QStringLiteral("CMD STRUCT HierarchyVisible \"Mars\" false"),
        QStringLiteral("CMD STRUCT VisibilityCircleVisible \"Earth|Ghost\" true"),
        QStringLiteral("CMD STRUCT SubEntityPointVisible \"Earth|Ghost\" true"),
        QStringLiteral("CMD STRUCT LayerVisible \"No such layer\" false"),
        QStringLiteral("CMD STRUCT LayerOpacity \"No such layer\" 0"),
        QStringLiteral("CMD STRUCT ClusterVisible \"Earth|Ghost\" all"),
        QStringLiteral("CMD STRUCT ClusterSymbol \"Earth|Ghost\" circle"),
        QStringLiteral("CMD STRUCT PoiIconColor \"Earth|Ghost\" red"),
        QStringLiteral("CMD STRUCT RoiFillOpacity \"Earth|Ghost\" 50"),
        QStringLiteral("CMD STRUCT MaskSurfaceVisible \"Earth|Ghost\" true"),
        QStringLiteral("CMD STRUCT VisibleEvents \"Earth|Ghost\" AOS"),
        QStringLiteral("CMD STRUCT LinkVisible \"No link\" true"),
        QStringLiteral("CMD STRUCT AimTraceVisible \"Earth|Ghost|Camera\" true"),
        QStringLiteral("CMD PROP SelectObject \"Earth|Ghost\""),
        QStringLiteral("CMD PROP StarTrackList 999999999 12"),
        QStringLiteral("CMD EVENT UnloadFile \"nothing.txt\""),
        QStringLiteral("CMD EVENT ReloadFile \"nothing.txt\""),
    };
}

// A data file of the demo mission, by its clean absolute path (as the program names it).
QString demoFile(const char* name)
{
    // canonicalFilePath() resolves the ".." parts and links, and gives an empty string when the
    // file does not exist. The test of position files checks for that, and later looks for this
    // very path in the log.
    return QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/../../samples/demo/data/") + QLatin1String(name))
        .canonicalFilePath();
}

// The test mission written into \a dir, its satellite's position read from \a positionFile.
QString missionWithPosition(const QTemporaryDir& dir, const QString& positionFile)
{
    // Returns an empty path when the mission cannot be read or its copy cannot be written whole;
    // the caller has to check for it.
    QFile in(ProgramRun::missionPath());
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(in.readAll());
    // QString::replace() leaves the text as it is when it finds no match, so both replacements
    // depend on the exact spelling of these attributes in the test mission.
    text.replace(QStringLiteral("file=\"drifter.oem\""), QStringLiteral("file=\"%1\"").arg(positionFile));
    // The copy lies in a temporary directory, from which the relative path to the star catalogue
    // would no longer lead there; hence the absolute one.
    text.replace(QStringLiteral("file=\"../../../samples/demo/data/stars.txt\""),
                 QStringLiteral("file=\"%1\"").arg(demoFile("stars.txt")));
    const QString path = dir.filePath(QStringLiteral("mission.xml"));
    QFile out(path);
    // The byte count is compared as well, to catch a short write. The destructor of out closes the
    // file on return, so its content is on disk before the caller starts the program with it.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) != text.toUtf8().size())
        return QString();
    return path;
}

} // namespace

// initTestCase plays one long session and keeps its pictures, log and answers; the slots from
// refused() to stillAnswersAndEndsWithTheBroker() only judge these. The two data file tests start
// sessions of their own, since each needs another project or a command of its own.
class TestProgramHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refused_data();
    void refused();
    void unknownNamesChangeNothing();
    void screenshotNotWritten();
    void hugeTrackWindowIsCapped();
    void stillAnswersAndEndsWithTheBroker();
    void positionFileOfAnotherKind_data();
    void positionFileOfAnotherKind();
    void eventFileThatIsNotAFile_data();
    void eventFileThatIsNotAFile();

private:
    ProgramSession run_;
    // The pictures on either side of the refused lines and the unknown names; both have to be
    // taken with the same window and time to be comparable.
    QImage before_;
    QImage after_;
    // Whether the program still answered after the huge track was asked for.
    bool synchronised_ = false;
    QString errors_;
};

void TestProgramHostile::initTestCase()
{
    // Were the directory there already, the screenshot could succeed, and screenshotNotWritten()
    // would fail for a reason that has nothing to do with the program.
    QVERIFY(!QFileInfo::exists(missingDirectory()));
    run_.clientId = 1;
    QString why;
    QVERIFY2(run_.start(&why), qPrintable(why));
    // A known size to start from: a refused rectangle that took effect after all would give the
    // second picture another size or content.
    run_.send(QStringLiteral("CMD PROP WindowGeometry 0 0 900 600"));
    run_.showMission();
    run_.setTime(12.0);
    // The picture to compare with must be whole: the satellite at its time and the imagery read.
    const int frame = ProgramRun::viewFrameWidth();
    // The sea is tested at latitude -30, longitude -140, where blue must exceed red by more than
    // 30: with red at 20, blue has to be at least 51. Without imagery on this machine that test is
    // dropped, as the wait could not be met.
    before_ = run_.screenshotWhen(QStringLiteral("before"), [frame](const QImage& image) {
        const QPointF drifter = ProgramRun::fittedPixel(image.size(), sceneSize(Equirectangular),
                                                        onMap(Equirectangular, drifterAt(12.0)), frame);
        const QColor sea =
            image.pixelColor(ProgramRun::fittedPixel(image.size(), sceneSize(Equirectangular),
                                                     onMap(Equirectangular, QPointF(-30.0, -140.0)), frame)
                                 .toPoint());
        return ProgramRun::colourNear(image, drifter, drifterColour) &&
               (!ProgramRun::haveImagery() || sea.blue() > sea.red() + 30);
    });
    // Sent between the two pictures, like the unknown names after them, so a refused line that
    // changed the map would show in the comparison too, even with its warning logged.
    for (const Refusal& refusal : refusals())
        run_.send(refusal.line);
    for (const QString& line : unknownNames())
        run_.send(line);
    // Has to be taken before the menu and frame lines below, which change the window and would
    // make the two pictures differ for a good reason.
    after_ = run_.screenshot(QStringLiteral("after"));
    // The window and view lines after which a refused scale or rectangle would have come to
    // light: the frame changes and the map is fitted again.
    run_.send(QStringLiteral("CMD PROP WindowMenus true"));
    run_.send(QStringLiteral("CMD PROP Frameless false"));
    // Also needed by the wait for the track further down: fittedPixel() finds the satellite only
    // when the whole map is fitted into the view.
    run_.send(QStringLiteral("CMD PROP ViewInfos \"Default\""));
    // The picture itself is not compared; taking it makes the program draw the new layout before
    // the next commands come.
    run_.screenshot(QStringLiteral("refitted"));
    // Years either side at one second: the track must still be drawn in bounded time.
    run_.send(QStringLiteral("CMD PROP TrackSamplingResolution 1"));
    // 100000 hours on either side are 200000 hours, or 720000000 seconds: at a step of one second,
    // as many points if nothing limited them.
    run_.send(QStringLiteral("CMD STRUCT TrackWindow \"Earth|Drifter\" 100000 100000"));
    run_.send(QStringLiteral("CMD STRUCT TrackVisible \"Earth|Drifter\" true"));
    // Half an hour on, so the wait below has something new to look for: the satellite at its 12.5
    // h place shows that the program has drawn since the track was switched on.
    run_.setTime(12.5);
    run_.screenshotWhen(QStringLiteral("track"), [frame](const QImage& image) {
        return ProgramRun::colourNear(image,
                                      ProgramRun::fittedPixel(image.size(), sceneSize(Equirectangular),
                                                              onMap(Equirectangular, drifterAt(12.5)), frame),
                                      drifterColour);
    });
    // Kept rather than checked at once, so that stillAnswersAndEndsWithTheBroker() can report on
    // it.
    synchronised_ = run_.sync(&why);
    // The answer to this is looked for among the client's lines later. The sync after it keeps
    // finish() from ending the session right behind the request.
    run_.send(QStringLiteral("CMD SERVICE SaveState"));
    QVERIFY2(run_.sync(&why), qPrintable(why));
    QVERIFY2(run_.finish(&why), qPrintable(why));
    // Copied after finish(), because the line on the lost broker connection is logged only when
    // the session ends.
    errors_ = run_.errors();
}

void TestProgramHostile::refused_data()
{
    QTest::addColumn<QString>("warning");
    // One row for each refusal, so a missing warning is reported under its own tag and does not
    // hide the others.
    for (const Refusal& refusal : refusals())
        QTest::newRow(refusal.tag) << refusal.warning;
}

void TestProgramHostile::refused()
{
    QFETCH(QString, warning);
    // The warning may stand anywhere in the log, whatever comes before or after it; the order of
    // the refusals is not checked.
    QVERIFY2(errors_.contains(warning), qPrintable(errors_));
}

void TestProgramHostile::unknownNamesChangeNothing()
{
    QVERIFY(!before_.isNull());
    QVERIFY(!after_.isNull());
    QCOMPARE(after_.size(), before_.size());
    // A single differing pixel fails the test. The sizes are compared first, since counting pixel
    // by pixel makes sense only for pictures of one size.
    const qint64 differing = RenderCheck::countDifferences(after_, before_, 16);
    if (differing != 0)
        QFAIL(qPrintable(QStringLiteral("%1 pixels changed; diff: %2")
                             .arg(differing)
                             .arg(ProgramRun::keepPair(before_, after_, QStringLiteral("program-hostile")))));
}

void TestProgramHostile::screenshotNotWritten()
{
    // Together with the same check in initTestCase, this shows that the program did not create the
    // directory to carry out the request. The error message is checked as a row of refused().
    QVERIFY(!QFileInfo::exists(missingDirectory()));
}

void TestProgramHostile::hugeTrackWindowIsCapped()
{
    // Only the fixed part of the message is looked for, so the limit itself may change without
    // breaking this test.
    QVERIFY2(errors_.contains(QStringLiteral("points at most per track")), qPrintable(errors_));
}

void TestProgramHostile::stillAnswersAndEndsWithTheBroker()
{
    QVERIFY(synchronised_);
    const QStringList lines = run_.clientLines();
    QVERIFY2(lines.contains(QStringLiteral("CMD SERVICE SaveStateFinished")),
             qPrintable(lines.join(QLatin1Char('\n'))));
    // A start-up error ends the program with 1 as well, so the code alone does not tell the two
    // apart; the log line checked next does.
    QCOMPARE(run_.exitCode(), 1);
    QVERIFY2(errors_.contains(QStringLiteral("Closing application on Broker connection lost")), qPrintable(errors_));
}

void TestProgramHostile::positionFileOfAnotherKind_data()
{
    // The files are real ones from the demo, readable and well formed for their own purpose, so
    // the refusal has to come from their content and not from a failure to open them.
    QTest::addColumn<QString>("file");
    QTest::newRow("the project's event file") << demoFile("events.txt");
    QTest::newRow("its points of interest") << demoFile("cities.txt");
    QTest::newRow("its star catalogue") << demoFile("stars.txt");
}

void TestProgramHostile::positionFileOfAnotherKind()
{
    QFETCH(QString, file);
    QVERIFY(!file.isEmpty());
    // Declared before the session so that it is destroyed after it: the mission file stays in
    // place for as long as the program may need it.
    QTemporaryDir dir;
    ProgramSession run;
    run.project = missionWithPosition(dir, file);
    QVERIFY(!run.project.isEmpty());
    QString why;
    // Here a failed start is the expected result. finish() is still called afterwards, so that the
    // exit code and the log can be read.
    QVERIFY2(!run.start(&why), "the program started with a position file of another kind");
    QVERIFY2(run.finish(&why), qPrintable(why));
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(run.errors().contains(file + QStringLiteral(" is not an orbit file")), qPrintable(run.errors()));
}

void TestProgramHostile::eventFileThatIsNotAFile_data()
{
    // The row holds a kind and not a path, because the pipe and the directory are made afresh in
    // the test's own temporary directory.
    QTest::addColumn<QString>("kind"); // "pipe", "device", "directory"
    QTest::newRow("a named pipe nobody writes") << "pipe";
    QTest::newRow("the zero device") << "device";
    QTest::newRow("a directory") << "directory";
}

void TestProgramHostile::eventFileThatIsNotAFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // Stays as it is for the device row. Reading the zero device never comes to an end, so a
    // program that read it whole would not answer the sync below.
    QString path = QStringLiteral("/dev/zero");
    if (kind == QLatin1String("pipe")) {
        path = dir.filePath(QStringLiteral("events.pipe"));
        // Opening a pipe for reading normally blocks until somebody opens it for writing, which
        // nobody does here; a program that simply opened it would hang and fail the sync.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("directory")) {
        path = dir.path();
    }
    ProgramSession run;
    QString why;
    QVERIFY2(run.start(&why), qPrintable(why));
    run.send(QStringLiteral("CMD EVENT LoadFile \"%1\" \"Earth|Drifter\"").arg(path));
    // Waits for an answer before the log is read, and shows at the same time that the refused file
    // has not stopped the program.
    QVERIFY2(run.sync(&why), qPrintable(why));
    // A directory has a reason of its own, while the pipe and the device share the other one.
    const QString reason =
        kind == QLatin1String("directory") ? QStringLiteral("it is a directory") : QStringLiteral("not a regular file");
    QVERIFY2(run.errors().contains(QStringLiteral("Cannot read the data file \"%1\": %2").arg(path, reason)),
             qPrintable(run.errors()));
    QVERIFY2(run.finish(&why), qPrintable(why));
    // The refusal must not change how the run ends: the program still closes with 1 when the
    // broker goes.
    QCOMPARE(run.exitCode(), 1);
}

// Runs the slots in the order of their declaration, after initTestCase, so the shared session is
// over before the data file tests start theirs.
QTEST_MAIN(TestProgramHostile)
#include "tst_ProgramHostile.moc"
