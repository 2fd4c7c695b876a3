/*
 * Runs CommonFileCcsds and its line readers, CommonDataCcsds and CommonGenericDataCcsds, on files
 * that lie on disk. A typical test writes a short text or names an example file, gives the path to
 * a CommonFileCcsds that has read nothing yet, then loads it outright or lets a read load it. It
 * compares what comes out: kind, segments, lines, instants, or the text of the MyException that a
 * bad file raises. Other tests follow one object through load, unload, change of mode and preload,
 * watching isLoaded, getNbLines and getGeneration. The tests share the temporary directory but no
 * file objects, so their order does not matter.
 */
#include <CommonDataCcsds.h>
#include <CommonFileCcsds.h>
#include <CommonGenericDataCcsds.h>
#include <MyException.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files written in the test name their own faults; the hand-made CCSDS examples live in
// tests/data/ccsds (generate_circular.py gives their closed forms).
class TestCommonFileCcsds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls initTestCase before the tests. A slot whose name ends in _data fills a table for
    // the slot named without that ending, which then runs once per row and fetches its columns
    // with QFETCH. The two names have to stay in step.
    void initTestCase();
    void loadsOemWithTwoSegments();
    void timeSystems_data();
    void timeSystems();
    void malformedFiles_data();
    void malformedFiles();
    void failedReloadKeepsNothing();
    void textForms_data();
    void textForms();
    void otherKinds_data();
    void otherKinds();
    void unloadAndReload();
    void datesWhileUnloaded();
    void changeModeWritesMemoryOnly();
    void generationTellsWhatIsHeld_data();
    void generationTellsWhatIsHeld();
    void generationOfAFileWhereADeletedOneWas();
    void surroundingVectors();
    void usableSpan_data();
    void usableSpan();
    void genericLine();
    void trackColours();
    void missingFile();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void lineTimesAsParsed_data();
    void lineTimesAsParsed();
    void preloadedAsLoadedOneByOne();
    void preloadLeavesFailuresToTheirOwnLoad();
    void preloadKeepsWhatIsLoaded();

private:
    QString write(const QString& name, const QString& text);
    // Removed with its contents when the test object goes. Rows of one table reuse the same file
    // name in it, so a later row overwrites the file of the row before.
    QTemporaryDir dir_;
};

// ORBISCAN_TEST_DATA has to expand to a string literal, because it is joined to "/ccsds/" at
// compile time.
static QString data(const QString& name)
{
    return QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/") + name;
}

// Replaces a file of the same name and returns its full path. The QFile closes as the function
// returns, so the text has reached the file before the caller can load it.
QString TestCommonFileCcsds::write(const QString& name, const QString& text)
{
    QFile f(dir_.filePath(name));
    // QVERIFY cannot stand here: on failure it does a plain return, which does not compile in a
    // function that returns a QString. qFatal ends the whole run instead.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        qFatal("cannot write test file");
    f.write(text.toUtf8());
    return f.fileName();
}

// Names the file without reading it, so a test can watch the first load. The caller owns the
// result. This overload sits beside the POSIX open of fcntl.h, and the argument types tell the two
// apart.
static CommonFileCcsds* open(const QString& path)
{
    auto* file = new CommonFileCcsds(nullptr);
    file->setFileInfo(QFileInfo(path));
    return file;
}

void TestCommonFileCcsds::initTestCase()
{
    // When initTestCase fails, QTest skips the tests, so none of them writes into a directory that
    // could not be made.
    QVERIFY(dir_.isValid());
}

void TestCommonFileCcsds::loadsOemWithTwoSegments()
{
    // The checks below return from the function on failure, so the scoped pointer is what deletes
    // the file object on that path. The other tests hold theirs the same way.
    QScopedPointer<CommonFileCcsds> file(open(data(QStringLiteral("two_segments_hermite.oem"))));
    file->loadData(CommonFileCcsds::READ_MODE, false);
    QCOMPARE(file->getKind(), CommonFileCcsds::OEM);
    QCOMPARE(file->getNbSegments(), 2);
    QCOMPARE(file->getNbLines(), 26u); // 13 + 13, the covariance block skipped
    QCOMPARE(file->getMetadataKeyValue(QStringLiteral("CENTER_NAME")), QStringLiteral("EARTH"));
    QCOMPARE(file->getSegmentMetadata(1, QStringLiteral("TIME_SYSTEM")), QStringLiteral("TAI"));
    QCOMPARE(file->getHeaderKeyValue(QStringLiteral("ORIGINATOR")), QStringLiteral("ORBISCAN TESTS"));
    // Starts as true so that the check below proves the call wrote false for an absent key, rather
    // than leaving the variable alone.
    bool found = true;
    QCOMPARE(file->getMetadataKeyValue(QStringLiteral("NO_SUCH_KEY"), &found), QString());
    QVERIFY(!found);
    // The TAI segment starts 37 s after 01:00 TAI, that is 01:00 UTC: where the first ended.
    QCOMPARE(file->getLineTime(13), MyTime::fromCcsdsString(QStringLiteral("2024-01-01T01:00:00")));
    QCOMPARE(file->getEndDate(), MyTime::fromCcsdsString(QStringLiteral("2024-01-01T02:00:00")));
    CommonDataCcsds line;
    // readData returns the instant of the line it reads. The time tag is not one of the columns:
    // index 0 is the first value after it, and six values make up position and velocity.
    QCOMPARE(line.readData(file.data(), 0), MyTime::fromCcsdsString(QStringLiteral("2024-01-01")));
    QCOMPARE(line.getDimension(), 6);
    QCOMPARE(line.toDouble(0), 7000.0);
    QCOMPARE(line.toDouble(5), 3.773026645);
}

