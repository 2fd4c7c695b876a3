/*
 * Checks which segment of a CCSDS orbit file answers for an instant, and with what value, when
 * segments overlap, leave a gap or are usable only in part. The helpers write segments whose x is
 * an offset plus the time; initTestCase() puts three of them in one file and loads it into file_,
 * which servingSegment() and quarterInterval() then query. The order test loads that same file
 * from dir_ again and compares an object with a history of queries against newly loaded ones. The
 * remaining tests read files of their own.
 */
#include <CcsdsInterpolator.h>
#include <CommonFileCcsds.h>

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Which segment serves an instant. The lines are linear in time with a different offset per
// segment (x = offset + t, t in seconds from the epoch), so a linear interpolation gives the
// expected value exactly and the offset tells the segment that served it.
namespace {
// Zero of the time axis: the t of the test rows and the bounds given to segment() are seconds from
// this instant.
const MyTime epoch = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));

// Writes epoch + t as a file date. A trailing Z is cut off, since the time scale is stated by
// TIME_SYSTEM in the metadata.
QString tag(double t)
{
    const QString s = (epoch + MyDuration(0, t)).toString();
    return s.endsWith(QLatin1Char('Z')) ? s.left(s.size() - 1) : s;
}

// Builds one metadata block and its lines, 60 s apart, with y and z at zero. extraMetadata goes in
// right before META_STOP, so it must be empty or end with a newline. Example: segment(300, 900,
// 1000) writes 11 lines, from x = 1300.000 to x = 1900.000.
QString segment(double from, double to, double offset, const QString& extraMetadata)
{
    QString text = QStringLiteral("META_START\nOBJECT_NAME = S\nCENTER_NAME = EARTH\nREF_FRAME = EME2000\n"
                                  "TIME_SYSTEM = UTC\nSTART_TIME = %1\nSTOP_TIME = %2\nINTERPOLATION = LINEAR\n%3"
                                  "META_STOP\n")
                       .arg(tag(from), tag(to), extraMetadata);
    // Multiples of 60 are exact in a double, so t reaches the upper bound exactly and the line at
    // the stop time is written too.
    for (double t = from; t <= to; t += 60.0)
        text += QStringLiteral("%1 %2 0 0\n").arg(tag(t)).arg(offset + t, 0, 'f', 3);
    return text;
}
} // namespace

class TestCcsdsInterpolator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // file_ is still null if initTestCase() stopped before creating it; deleting null does
    // nothing.
    void cleanupTestCase() { delete file_; }
    void servingSegment_data();
    void servingSegment();
    void repeatedEpochIsOneLine();
    void quarterInterval_data();
    void quarterInterval();
    void keptOrbitFile_data();
    void keptOrbitFile();
    void answersWhateverTheOrder_data();
    void answersWhateverTheOrder();

private:
    // Must outlive the tests: overlap.oem, written once by initTestCase(), is read again by
    // answersWhateverTheOrder().
    QTemporaryDir dir_;
    CommonFileCcsds* file_ = nullptr;
};