void TestCommonFileCcsds::timeSystems_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("utc");
    // 2024: TAI - UTC = 37 s, TT - TAI = 32.184 s, TAI - GPS = 19 s.
    QTest::newRow("UTC as written") << "UTC"
                                    << "2024-03-01T12:00:00"
                                    << "2024-03-01T12:00:00";
    // The offsets add up from the values above: TT is 37 + 32.184 = 69.184 s ahead of UTC, and GPS
    // is 37 - 19 = 18 s ahead. Each row writes a tag that much later than the UTC time it expects.
    QTest::newRow("TAI 37 s ahead") << "TAI"
                                    << "2024-03-01T12:00:37"
                                    << "2024-03-01T12:00:00";
    QTest::newRow("TT 69.184 s ahead") << "TT"
                                       << "2024-03-01T12:01:09.184"
                                       << "2024-03-01T12:00:00";
    QTest::newRow("GPS 18 s ahead") << "GPS"
                                    << "2024-03-01T12:00:18"
                                    << "2024-03-01T12:00:00";
    // Before 1999 the offset is 31 s, from then on 32 s. This row and the next fail if one fixed
    // offset is used for all dates.
    QTest::newRow("TAI before the 1999 leap second") << "TAI"
                                                     << "1998-12-31T12:00:31"
                                                     << "1998-12-31T12:00:00";
    QTest::newRow("TAI after the 1999 leap second") << "TAI"
                                                    << "1999-01-01T12:00:32"
                                                    << "1999-01-01T12:00:00";
    // 2017-01-01: TAI - UTC steps from 36 to 37 s at the start of the day.
    QTest::newRow("TAI just after the 2017 leap second") << "TAI"
                                                         << "2017-01-01T00:00:37.5"
                                                         << "2017-01-01T00:00:00.5";
    // The offset has to be chosen by the UTC instant, not by the date in the tag. The tag reads 1
    // January, yet 00:00:35 less 36 s is 23:59:59 on 31 December, when 36 s still held. Choosing
    // 37 s by the tag's date would give 23:59:58.
    QTest::newRow("TAI tag of the next day, UTC still before the step") << "TAI"
                                                                        << "2017-01-01T00:00:35"
                                                                        << "2016-12-31T23:59:59";
    // TT goes through TAI: 69.684 - 32.184 = 37.5 s TAI, less the new 37 s gives 0.5 s after
    // midnight UTC.
    QTest::newRow("TT just after the 2017 leap second") << "TT"
                                                        << "2017-01-01T00:01:09.684"
                                                        << "2017-01-01T00:00:00.5";
    QTest::newRow("GPS just after the 2017 leap second") << "GPS"
                                                         << "2017-01-01T00:00:18.5"
                                                         << "2017-01-01T00:00:00.5";
    // The GPS tag is still in 2016, but adding 19 s gives 00:00:18.5 TAI on 1 January. The step
    // has not come yet in UTC, so 36 s are taken off, which leaves 23:59:42.5.
    QTest::newRow("GPS just before the 2017 leap second") << "GPS"
                                                          << "2016-12-31T23:59:59.5"
                                                          << "2016-12-31T23:59:42.5";
    QTest::newRow("UTC, microseconds at the end of a leap day") << "UTC"
                                                                << "2024-02-29T23:59:59.999999"
                                                                << "2024-02-29T23:59:59.999999";
    QTest::newRow("UTC with a trailing Z") << "UTC"
                                           << "2024-03-01T12:00:00.25Z"
                                           << "2024-03-01T12:00:00.25";
    // Day 061 of a leap year is 1 March, as January and February have 31 + 29 = 60 days. The row
    // also checks that the name of the time system is read without regard to case.
    QTest::newRow("lower-case name, day of year") << "tt"
                                                  << "2024-061T12:01:09.184"
                                                  << "2024-03-01T12:00:00";
}

void TestCommonFileCcsds::timeSystems()
{
    QFETCH(QString, system);
    QFETCH(QString, tag);
    QFETCH(QString, utc);
    // Both places are filled by one arg call, so a percent sign in the first text could not be
    // taken for a place of the second.
    const QString path = write(QStringLiteral("ts.oem"),
                               QStringLiteral("CCSDS_OEM_VERS = 2.0\nMETA_START\nOBJECT_NAME = X\nTIME_SYSTEM = %1\n"
                                              "META_STOP\n%2 1 2 3\n")
                                   .arg(system, tag));
    QScopedPointer<CommonFileCcsds> file(open(path));
    file->loadData();
    const MyTime expected = MyTime::fromCcsdsString(utc);
    // Offsets such as 32.184 s have no exact binary form, so the instants are compared within a
    // microsecond. That is still far below the one second by which a wrong leap second would show.
    QVERIFY2(std::fabs((file->getLineTime(0) - expected).toSeconds()) < 1e-6,
             qPrintable(file->getLineTime(0).toString()));
}