void TestCcsdsInterpolator::initTestCase()
{
    QVERIFY(dir_.isValid());
    // A: 0..600. B, an updated prediction, overlaps it: 300..900. C after a gap: 1500..1800,
    // usable 1570..1745 only (the span starts and ends between lines).
    const QString text =
        QStringLiteral("CCSDS_OEM_VERS = 2.0\nCREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = TESTS\n") +
        segment(0, 600, 0, QString()) + segment(300, 900, 1000, QString()) +
        segment(1500, 1800, 2000,
                QStringLiteral("USEABLE_START_TIME = %1\nUSEABLE_STOP_TIME = %2\n").arg(tag(1570), tag(1745)));
    QFile f(dir_.filePath(QStringLiteral("overlap.oem")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    // Closing flushes the buffered text to disk, which has to happen before loadData() opens the
    // file by name.
    f.close();
    file_ = new CommonFileCcsds(nullptr);
    file_->setFileInfo(QFileInfo(f.fileName()));
    file_->loadData();
    QCOMPARE(file_->getNbSegments(), 3);
    QCOMPARE(file_->getStartDate(), epoch);
    // The end date is that of the data, 1800, not the usable stop of 1745.
    QCOMPARE(file_->getEndDate(), epoch + MyDuration(0, 1800.0));
}

void TestCcsdsInterpolator::servingSegment_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("x");
    QTest::newRow("before everything: the first line") << -100.0 << 0.0;
    QTest::newRow("first segment alone") << 150.0 << 150.0;
    QTest::newRow("just before the update starts") << 299.0 << 299.0;
    QTest::newRow("the update from its first epoch") << 300.0 << 1300.0;
    QTest::newRow("overlap: the later segment") << 315.0 << 1315.0;
    QTest::newRow("the update past the first's end") << 615.0 << 1615.0;
    // Between 900 and 1570 the nearer edge answers, with its own value. 1000 is 100 s past the
    // update's end and 570 s short of the usable start, so it gives 1000 + 900 = 1900; 1400 is 500
    // s and 170 s away, so it gives 2000 + 1570 = 3570.
    QTest::newRow("gap, nearer the update's end") << 1000.0 << 1900.0;
    QTest::newRow("gap, nearer the usable start") << 1400.0 << 3570.0;
    QTest::newRow("data before the usable start") << 1530.0 << 3570.0;
    QTest::newRow("inside the usable span") << 1575.0 << 3575.0;
    // Lines exist at 1740 and 1800, yet the instant is held at the usable stop: 2000 + 1745 =
    // 3745, a value interpolated between those two lines.
    QTest::newRow("data after the usable stop") << 1770.0 << 3745.0;
    QTest::newRow("after everything") << 5000.0 << 3745.0;
}

void TestCcsdsInterpolator::servingSegment()
{
    QFETCH(double, t);
    QFETCH(double, x);
    double out[3] = {};
    // interpolateFile() takes absolute seconds, so the day count is turned into seconds before the
    // offset t is added.
    const double seconds = static_cast<double>(epoch.getDaySec().day) * 86400.0 + epoch.getDaySec().sec + t;
    QVERIFY(CcsdsInterpolator::interpolateFile(*file_, seconds, 3, out));
    QVERIFY2(std::fabs(out[0] - x) < 1e-6, qPrintable(QString::number(out[0], 'f', 6)));
    // The linear neighbours tell the same.
    QVector3D a, b;
    double fraction = 0.0;
    // The neighbours are compared only within the data's dates, which leaves out the rows at -100
    // and 5000. The tolerance is wider because QVector3D holds floats, whose step near 3745 is
    // about 0.00024.
    if (t >= 0.0 && t <= 1800.0) {
        QVERIFY(file_->readSurroundingVectors3D(epoch + MyDuration(0, t), a, b, fraction));
        QVERIFY(std::fabs(a.x() + fraction * (b.x() - a.x()) - x) < 1e-3);
    }
}

// Two lines at one epoch would leave an interval of zero length. Four lines are written and three
// must remain, with the 00:02:00 line moved up to index 2.
void TestCcsdsInterpolator::repeatedEpochIsOneLine()
{
    const QString text = QStringLiteral("CCSDS_OEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = UTC\nMETA_STOP\n"
                                        "2024-01-01T00:00:00 1 2 3\n2024-01-01T00:01:00 4 5 6\n"
                                        "2024-01-01T00:01:00 4 5 6\n2024-01-01T00:02:00 7 8 9\n");
    QFile f(dir_.filePath(QStringLiteral("repeat.oem")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    CommonFileCcsds file(nullptr);
    file.setFileInfo(QFileInfo(f.fileName()));
    file.loadData();
    QCOMPARE(file.getNbLines(), 3u);
    QCOMPARE(file.getLineValues(2)[0], 7.0);
}

void TestCcsdsInterpolator::quarterInterval_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("x");
    // A quarter and three quarters of one interval: a reversed interpolation would swap them.
    QTest::newRow("a quarter") << 15.0 << 15.0;
    QTest::newRow("three quarters") << 45.0 << 45.0;
    // 375 lies in the update's interval 360..420, a quarter of the way: 1360 + 15 = 1375. Swapped
    // ends would give 1405.
    QTest::newRow("a quarter of the update") << 375.0 << 1375.0;
}

void TestCcsdsInterpolator::quarterInterval()
{
    QFETCH(double, t);
    QFETCH(double, x);
    double out[3] = {};
    const double seconds = static_cast<double>(epoch.getDaySec().day) * 86400.0 + epoch.getDaySec().sec + t;
    QVERIFY(CcsdsInterpolator::interpolateFile(*file_, seconds, 3, out));
    QVERIFY(std::fabs(out[0] - x) < 1e-6);
}

void TestCcsdsInterpolator::keptOrbitFile_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("x");
    QTest::newRow("before the usable start") << 15.0 << 30.0;
    QTest::newRow("a quarter into the first arc") << 75.0 << 75.0;
    QTest::newRow("the update, read in TAI") << 150.0 << 1150.0;
    QTest::newRow("after the update") << 400.0 << 1240.0;
}

// Runs the same kind of query on an orbit file kept with the test data, loaded anew for each row.
// Its first line carries nine values, while the interpolation is asked for the first three only.
void TestCcsdsInterpolator::keptOrbitFile()
{
    QFETCH(double, t);
    QFETCH(double, x);
    CommonFileCcsds file(nullptr);
    file.setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/overlap_usable.oem")));
    file.loadData();
    QCOMPARE(file.getNbLines(), 7u);
    QCOMPARE(file.getSegmentDataComment(0), QStringLiteral("first arc"));
    QCOMPARE(file.getLineValueCount(0), 9);
    double out[3] = {};
    const double seconds = static_cast<double>(epoch.getDaySec().day) * 86400.0 + epoch.getDaySec().sec + t;
    QVERIFY(CcsdsInterpolator::interpolateFile(file, seconds, 3, out));
    QVERIFY2(std::fabs(out[0] - x) < 1e-6, qPrintable(QString::number(out[0], 'f', 6)));
}

void TestCcsdsInterpolator::answersWhateverTheOrder_data()
{
    QTest::addColumn<QString>("order");
    // "forward" matches none of the branches in the test, so the instants stay as built: the
    // regular grid, then the edges.
    QTest::newRow("forward") << "forward";
    QTest::newRow("backward") << "backward";
    QTest::newRow("shuffled") << "shuffled";
    QTest::newRow("to and fro across the overlap") << "to and fro";
}

void TestCcsdsInterpolator::answersWhateverTheOrder()
{
    // A file remembers the segment and the line it found last: whatever was asked before, each
    // instant gets the answer a file asked nothing yet gives. The instants: every edge of the
    // spans and of the lines, either side of them, the overlap, the gap, the unusable data.
    QFETCH(QString, order);
    std::vector<double> times;
    // The step of 7.5 is exact in binary, so the grid hits the 60 s line times exactly as well as
    // points between them.
    for (double t = -90.0; t <= 1890.0; t += 7.5)
        times.push_back(t);
    for (double edge : {0.0, 60.0, 299.0, 300.0, 600.0, 601.0, 900.0, 1500.0, 1570.0, 1745.0, 1800.0})
        for (double d : {-1e-3, 0.0, 1e-3})
            times.push_back(edge + d);
    if (order == QLatin1String("backward")) {
        std::reverse(times.begin(), times.end());
    } else if (order == QLatin1String("shuffled")) {
        // The fixed seed gives the same shuffle on each run with the same standard library, so a
        // failure can be repeated.
        std::mt19937 random(45);
        std::shuffle(times.begin(), times.end(), random);
    } else if (order == QLatin1String("to and fro")) {
        std::vector<double> swing;
        // Even k start at 650 and go down, odd k start at 253 and go up: 650, 253, 644, 259 and so
        // on. Successive queries thus jump between the two sides of the overlap.
        for (int k = 0; k < 40; ++k)
            swing.push_back(k % 2 ? 250.0 + 3.0 * k : 650.0 - 3.0 * k);
        times.insert(times.begin(), swing.begin(), swing.end());
    }
    const QString path = dir_.filePath(QStringLiteral("overlap.oem"));
    // Kept through the whole loop so that it gathers a history, whereas fresh is loaded again for
    // each instant and has none.
    CommonFileCcsds asked(nullptr);
    asked.setFileInfo(QFileInfo(path));
    asked.loadData();
    const double epochSeconds = static_cast<double>(epoch.getDaySec().day) * 86400.0 + epoch.getDaySec().sec;
    for (double t : times) {
        CommonFileCcsds fresh(nullptr);
        fresh.setFileInfo(QFileInfo(path));
        fresh.loadData();
        const double seconds = epochSeconds + t;
        double clamped = 0.0;
        double freshClamped = 0.0;
        QCOMPARE(asked.findSegment(seconds, &clamped), fresh.findSegment(seconds, &freshClamped));
        QCOMPARE(clamped, freshClamped);
        unsigned lo = 0, hi = 0, freshLo = 0, freshHi = 0;
        // The two start at different values, so a locate() that left them unset would fail the
        // comparison below.
        double fraction = -1.0, freshFraction = -2.0;
        QVERIFY(asked.locate(seconds, &lo, &hi, &fraction));
        QVERIFY(fresh.locate(seconds, &freshLo, &freshHi, &freshFraction));
        QCOMPARE(lo, freshLo);
        QCOMPARE(hi, freshHi);
        QCOMPARE(fraction, freshFraction);
        double out[3] = {};
        double freshOut[3] = {};
        QVERIFY(CcsdsInterpolator::interpolateFile(asked, seconds, 3, out));
        QVERIFY(CcsdsInterpolator::interpolateFile(fresh, seconds, 3, freshOut));
        QCOMPARE(out[0], freshOut[0]);
    }
    // Unloaded and loaded again, nothing found before is trusted.
    asked.unloadData();
    asked.loadData();
    double clamped = 0.0;
    // 315 lies in both of the first two segments; index 1 is the later one, the update.
    QCOMPARE(asked.findSegment(epochSeconds + 315.0, &clamped), 1);
}

QTEST_GUILESS_MAIN(TestCcsdsInterpolator)
#include "tst_CcsdsInterpolator.moc"