void TestCommonFileCcsds::malformedFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fault");
    const QString oem = QStringLiteral("CCSDS_OEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = UTC\nMETA_STOP\n");
    const QString aem = QStringLiteral("CCSDS_AEM_VERS = 1.0\nMETA_START\nTIME_SYSTEM = UTC\n"
                                       "ATTITUDE_TYPE = QUATERNION\nQUATERNION_TYPE = FIRST\nMETA_STOP\n"
                                       "DATA_START\n");
    QTest::newRow("bad time tag") << oem + "2024-01-01T00:00:00 1 2 3\n2024-13-01T00:00:00 1 2 3\n"
                                  << 6 << "bad time tag \"2024-13-01T00:00:00\"";
    QTest::newRow("February 29th of a common year") << oem + "2023-02-29T00:00:00 1 2 3\n"
                                                    << 5 << "bad time tag \"2023-02-29T00:00:00\"";
    QTest::newRow("hour 24") << oem + "2024-01-01T24:00:00 1 2 3\n" << 5 << "bad time tag";
    // Columns in messages count from 1 and include the time tag, so the second value is column 3.
    // Code that reads values counts from 0 without the tag.
    QTest::newRow("number with two signs") << oem + "2024-01-01T00:00:00 1 +-2 3\n"
                                           << 5 << "not a number in column 3: \"+-2\"";
    QTest::newRow("hexadecimal number") << oem + "2024-01-01T00:00:00 1 0x10 3\n" << 5 << "not a number";
    QTest::newRow("wrong column count") << oem + "2024-01-01T00:00:00 1 2 3 4\n" << 5 << "wrong column count";
    // The first data line of a segment fixes the number of values for the rest. Three or six are
    // both fine by themselves, but not mixed within a segment.
    QTest::newRow("velocities on some lines only")
        << oem + "2024-01-01T00:00:00 1 2 3 4 5 6\n2024-01-01T00:01:00 1 2 3\n"
        << 6 << "expected 6, as the segment's first line";
    QTest::newRow("not a number") << oem + "2024-01-01T00:00:00 1 2x 3\n" << 5 << "not a number in column 3: \"2x\"";
    QTest::newRow("infinity is not a number") << oem + "2024-01-01T00:00:00 1 inf 3\n" << 5 << "not a number";
    QTest::newRow("lines out of time order") << oem + "2024-01-01T00:01:00 1 2 3\n2024-01-01T00:00:00 1 2 3\n"
                                             << 6 << "out of time order";
    // An epoch may come twice only if the values are the same. Here 3.5 against 3 makes the second
    // line contradict the first.
    QTest::newRow("repeated time with other values") << oem + "2024-01-01T00:01:00 1 2 3\n2024-01-01T00:01:00 1 2 3.5\n"
                                                     << 6 << "epoch 2024-01-01T00:01:00 repeated with other values";
    QTest::newRow("out of order after a repeated time")
        << oem + "2024-01-01T00:01:00 1 2 3\n2024-01-01T00:01:00 1 2 3\n2024-01-01T00:00:59 1 2 3\n"
        << 7 << "out of time order";
    QTest::newRow("usable span upside down") << "CCSDS_OEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = UTC\n"
                                                "USEABLE_START_TIME = 2024-01-02\nUSEABLE_STOP_TIME = 2024-01-01\n"
                                                "META_STOP\n"
                                             << 6 << "USEABLE_STOP_TIME is before USEABLE_START_TIME";
    QTest::newRow("unknown time system") << "CCSDS_OEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = TCB\nMETA_STOP\n"
                                         << 4 << "unknown time system \"TCB\"";
    QTest::newRow("no time system in an orbit file") << "CCSDS_OEM_VERS = 2.0\nMETA_START\nOBJECT_NAME = X\nMETA_STOP\n"
                                                     << 4 << "no TIME_SYSTEM";
    const QString aemEnd = QStringLiteral("DATA_STOP\n");
    QTest::newRow("zero-norm quaternion")
        << aem + "2024-01-01T00:00:00 0 0 0 0\n" + aemEnd << 8 << "quaternion of zero norm";
    // A type that is recognised but not handled has to be refused by name, before any data line is
    // reached.
    for (const char* type : {"SPIN", "SPIN/NUTATION", "SPIN/NUTATION_MOM", "EULER"})
        QTest::newRow(qPrintable(QStringLiteral("attitude type %1").arg(QLatin1String(type))))
            << QStringLiteral("CCSDS_AEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = UTC\nATTITUDE_TYPE = %1\nMETA_STOP\n")
                   .arg(QLatin1String(type))
            << 5 << QStringLiteral("attitude type %1 is not supported").arg(QLatin1String(type));
    QTest::newRow("attitude file cut short before DATA_STOP") << aem + "2024-01-01T00:00:00 1 0 0 0\n"
                                                              << 9 << "the file ends before DATA_STOP";
    QTest::newRow("attitude file cut after its metadata")
        << aem.left(aem.size() - 11) << 7 << "the file ends before the segment's DATA_START";
    QTest::newRow("attitude lines before DATA_START") << aem.left(aem.size() - 11) + "2024-01-01T00:00:00 1 0 0 0\n"
                                                      << 7 << "expected DATA_START";
    QTest::newRow("next segment before DATA_STOP")
        << aem + "2024-01-01T00:00:00 1 0 0 0\n" + aem.mid(21) << 9 << "before the DATA_STOP";
    QTest::newRow("attitude lines after DATA_STOP") << aem + aemEnd + "2024-01-01T00:00:00 1 0 0 0\n"
                                                    << 9 << "after DATA_STOP";
    QTest::newRow("unknown metadata keyword in an attitude file")
        << "CCSDS_AEM_VERS = 1.0\nMETA_START\nTIME_SYSTEM = UTC\nQUATERNON_TYPE = FIRST\n"
        << 4 << "unknown keyword QUATERNON_TYPE in the metadata";
    QTest::newRow("Euler angles without a sequence")
        << "CCSDS_AEM_VERS = 1.0\nMETA_START\nTIME_SYSTEM = UTC\nATTITUDE_TYPE = EULER_ANGLE\nMETA_STOP\n"
        << 5 << "bad or missing EULER_ROT_SEQ";
    // Two turns in a row about one axis are a single turn, so 331 describes no sequence of three
    // rotations.
    QTest::newRow("Euler sequence with an axis twice in a row")
        << "CCSDS_AEM_VERS = 1.0\nMETA_START\nTIME_SYSTEM = UTC\nATTITUDE_TYPE = EULER_ANGLE\n"
           "EULER_ROT_SEQ = 331\nMETA_STOP\n"
        << 6 << "bad or missing EULER_ROT_SEQ \"331\"";
    // The expected count follows from the attitude type: EULER_ANGLE takes three values, so the
    // four of a quaternion are refused even on the first data line.
    QTest::newRow("Euler line with a quaternion's columns")
        << "CCSDS_AEM_VERS = 1.0\nMETA_START\nTIME_SYSTEM = UTC\nATTITUDE_TYPE = EULER_ANGLE\n"
           "EULER_ROT_SEQ = 321\nMETA_STOP\nDATA_START\n2024-01-01T00:00:00 0 0 0 1\nDATA_STOP\n"
        << 8 << "wrong column count: 4 values after the time tag, expected 3";
    // These are names of real time scales, but they have to be refused like a made-up one rather
    // than read as UTC, which would shift the instants without a word.
    for (const char* ts : {"TDB", "TCG", "UT1", "MET"})
        QTest::newRow(qPrintable(QStringLiteral("time system %1").arg(QLatin1String(ts))))
            << QStringLiteral("CCSDS_OEM_VERS = 3.0\nMETA_START\nTIME_SYSTEM = %1\nMETA_STOP\n").arg(QLatin1String(ts))
            << 4 << QStringLiteral("unknown time system \"%1\"").arg(QLatin1String(ts));
    QTest::newRow("unknown kind") << "CCSDS_XYZ_VERS = 1.0\n" << 1 << "not a data file of a known kind";
    QTest::newRow("empty file") << "\n\n" << 3 << "the file is empty";
    QTest::newRow("unclosed metadata") << "CCSDS_OEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = UTC\n"
                                       << 4 << "no META_STOP";
    QTest::newRow("data before metadata in an orbit file") << "CCSDS_OEM_VERS = 2.0\n2024-01-01T00:00:00 1 2 3\n"
                                                           << 2 << "expected META_START";
    QTest::newRow("unclosed quote") << "WUX_POI_VERS = 1.0\n10 20 \"Paris\n" << 2 << "Unclosed quote";
    QTest::newRow("colour component out of range") << "WUX_COLOR_VERS = 1.0\n2024-01-01T00:00:00 255 256 0\n"
                                                   << 2 << "out of 0 to 255";
    QTest::newRow("bad interpolation") << "CCSDS_OEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = UTC\n"
                                          "INTERPOLATION = SPLINE\nMETA_STOP\n"
                                       << 5 << "unknown INTERPOLATION";
    QTest::newRow("keyword among the data") << oem + "2024-01-01T00:00:00 1 2 3\nOBJECT_NAME = Y\n"
                                            << 6 << "unexpected keyword OBJECT_NAME";
}

// Checks the three parts of a message, path, line and fault, and then that the failed load left
// nothing behind.
void TestCommonFileCcsds::malformedFiles()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, fault);
    const QString path = write(QStringLiteral("bad.txt"), text);
    QScopedPointer<CommonFileCcsds> file(open(path));
    try {
        file->loadData();
        QFAIL("no exception");
    } catch (const MyException& e) {
        QVERIFY2(e.getText().contains(path), qPrintable(e.getText()));
        QVERIFY2(e.getText().contains(QStringLiteral(", line %1: ").arg(line)), qPrintable(e.getText()));
        QVERIFY2(e.getText().contains(fault), qPrintable(e.getText()));
    }
    // Lines read before the fault must not stay. In several rows a valid data line comes first,
    // and the count still has to be 0.
    QVERIFY(!file->isLoaded());
    QCOMPARE(file->getNbLines(), 0u);
}

void TestCommonFileCcsds::failedReloadKeepsNothing()
{
    const QString path = write(QStringLiteral("reload.oem"),
                               QStringLiteral("CCSDS_OEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = UTC\nMETA_STOP\n"
                                              "2024-01-01T00:00:00 1 2 3\n"));
    QScopedPointer<CommonFileCcsds> file(open(path));
    file->loadData();
    QCOMPARE(file->getNbLines(), 1u);
    // The first data line stays valid and the new last line is broken, so a reader that kept what
    // it had parsed would show one line instead of none.
    write(QStringLiteral("reload.oem"), QStringLiteral("CCSDS_OEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = UTC\n"
                                                       "META_STOP\n2024-01-01T00:00:00 1 2 3\nbroken\n"));
    // Without this the next loadData would find the file loaded and not look at the disk, so the
    // broken text would go unnoticed.
    file->unloadData();
    QVERIFY_EXCEPTION_THROWN(file->loadData(), MyException);
    QVERIFY(!file->isLoaded());
    QCOMPARE(file->getNbLines(), 0u);
}

void TestCommonFileCcsds::textForms_data()
{
    // Bytes rather than a QString, as the byte-order mark and the line ends are what some rows are
    // about and have to reach the disk unchanged.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("dataComment");
    const QByteArray meta = "META_START\nOBJECT_NAME = S\nCENTER_NAME = EARTH\nREF_FRAME = EME2000\n"
                            "TIME_SYSTEM = UTC\nMETA_STOP\n";
    const QByteArray lines = "2024-01-01T00:00:00 7000 0 0 0 7.5 0\n2024-01-01T00:01:00 6999.5 450 0 -0.05 7.5 0\n";
    QTest::newRow("plain 2.0") << QByteArray("CCSDS_OEM_VERS = 2.0\n") + meta + lines << 2 << 1 << 1 << 450.0
                               << "2024-01-01T00:01:00" << QString();
    // The mark must not become part of the first keyword, or the kind would not be recognised.
    // Each line end gets its carriage return from the replace, which runs before the mark is put
    // in front.
    QTest::newRow("byte-order mark and CRLF")
        << QByteArray("\xEF\xBB\xBF" +
                      QByteArray(QByteArray("CCSDS_OEM_VERS = 2.0\n") + meta + lines).replace("\n", "\r\n"))
        << 2 << 1 << 0 << 6999.5 << "2024-01-01T00:01:00" << QString();
    QTest::newRow("tabs, blank lines, indentation")
        << QByteArray("\n\tCCSDS_OEM_VERS\t=\t1.0\n\n") + meta +
               "\n  2024-01-01T00:00:00\t7000\t0 0\n\n\t2024-01-01T00:01:00  6999.5\t\t450   0  \n\n"
        << 2 << 1 << 1 << 450.0 << "2024-01-01T00:01:00" << QString();
    // The bracketed unit after the degree has to be dropped for the value to read as 5. This is
    // also the row for which the test checks the interpolation and MESSAGE_ID.
    QTest::newRow("lower-case values, units in brackets, 3.0")
        << QByteArray("CCSDS_OEM_VERS = 3.0\nMESSAGE_ID = M1\nMETA_START\nOBJECT_NAME = s\nTIME_SYSTEM = utc\n"
                      "INTERPOLATION = hermite\nINTERPOLATION_DEGREE = 5 [n/a]\nMETA_STOP\n") +
               lines
        << 2 << 0 << 4 << 7.5 << "2024-01-01T00:00:00" << QString();
    // Nine values per line: position, velocity, acceleration. Column 7 is the second acceleration,
    // 1.5E-6. The row mixes both date forms, as day 001 is 1 January.
    QTest::newRow("accelerations, signs and exponents")
        << QByteArray("CCSDS_OEM_VERS = 2.0\n") + meta +
               "2024-01-01T00:00:00Z +7.0E+03 0.0 -1e-3 0 7.5 0 -8.1e-3 0 +0.0\n"
               "2024-001T00:01:00 6.9995e3 450. 0 0 7.5 0 -8.1e-3 1.5E-6 0\n"
        << 2 << 1 << 7 << 1.5e-6 << "2024-01-01T00:01:00" << QString();
    // The numbers between COVARIANCE_START and COVARIANCE_STOP must not count as data lines, so
    // the file still has two. The comments before and after the data are joined by a line break,
    // without the word COMMENT.
    QTest::newRow("covariance block and data comments")
        << QByteArray("CCSDS_OEM_VERS = 2.0\n") + meta + "COMMENT first arc\n" + lines +
               "COMMENT after the arc\nCOVARIANCE_START\nEPOCH = 2024-01-01T00:00:00\nCOV_REF_FRAME = RTN\n"
               "1.0e-3\n1.0e-6 1.0e-3\nCOVARIANCE_STOP\n"
        << 2 << 0 << 0 << 7000.0 << "2024-01-01T00:00:00"
        << "first arc\nafter the arc";
}

void TestCommonFileCcsds::textForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(double, value);
    QFETCH(QString, time);
    QFETCH(QString, dataComment);
    QFile f(dir_.filePath(QStringLiteral("form.oem")));
    // Opened without the Text flag, unlike in write(), so that no line end is translated on the
    // way out.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QScopedPointer<CommonFileCcsds> file(open(f.fileName()));
    file->loadData();
    QCOMPARE(file->getKind(), CommonFileCcsds::OEM);
    QCOMPARE(int(file->getNbLines()), lines);
    QCOMPARE(file->getLineValues(static_cast<unsigned>(line))[column], value);
    QCOMPARE(file->getLineTime(static_cast<unsigned>(line)), MyTime::fromCcsdsString(time));
    QCOMPARE(file->getSegmentDataComment(0), dataComment);
    // The value is kept as the file spells it, "utc" in one row, hence the toUpper before the
    // comparison.
    QCOMPARE(file->getMetadataKeyValue(QStringLiteral("TIME_SYSTEM")).toUpper(), QStringLiteral("UTC"));
    if (bytes.contains("INTERPOLATION_DEGREE")) {
        // Both start with values other than the expected ones, so the checks below fail if the
        // call does not fill them.
        CommonFileCcsds::Interpolation_t method = CommonFileCcsds::eDefaultInterpolation;
        int degree = 0;
        file->getSegmentInterpolation(0, &method, &degree);
        QCOMPARE(method, CommonFileCcsds::eHermite);
        QCOMPARE(degree, 5);
        QCOMPARE(file->getHeaderKeyValue(QStringLiteral("MESSAGE_ID")), QStringLiteral("M1"));
    }
}

void TestCommonFileCcsds::otherKinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("string");
    // The value of column 0 on the first line, while the column named above is compared as text.
    // NaN stands for a first column that is not a number, as the word AOS in the event row.
    QTest::addColumn<double>("number");
    // The bar and the spaces inside the quotes belong to the name: they must neither split the
    // column nor end it.
    QTest::newRow("points of interest, quoted name with a bar")
        << "WUX_POI_VERS = 1.0\nMETA_START\nCOMMENT Cities\nMETA_STOP\n48.8566 2.3522 \"Paris | France\"\n"
           "-33.87 151.21\n"
        << int(CommonFileCcsds::POI) << 2 << 2 << "Paris | France" << 48.8566;
    QTest::newRow("mask, without metadata") << "WUX_MASK_VERS = 1.0\n10 20\n180 180\n-10 25\n"
                                            << int(CommonFileCcsds::MASK) << 3 << 1 << "20" << 10.0;
    QTest::newRow("region") << "WUX_ROI_VERS = 1.0\nMETA_START\nMETA_STOP\n1.5 2.5\n"
                            << int(CommonFileCcsds::ROI) << 1 << 0 << "1.5" << 1.5;
    // The empty quoted name has to keep its place. If it were dropped, "first pass" would move
    // from column 2 to column 1.
    QTest::newRow("event with an empty name")
        << "WUX_EVENT_VERS = 1.0\nMETA_START\nOBJECT_NAME = SAT\nMETA_STOP\n2024-01-01T00:00:00 AOS \"\" \"first pass\"\n"
        << int(CommonFileCcsds::EVENT) << 1 << 2 << "first pass" << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("stars") << "WUX_STAR_VERS = 1.0\n32349 101.2872 -16.7161 -1.44\n"
                           << int(CommonFileCcsds::STAR) << 1 << 3 << "-1.44" << 32349.0;
}

void TestCommonFileCcsds::otherKinds()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(int, lines);
    QFETCH(int, column);
    QFETCH(QString, string);
    QFETCH(double, number);
    QScopedPointer<CommonFileCcsds> file(open(write(QStringLiteral("kind.txt"), text)));
    file->loadData(CommonFileCcsds::READ_MODE, false);
    QCOMPARE(int(file->getKind()), kind);
    QCOMPARE(int(file->getNbLines()), lines);
    CommonDataCcsds line;
    line.readData(file.data(), 0);
    QCOMPARE(line.toString(column), string);
    // NaN is not equal to itself, so it is recognised by isnan and not by a comparison of values.
    if (std::isnan(number))
        QVERIFY(std::isnan(line.toDouble(0)));
    else
        QCOMPARE(line.toDouble(0), number);
}

void TestCommonFileCcsds::unloadAndReload()
{
    QScopedPointer<CommonFileCcsds> file(open(data(QStringLiteral("circular_lagrange.oem"))));
    file->loadData();
    QCOMPARE(file->getNbLines(), 121u);
    file->unloadData();
    file->unloadData(); // again: harmless
    QVERIFY(!file->isLoaded());
    // Asking for the number of lines does not load the file: it tells what is held now. The
    // readData below does load it.
    QCOMPARE(file->getNbLines(), 0u);
    CommonDataCcsds line;
    line.readData(file.data(), 120); // reads load the file again
    QVERIFY(file->isLoaded());
    QCOMPARE(line.getTime(), MyTime::fromCcsdsString(QStringLiteral("2024-01-01T02:00:00")));
    // With 121 lines the last index is 120, so 121 is the first one outside. It throws and does
    // not return an empty line.
    QVERIFY_EXCEPTION_THROWN(line.readData(file.data(), 121), MyException);
}

void TestCommonFileCcsds::datesWhileUnloaded()
{
    QScopedPointer<CommonFileCcsds> file(open(data(QStringLiteral("circular_lagrange.oem"))));
    // Never loaded: the dates load the file and leave it unloaded.
    QCOMPARE(file->getStartDate(), MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00")));
    QVERIFY(!file->isLoaded());
    file->loadData();
    file->unloadData();
    QCOMPARE(file->getEndDate(), MyTime::fromCcsdsString(QStringLiteral("2024-01-01T02:00:00")));
    QVERIFY(!file->isLoaded());
}

void TestCommonFileCcsds::changeModeWritesMemoryOnly()
{
    const QString text = QStringLiteral("WUX_POI_VERS = 1.0\n10 20 A\n30 40 B\n");
    const QString path = write(QStringLiteral("geo.txt"), text);
    QScopedPointer<CommonFileCcsds> file(open(path));
    file->loadData();
    // Numbers only: the line "30 40 B" is read through a type that cannot hold the B. Writing it
    // back must still leave that column as it was, which is checked below with toString(2).
    CommonGenericDataCcsds<double> line;
    line.readData(file.data(), 1);
    line[0] = 1000.0;
    // A refusal is reported by the return value, not by an exception, so callers have to look at
    // it.
    QVERIFY(!line.writeData(file.data(), 1)); // read mode refuses
    file->changeOpenMode(CommonFileCcsds::CHANGE_MODE);
    QVERIFY(line.writeData(file.data(), 1));
    file->changeOpenMode(CommonFileCcsds::READ_MODE);
    // Without the exception for changed data, the read that follows would load the disk again and
    // give 30 instead of 1000.
    file->unloadData(); // changed data stay in memory
    CommonDataCcsds again;
    again.readData(file.data(), 1);
    QCOMPARE(again.toDouble(0), 1000.0);
    QCOMPARE(again.toString(2), QStringLiteral("B"));
    QFile disk(path);
    QVERIFY(disk.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(disk.readAll()), text);
    // A value that is no known mode throws and is not taken over.
    QVERIFY_EXCEPTION_THROWN(file->changeOpenMode(0x12345678u), MyException);
    // The change mode loads an unloaded file, so that every line can be rewritten.
    QScopedPointer<CommonFileCcsds> other(open(path));
    other->changeOpenMode(CommonFileCcsds::CHANGE_MODE);
    // getNbLines does not load by itself, so the 2 can only come from the change of mode.
    QCOMPARE(other->getNbLines(), 2u);
}

void TestCommonFileCcsds::generationTellsWhatIsHeld_data()
{
    // Selects the action in the switch of the test, and the second column tells whether that
    // action must give a new generation.
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("reading lines and instants") << 0 << false;
    QTest::newRow("loading what is loaded") << 1 << false;
    QTest::newRow("switching the open mode") << 2 << false;
    QTest::newRow("loading again from the disk") << 3 << true;
    QTest::newRow("unloading") << 4 << true;
    QTest::newRow("loading after unloading") << 5 << true;
    QTest::newRow("naming another file") << 6 << true;
    QTest::newRow("changing a line in memory") << 7 << true;
}

// What a reader kept of a file (where it found an instant, what it read) holds while the
// generation does: every change of the data gives a new one, reads give none.
void TestCommonFileCcsds::generationTellsWhatIsHeld()
{
    QFETCH(int, step);
    QFETCH(bool, renewed);
    QScopedPointer<CommonFileCcsds> file(open(data(QStringLiteral("circular_lagrange.oem"))));
    file->loadData();
    // Done before the generation is noted. Unloading gives a new one itself, so otherwise the step
    // could pass without the load having changed anything.
    if (step == 5)
        file->unloadData();
    const quint64 before = file->getGeneration();
    QVector3D first, second;
    double fraction = 0.0;
    CommonDataCcsds line;
    switch (step) {
    // Three ways of reading, by instant, by line number and by date, on a file already loaded. Had
    // it been unloaded, these reads would load it.
    case 0:
        QVERIFY(file->readSurroundingVectors3D(MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:30:10")), first,
                                               second, fraction));
        line.readData(file.data(), 3);
        file->getEndDate();
        break;
    case 1:
        file->loadData();
        break;
    case 2:
        file->changeOpenMode(CommonFileCcsds::CHANGE_MODE);
        file->changeOpenMode(CommonFileCcsds::READ_MODE);
        break;
    // The second argument set to true reads the disk again although the file is loaded. With
    // false, as elsewhere in these tests, a plain load is asked for.
    case 3:
        file->loadData(CommonFileCcsds::READ_MODE, true);
        break;
    case 4:
        file->unloadData();
        break;
    case 5:
        file->loadData();
        break;
    case 6:
        file->setFileInfo(QFileInfo(data(QStringLiteral("two_segments_hermite.oem"))));
        break;
    // The change of mode does not count here, as step 2 shows that it leaves the generation alone.
    // A new one therefore comes from writeData.
    case 7: {
        file->changeOpenMode(CommonFileCcsds::CHANGE_MODE);
        CommonGenericDataCcsds<double> values;
        values.readData(file.data(), 2);
        values[0] = 1.0;
        QVERIFY(values.writeData(file.data(), 2));
        break;
    }
    }
    QCOMPARE(file->getGeneration() != before, renewed);
}

// Deleted, a file's place may go to the next one made: its generation is its own.
void TestCommonFileCcsds::generationOfAFileWhereADeletedOneWas()
{
    // Placement new in one buffer makes the addresses equal for certain, where the heap might give
    // another place. The buffer has to be aligned for the class, and each object needs its
    // destructor called by hand.
    alignas(CommonFileCcsds) unsigned char place[sizeof(CommonFileCcsds)];
    auto* deleted = new (place) CommonFileCcsds(nullptr);
    deleted->setFileInfo(QFileInfo(data(QStringLiteral("circular_lagrange.oem"))));
    deleted->loadData();
    const quint64 old = deleted->getGeneration();
    deleted->~CommonFileCcsds();
    auto* made = new (place) CommonFileCcsds(nullptr);
    made->setFileInfo(QFileInfo(data(QStringLiteral("circular_lagrange.oem"))));
    // Noted before the load, as the generation has to differ as soon as the new object is named
    // and not just once it holds data.
    const quint64 named = made->getGeneration();
    made->loadData();
    QVERIFY(named != old);
    QVERIFY(made->getGeneration() != old);
    made->~CommonFileCcsds();
}

void TestCommonFileCcsds::surroundingVectors()
{
    QScopedPointer<CommonFileCcsds> file(open(data(QStringLiteral("circular_lagrange.oem"))));
    QVector3D a, b;
    double f = -1.0;
    // The lines are 60 s apart, 7200 s in 120 steps, so 15 s lies a quarter of the way from the
    // first line to the second: 15 / 60 = 0.25.
    const MyTime t = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:15"));
    QVERIFY(file->readSurroundingVectors3D(t, a, b, f));
    QCOMPARE(a, QVector3D(7000.0f, 0.0f, 0.0f));
    QCOMPARE(f, 0.25);
    QVERIFY(b.y() > 0.0f);
    // An instant after the last line, at 02:00, has no line on one side. The call says so by
    // returning false and neither throws nor extrapolates.
    QVERIFY(!file->readSurroundingVectors3D(MyTime::fromCcsdsString(QStringLiteral("2024-01-02")), a, b, f));
}

namespace {

// An orbit segment of one line per hour from \a from to \a to (hours of 1 January 2024), with
// the usable times given (empty: none).
QString oemSegment(int from, int to, const QString& usableStart = QString(), const QString& usableStop = QString())
{
    QString text = QStringLiteral("META_START\nOBJECT_NAME = SAT\nOBJECT_ID = 1\nCENTER_NAME = EARTH\n"
                                  "REF_FRAME = EME2000\nTIME_SYSTEM = UTC\n");
    // Width 2 with zero fill turns hour 1 into "01", as the time tag needs two digits.
    text += QStringLiteral("START_TIME = 2024-01-01T%1:00:00\n").arg(from, 2, 10, QLatin1Char('0'));
    if (!usableStart.isEmpty())
        text += QStringLiteral("USEABLE_START_TIME = %1\n").arg(usableStart);
    if (!usableStop.isEmpty())
        text += QStringLiteral("USEABLE_STOP_TIME = %1\n").arg(usableStop);
    text += QStringLiteral("STOP_TIME = 2024-01-01T%1:00:00\nMETA_STOP\n").arg(to, 2, 10, QLatin1Char('0'));
    for (int hour = from; hour <= to; ++hour)
        text += QStringLiteral("2024-01-01T%1:00:00 7000 %2 0\n").arg(hour, 2, 10, QLatin1Char('0')).arg(hour * 10);
    return text;
}

// Day number times 86400 plus the seconds of the day, the scale on which getUsableSpan and
// getLineSeconds give their results.
double secondsOf(const char* text)
{
    const MyTime t = MyTime::fromCcsdsString(QString::fromLatin1(text));
    return double(t.getDaySec().day) * 86400.0 + t.getDaySec().sec;
}

} // namespace

void TestCommonFileCcsds::usableSpan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("spanned");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    const QString header = QStringLiteral("CCSDS_OEM_VERS = 2.0\nCREATION_DATE = 2024-01-01\nORIGINATOR = TESTS\n");
    QTest::newRow("one segment: its first and last lines")
        << header + oemSegment(1, 5) << true << secondsOf("2024-01-01T01:00:00") << secondsOf("2024-01-01T05:00:00");
    // The usable times lie inside the lines, 01:30 to 04:15 against 01:00 to 05:00, and take the
    // place of the first and last lines as limits.
    QTest::newRow("one segment narrowed by its usable times")
        << header + oemSegment(1, 5, QStringLiteral("2024-01-01T01:30:00"), QStringLiteral("2024-01-01T04:15:00"))
        << true << secondsOf("2024-01-01T01:30:00") << secondsOf("2024-01-01T04:15:00");
    QTest::newRow("two segments with a gap: the gap lies within")
        << header + oemSegment(1, 3) + oemSegment(6, 9) << true << secondsOf("2024-01-01T01:00:00")
        << secondsOf("2024-01-01T09:00:00");
    // The span runs from the earliest start to the latest stop, whatever the order of the
    // segments: 04:00 to 08:00 and then 02:00 to 05:00 give 02:00 to 08:00. Taking the first start
    // and the last stop would give 04:00 to 05:00.
    QTest::newRow("a later segment starting earlier")
        << header + oemSegment(4, 8) + oemSegment(2, 5) << true << secondsOf("2024-01-01T02:00:00")
        << secondsOf("2024-01-01T08:00:00");
    // The two zeros are not compared: without a span the test stops after checking that the output
    // was left alone.
    QTest::newRow("points of interest have no span")
        << QStringLiteral("WUX_POI_VERS = 1.0\nMETA_START\nMETA_STOP\n48.8566 2.3522 \"Paris\"\n") << false << 0.0
        << 0.0;
}

void TestCommonFileCcsds::usableSpan()
{
    QFETCH(QString, text);
    QFETCH(bool, spanned);
    QFETCH(double, start);
    QFETCH(double, stop);
    QScopedPointer<CommonFileCcsds> file(open(write(QStringLiteral("span.txt"), text)));
    double from = -1.0;
    double to = -1.0;
    QCOMPARE(file->getUsableSpan(&from, &to), spanned);
    // Asked for while unloaded, the file loads itself.
    QVERIFY(file->isLoaded());
    if (!spanned) {
        // The caller's variable keeps its value when there is no span, so the result must not be
        // used without looking at the return value.
        QCOMPARE(from, -1.0);
        return;
    }
    QCOMPARE(from, start);
    QCOMPARE(to, stop);
}

void TestCommonFileCcsds::genericLine()
{
    CommonGenericDataCcsds<double> empty;
    QVERIFY(empty.isZero()); // dimension 0
    QCOMPARE(empty.toDouble(-1), 0.0);
    // The const reference selects the const operator[], which has its own message for a line that
    // holds nothing.
    const CommonGenericDataCcsds<double>& constEmpty = empty;
    try {
        (void)constEmpty[0];
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QStringLiteral("Invalid data in operator[]"));
    }
    QScopedPointer<CommonFileCcsds> file(
        open(write(QStringLiteral("g.txt"), QStringLiteral("WUX_STAR_VERS = 1\n0 0 0 0\n1 -2.9 0 0\n"))));
    CommonGenericDataCcsds<double> line;
    line.readData(file.data(), 0);
    QVERIFY(line.isZero());
    line.readData(file.data(), 1);
    QVERIFY(!line.isZero());
    // The number is cut, not rounded: -2.9 gives -2, where rounding would give -3.
    QCOMPARE(line.toInt(1), -2); // truncation towards zero
    // Conversions outside the line give 0, while operator[] below throws for the same indices. The
    // line has four values, so 4 is the first index past the end and -1 the one before the start.
    QCOMPARE(line.toDouble(4), 0.0);
    QCOMPARE(line.toDouble(-1), 0.0);
    for (int index : {-1, 4}) {
        try {
            line[index] = 1.0;
            QFAIL("no exception");
        } catch (const MyException& e) {
            QCOMPARE(e.getText(), QStringLiteral("Access error (out of bounds)"));
        }
    }
    // The cast reads through the const operator[], which must still give the value after the
    // refused writes above.
    QCOMPARE(static_cast<const CommonGenericDataCcsds<double>&>(line)[1], -2.9);
}

void TestCommonFileCcsds::trackColours()
{
    QScopedPointer<CommonFileCcsds> file(
        open(write(QStringLiteral("colours.txt"), QStringLiteral("WUX_COLOR_VERS = 1.0\n"
                                                                 "2024-01-01T00:00:00 255 128 0\n"
                                                                 "2024-01-01T00:00:00 0 0 255 64\n"))));
    file->loadData();
    CommonDataCcsds line;
    QCOMPARE(line.readData(file.data(), 0), MyTime::fromCcsdsString(QStringLiteral("2024-01-01")));
    // A line with three components gets full opacity, 255. A fourth component is the opacity, used
    // when the argument is true and replaced by 255 when it is false.
    QCOMPARE(line.toColor(true), QColor(255, 128, 0, 255));
    line.readData(file.data(), 1); // same time: allowed in colour files
    QCOMPARE(line.toColor(true), QColor(0, 0, 255, 64));
    QCOMPARE(line.toColor(false), QColor(0, 0, 255, 255));
    CommonDataCcsds empty;
    // A line that was never read gives an invalid colour and not black, so a caller can tell the
    // two apart.
    QVERIFY(!empty.toColor(true).isValid());
}

void TestCommonFileCcsds::missingFile()
{
    // No test writes this name, so the file is sure to be absent, and its name has to appear in
    // the message.
    QScopedPointer<CommonFileCcsds> file(open(dir_.filePath(QStringLiteral("absent.oem"))));
    try {
        file->loadData();
        QFAIL("no exception");
    } catch (const MyException& e) {
        QVERIFY(e.getText().contains(QStringLiteral("absent.oem")));
    }
}

void TestCommonFileCcsds::lineTimesAsParsed_data()
{
    QTest::addColumn<QString>("tag");

    QTest::newRow("whole seconds") << "2026-06-21T12:00:00";
    QTest::newRow("nine decimals") << "2026-06-21T23:59:59.123456789";
    // The early and late years check that the day number and the seconds hold up far from the
    // present, including days before any usual epoch.
    QTest::newRow("before 1950") << "1903-12-17T10:35:00.5";
    QTest::newRow("the last four-digit year") << "9999-12-31T23:59:59.999999";
    QTest::newRow("the first four-digit year") << "0001-01-01T00:00:00.25";
}

void TestCommonFileCcsds::lineTimesAsParsed()
{
    // A line keeps its instant exactly as the time tag gives it, and its seconds as computed.
    QFETCH(QString, tag);
    const MyTime expected = MyTime::fromCcsdsString(tag);
    QVERIFY(expected.isValid());
    const QString path = write(QStringLiteral("tags.oem"), QStringLiteral("CCSDS_OEM_VERS = 2.0\nMETA_START\n"
                                                                          "TIME_SYSTEM = UTC\nMETA_STOP\n"
                                                                          "%1 1 2 3\n")
                                                               .arg(tag));
    QScopedPointer<CommonFileCcsds> file(open(path));
    file->loadData();
    QCOMPARE(file->getLineTime(0), expected);
    // Compared apart from the day: near 1e9 a double has steps of about 1e-7, so a sum of days and
    // seconds could not show that nine decimals were kept.
    QCOMPARE(file->getLineTime(0).getDaySec().sec, expected.getDaySec().sec);
    QCOMPARE(file->getLineSeconds(0), double(expected.getDaySec().day) * 86400.0 + expected.getDaySec().sec);
    QCOMPARE(file->getStartDate(), expected);
}

// What a loaded file serves, to compare two loads of one file.
static QString served(CommonFileCcsds* file)
{
    QString text = QStringLiteral("kind %1, %2 segments, %3 lines, %4 to %5, mode %6:")
                       .arg(file->getKind())
                       .arg(file->getNbSegments())
                       .arg(file->getNbLines())
                       .arg(file->getStartDate().toString(), file->getEndDate().toString())
                       .arg(file->getOpenMode(), 0, 16);
    CommonDataCcsds line;
    for (unsigned i = 0; i < file->getNbLines(); ++i) {
        text += QLatin1Char(' ') + line.readData(file, i).toString();
        // Seventeen significant digits tell any two doubles apart, so equal text means equal
        // values and not just values that round alike.
        for (int c = 0; c < line.getDimension(); ++c)
            text += QLatin1Char(' ') + QString::number(line.toDouble(c), 'g', 17);
    }
    return text;
}

void TestCommonFileCcsds::preloadedAsLoadedOneByOne()
{
    // Many files, so that the pool's threads share them.
    QStringList names{QStringLiteral("two_segments_hermite.oem"), QStringLiteral("circular_lagrange.oem"),
                      QStringLiteral("gap_two_segments.aem"), QStringLiteral("spin_z.aem"),
                      QStringLiteral("overlap_usable.oem")};
    std::vector<std::unique_ptr<CommonFileCcsds>> preloaded;
    // Borrowed pointers: the vector above owns the objects and outlives the preload.
    QList<CommonFileCcsds*> files;
    // 40 copies of 5 names make 200 files. Since the names run in the inner loop, file i has the
    // name at i % 5, which the comparison below relies on.
    for (int copy = 0; copy < 40; ++copy)
        for (const QString& name : names) {
            preloaded.emplace_back(open(data(name)));
            files.append(preloaded.back().get());
        }
    files.append(files.first()); // listed twice: read once
    // The calling thread waits here, since the files are expected to be loaded as soon as the call
    // returns.
    CommonFileCcsds::preloadData(files);
    for (size_t i = 0; i < preloaded.size(); ++i) {
        QVERIFY(preloaded[i]->isLoaded());
        // A fresh object that loads the same file alone is the reference, so the result must not
        // depend on how the threads shared the work.
        QScopedPointer<CommonFileCcsds> alone(open(data(names.at(int(i % size_t(names.size()))))));
        alone->loadData(CommonFileCcsds::READ_MODE, false);
        QCOMPARE(served(preloaded[i].get()), served(alone.data()));
    }
}

void TestCommonFileCcsds::preloadLeavesFailuresToTheirOwnLoad()
{
    const QString broken = write(QStringLiteral("broken.oem"), QStringLiteral("CCSDS_OEM_VERS = 2.0\nMETA_START\n"
                                                                              "TIME_SYSTEM = UTC\nMETA_STOP\n"
                                                                              "2024-01-01T00:00:00 1 2\n"));
    QScopedPointer<CommonFileCcsds> bad(open(broken));
    QScopedPointer<CommonFileCcsds> missing(open(dir_.filePath(QStringLiteral("absent.oem"))));
    QScopedPointer<CommonFileCcsds> unnamed(new CommonFileCcsds(nullptr));
    QScopedPointer<CommonFileCcsds> good(open(data(QStringLiteral("circular_lagrange.oem"))));
    // The message of a plain load, taken from a separate object so that the one given to
    // preloadData has not been tried before.
    QString expected;
    {
        QScopedPointer<CommonFileCcsds> alone(open(broken));
        try {
            alone->loadData();
        } catch (const MyException& e) {
            expected = e.getText();
        }
        // Guards the comparison below: if the file loaded without a fault, there would be no
        // message to compare with.
        QVERIFY(!expected.isEmpty());
    }
    // Failures, a null entry and a file without a name stand before the good one. None of them may
    // throw out of the call or keep the last from being read.
    CommonFileCcsds::preloadData({bad.data(), missing.data(), nullptr, unnamed.data(), good.data()});
    QVERIFY(good->isLoaded());
    QVERIFY(!bad->isLoaded());
    QVERIFY(!missing->isLoaded());
    QVERIFY(!unnamed->isLoaded());
    try {
        // The failure is not lost but comes back from the file's own load, with the same text as
        // if there had been no preload.
        bad->loadData();
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), expected);
    }
    QVERIFY_EXCEPTION_THROWN(missing->loadData(), MyException);
}

void TestCommonFileCcsds::preloadKeepsWhatIsLoaded()
{
    // Lines changed in memory are not read again from the disk.
    const QString path = write(QStringLiteral("kept.txt"), QStringLiteral("WUX_POI_VERS = 1.0\n10 20 A\n"));
    QScopedPointer<CommonFileCcsds> file(open(path));
    // Loads the file as well, so the line can be changed and the preload then meets a file that is
    // already loaded.
    file->changeOpenMode(CommonFileCcsds::CHANGE_MODE);
    CommonGenericDataCcsds<double> line;
    line.readData(file.data(), 0);
    line[0] = 55.0;
    QVERIFY(line.writeData(file.data(), 0));
    CommonFileCcsds::preloadData({file.data()});
    QCOMPARE(file->getOpenMode(), CommonFileCcsds::CHANGE_MODE);
    CommonDataCcsds again;
    again.readData(file.data(), 0);
    // The disk still says 10. A preload that read it again would lose the change and give that
    // number.
    QCOMPARE(again.toDouble(0), 55.0);
}

void TestCommonFileCcsds::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    const QString pipe = dir_.filePath(QStringLiteral("pipe.oem"));
    // mkfifo fails when the name is taken, so a pipe that is already there is accepted. Opening
    // such a pipe for reading waits until someone opens it for writing, which is why the kind of
    // file has to be checked first.
    QVERIFY(QFileInfo::exists(pipe) || ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QTest::newRow("a named pipe with no writer") << pipe << "not a regular file";
    // This device gives zeros without end, so a reader that went on to the end of the file would
    // not come back.
    QTest::newRow("the zero device") << "/dev/zero"
                                     << "not a regular file";
    QTest::newRow("a directory") << dir_.path() << "it is a directory";
}

void TestCommonFileCcsds::onlyRegularFilesAreRead()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);

    // On a thread of its own, so that a load that waits for a writer cannot hold the test.
    QScopedPointer<CommonFileCcsds> file(open(path));
    QString fault;
    // The lambda uses file and fault by reference, so the thread has to end before they go. The
    // exception is caught inside, as one that left the thread's function would end the program,
    // and the text is handed over for the test thread to check.
    std::unique_ptr<QThread> load(QThread::create([&] {
        try {
            file->loadData();
        } catch (const MyException& e) {
            fault = e.getText();
        }
    }));
    load->start();
    // Ten seconds is far more than a refusal takes, so running out of time means that the load is
    // held up.
    const bool returned = load->wait(QDeadlineTimer(10000));
    if (!returned) {
        // A writer that comes and goes at once lets a reader stuck on the pipe go on.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        if (writer >= 0)
            ::close(writer);
        // Waits without a limit, because fault may be read and the thread object deleted only
        // after the thread has ended.
        load->wait();
    }
    QVERIFY2(returned, "the load waited for the file");
    // The whole message is compared: the file is refused before any text is read, so no line
    // number appears in it.
    QCOMPARE(fault, QStringLiteral("Cannot read the data file \"%1\": %2").arg(path, reason));
    QVERIFY(!file->isLoaded());
}

// Runs the tests with a QCoreApplication, so no display is needed. QColor and QVector3D are plain
// values that work without one. The moc file is included below because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestCommonFileCcsds)
#include "tst_CommonFileCcsds.moc"
