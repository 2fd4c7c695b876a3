/*
 * Checks the rotation a quaternion value gives when it is fed by a CCSDS attitude file. A test
 * builds the text of such a file with header(), metadata() and quaternionLine(), valueAt() writes
 * it to a temporary directory, loads it and asks for the value at a time, and sameRotation()
 * compares the answer with a double-precision quaternion from axisAngle() and times(). The last
 * test does the same with a file kept in the test data. Times are seconds counted from one shared
 * epoch, both in the written time tags and in the questions put to the value.
 */
#include <CommonFileCcsds.h>
#include <CommonQuaternion.h>

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Attitude files read through a quaternion value. Expected rotations are built here by hand
// (axis and angle), independently of the reader's conversions.
namespace {
// Zero of the time scale of the tests: tag() and valueAt() both add their seconds to it, so a line
// written with tag(60) is met exactly by a question at t = 60.
const MyTime epoch = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));

// Time tag of a line, t seconds after the epoch. A trailing Z is cut off when toString() gives
// one, so the tags have the same form either way.
QString tag(double t)
{
    const QString s = (epoch + MyDuration(0, t)).toString();
    return s.endsWith(QLatin1Char('Z')) ? s.left(s.size() - 1) : s;
}

// Scalar first, in double.
struct Q
{
    double w, x, y, z;
};

// Unit quaternion of a turn about an axis of any length but zero, since the axis is divided by its
// norm. Axis (1, 2, 2) has norm 3 and becomes (1/3, 2/3, 2/3); 90 degrees about z gives w = z =
// cos 45 = 0.7071.
Q axisAngle(double ax, double ay, double az, double degrees)
{
    const double n = std::sqrt(ax * ax + ay * ay + az * az);
    // Half the angle in radians: degrees * pi / 180, divided by 2. For 90 degrees this is pi / 4.
    const double h = degrees * M_PI / 360.0;
    return {std::cos(h), std::sin(h) * ax / n, std::sin(h) * ay / n, std::sin(h) * az / n};
}

// Hamilton product a b. With turns about the moved axes the earlier turn stands on the left, and
// swapping the factors gives another rotation. For c = sqrt(0.5), (c, 0, 0, c) times (c, c, 0, 0),
// that is z by 90 then the new x by 90, gives (0.5, 0.5, 0.5, 0.5).
Q times(const Q& a, const Q& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// Same rotation (q and -q are one).
bool sameRotation(const QQuaternion& q, const Q& e, double tolerance = 1e-6)
{
    // For unit quaternions the dot product is the cosine of half the angle between the two
    // rotations, and its sign tells q from -q, hence the inner fabs. A tolerance of 1e-6 on that
    // cosine lets through about 0.0028 rad, or 0.16 degrees. As the distance from 1 is taken on
    // both sides, a quaternion of twice the unit length also fails.
    const double dot = q.scalar() * e.w + q.x() * e.x + q.y() * e.y + q.z() * e.z;
    return std::fabs(std::fabs(dot) - 1.0) < tolerance;
}

// Failure text, scalar first for both quaternions, unlike the scalar-last order of
// quaternionLine().
QString describe(const QQuaternion& q, const Q& e)
{
    return QStringLiteral("got %1 %2 %3 %4, expected %5 %6 %7 %8")
        .arg(q.scalar())
        .arg(q.x())
        .arg(q.y())
        .arg(q.z())
        .arg(e.w)
        .arg(e.x)
        .arg(e.y)
        .arg(e.z);
}

// One data line with the scalar last, so the metadata must say QUATERNION_TYPE = LAST or leave the
// keyword out. Fifteen fixed decimals keep the rounding of the text far below the tolerance of
// sameRotation() and avoid exponents.
QString quaternionLine(double t, const Q& q)
{
    return QStringLiteral("%1 %2 %3 %4 %5\n")
        .arg(tag(t))
        .arg(q.x, 0, 'f', 15)
        .arg(q.y, 0, 'f', 15)
        .arg(q.z, 0, 'f', 15)
        .arg(q.w, 0, 'f', 15);
}

QString header(const char* version = "1.0")
{
    return QStringLiteral("CCSDS_AEM_VERS = %1\nCREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = TESTS\n")
        .arg(QLatin1String(version));
}

// Metadata block with the same frames and the same span of 3600 s for each segment. The text in
// more goes in right before META_STOP, so it must end with a newline. The three arguments are
// replaced in one pass, so a percent sign in more would not be taken for a place marker.
QString metadata(const QString& more)
{
    return QStringLiteral("META_START\nOBJECT_NAME = S\nOBJECT_ID = 2024-000A\nREF_FRAME_A = EME2000\n"
                          "REF_FRAME_B = SC_BODY_1\nTIME_SYSTEM = UTC\nSTART_TIME = %1\nSTOP_TIME = %2\n%3"
                          "META_STOP\n")
        .arg(tag(0), tag(3600), more);
}
} // namespace

class TestCommonQuaternion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails QtTest runs none of the test functions, so valueAt() can rely on the
    // directory.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void gapHoldsTheNearerEnd_data();
    void gapHoldsTheNearerEnd();
    void b2aMatchesItsA2bConjugate();
    void attitudeForms_data();
    void attitudeForms();
    void allTwelveSequences_data();
    void allTwelveSequences();
    void keptAttitudeFile_data();
    void keptAttitudeFile();

private:
    QQuaternion valueAt(const QString& name, const QString& text, double t);
    QTemporaryDir dir_;
};

// Writes the text, loads it through a fresh value and file, and returns the rotation t seconds
// after the epoch. Opening for writing truncates, so a name can be used again with other text, as
// the data-driven tests do row after row.
QQuaternion TestCommonQuaternion::valueAt(const QString& name, const QString& text, double t)
{
    QFile f(dir_.filePath(name));
    // qFatal() because the QtTest check macros leave with a plain return, which a function
    // returning a value cannot use.
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write test file");
    f.write(text.toUtf8());
    // Closed before the load, so that the buffered text is on disk when the reader opens the file.
    f.close();
    CommonQuaternion q(nullptr);
    q.setDataKind(CommonValue::FILE);
    auto* file = new CommonFileCcsds(nullptr);
    file->setFileInfo(QFileInfo(f.fileName()));
    q.setFile(file);
    file->loadData(); // a fault shows here rather than as an identity
    return q.getValueAt(epoch + MyDuration(0, t));
}

void TestCommonQuaternion::gapHoldsTheNearerEnd_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("angle"); // about z, degrees
    // Both segments spin about z at 1 deg/s (lines at 0, 60 and 600, 660); the gap is not.
    QTest::newRow("a quarter into the first segment") << 15.0 << 15.0;
    // Inside a segment the expected angle equals t, as the spin is 1 deg/s: 645 lies 45 s after
    // 600 and 15 s before 660.
    QTest::newRow("three quarters into the second") << 645.0 << 645.0;
    // 200 is 140 s after the line at 60 and 400 s before the line at 600, so the attitude of 60 is
    // held.
    QTest::newRow("gap, nearer the first's end") << 200.0 << 60.0;
    // 500 is 440 s after the line at 60 but 100 s before the line at 600, so the later segment's
    // first attitude is held.
    QTest::newRow("gap, nearer the second's start") << 500.0 << 600.0;
    // Outside the data the nearest line is held too: the one at 0 here and the one at 660 in the
    // next row.
    QTest::newRow("before all") << -50.0 << 0.0;
    QTest::newRow("after all") << 900.0 << 660.0;
}

// Writes two segments, each with its own metadata and data block, and asks for one time. The file
// is written afresh for each row.
void TestCommonQuaternion::gapHoldsTheNearerEnd()
{
    QFETCH(double, t);
    QFETCH(double, angle);
    const QString meta = metadata(QStringLiteral("ATTITUDE_DIR = A2B\nATTITUDE_TYPE = QUATERNION\n"
                                                 "QUATERNION_TYPE = LAST\n"));
    QString text = header() + meta + QStringLiteral("DATA_START\n");
    for (double s : {0.0, 60.0})
        text += quaternionLine(s, axisAngle(0, 0, 1, s));
    // Ends the first segment and opens the second with the same metadata. Without the second block
    // the four lines would be one segment and there would be no gap to test.
    text += QStringLiteral("DATA_STOP\n") + meta + QStringLiteral("DATA_START\n");
    for (double s : {600.0, 660.0})
        text += quaternionLine(s, axisAngle(0, 0, 1, s));
    text += QStringLiteral("DATA_STOP\n");
    const QQuaternion q = valueAt(QStringLiteral("gap.aem"), text, t);
    // Angles past 360 need no reduction: 600 degrees gives the negative of the quaternion of 240
    // degrees, which sameRotation() takes as equal.
    const Q expected = axisAngle(0, 0, 1, angle);
    QVERIFY2(sameRotation(q, expected), qPrintable(describe(q, expected)));
}

void TestCommonQuaternion::b2aMatchesItsA2bConjugate()
{
    // The same attitudes written both ways: B2A lines hold the conjugates.
    QString a2b = header() + metadata(QStringLiteral("ATTITUDE_DIR = A2B\nATTITUDE_TYPE = QUATERNION\n")) +
                  QStringLiteral("DATA_START\n");
    QString b2a = header() + metadata(QStringLiteral("ATTITUDE_DIR = B2A\nATTITUDE_TYPE = QUATERNION\n")) +
                  QStringLiteral("DATA_START\n");
    // Lines at 0, 60, 120 and 180 s hold 0, 40, 80 and 120 degrees about the same axis, so the
    // angle grows evenly by 2/3 degree per second.
    for (int k = 0; k < 4; ++k) {
        const Q q = axisAngle(1, 2, 2, 40.0 * k);
        a2b += quaternionLine(60.0 * k, q);
        // The conjugate has the vector part negated and the scalar kept, which for a unit
        // quaternion is the inverse rotation.
        b2a += quaternionLine(60.0 * k, Q{q.w, -q.x, -q.y, -q.z});
    }
    a2b += QStringLiteral("DATA_STOP\n");
    b2a += QStringLiteral("DATA_STOP\n");
    // The times fall in the first, second and last interval and give 10, 50 and 110 degrees. Both
    // files are compared with the expected rotation and not just with each other, so a mistake
    // common to both would show.
    for (double t : {15.0, 75.0, 165.0}) {
        const QQuaternion qa = valueAt(QStringLiteral("a2b.aem"), a2b, t);
        const QQuaternion qb = valueAt(QStringLiteral("b2a.aem"), b2a, t);
        const Q expected = axisAngle(1, 2, 2, t * 40.0 / 60.0);
        QVERIFY2(sameRotation(qa, expected), qPrintable(describe(qa, expected)));
        QVERIFY2(sameRotation(qb, expected), qPrintable(describe(qb, expected)));
    }
}

// Each row gives the AEM version, the keywords added to the metadata, the numbers of a data line
// and the rotation they stand for, scalar first. Rates, derivatives and angular velocities follow
// the attitude on the line and must not change the result.
void TestCommonQuaternion::attitudeForms_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("meta");
    QTest::addColumn<QString>("line"); // after the time tag
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    // Cosine and sine of 45 degrees, the parts of a quarter turn's quaternion.
    const double c = std::sqrt(0.5);
    QTest::newRow("quaternion, scalar last") << "1.0"
                                             << "ATTITUDE_TYPE = QUATERNION\nQUATERNION_TYPE = LAST\n"
                                             << "0 0 0.6 0.8" << 0.8 << 0.0 << 0.0 << 0.6;
    QTest::newRow("quaternion, scalar first, lower case")
        << "1.0"
        << "ATTITUDE_TYPE = quaternion\nQUATERNION_TYPE = first\nATTITUDE_DIR = a2b\n"
        << "0.8 0 0 0.6" << 0.8 << 0.0 << 0.0 << 0.6;
    // Same line as the first row, read the other way round: the expected z changes sign, from 0.6
    // to -0.6.
    QTest::newRow("quaternion, B2A") << "1.0"
                                     << "ATTITUDE_TYPE = QUATERNION\nATTITUDE_DIR = B2A\n"
                                     << "0 0 0.6 0.8" << 0.8 << 0.0 << 0.0 << -0.6;
    QTest::newRow("quaternion with rates") << "1.0"
                                           << "ATTITUDE_TYPE = QUATERNION/RATE\nRATE_FRAME = REF_FRAME_B\n"
                                           << "0 0.6 0 0.8 0.1 0.2 0.3" << 0.8 << 0.0 << 0.6 << 0.0;
    // Four derivatives follow the four components here, where the rate and angular velocity rows
    // have three further numbers.
    QTest::newRow("quaternion with derivatives") << "1.0"
                                                 << "ATTITUDE_TYPE = QUATERNION/DERIVATIVE\nQUATERNION_TYPE = FIRST\n"
                                                 << "0.8 0.6 0 0 0.01 0.02 0.03 0.04" << 0.8 << 0.6 << 0.0 << 0.0;
    QTest::newRow("quaternion with angular velocity, 2.0 frames")
        << "2.0"
        << "ATTITUDE_TYPE = QUATERNION/ANGVEL\nANGVEL_FRAME = SC_BODY_1\n"
        << "0.6 0 0 0.8 0.1 0.2 0.3" << 0.8 << 0.6 << 0.0 << 0.0;
    QTest::newRow("Euler 321, about z") << "1.0"
                                        << "ATTITUDE_TYPE = EULER_ANGLE\nEULER_ROT_SEQ = 321\n"
                                        << "90 0 0" << c << 0.0 << 0.0 << c;
    // The first angle belongs to the first axis of the sequence, so in ZYX the 90 in second place
    // turns about y.
    QTest::newRow("Euler ZYX spelling, about y") << "2.0"
                                                 << "ATTITUDE_TYPE = EULER_ANGLE\nEULER_ROT_SEQ = ZYX\n"
                                                 << "0 90 0" << c << 0.0 << c << 0.0;
    QTest::newRow("Euler 123, third angle about z") << "1.0"
                                                    << "ATTITUDE_TYPE = EULER_ANGLE\nEULER_ROT_SEQ = 123\n"
                                                    << "0 0 90" << c << 0.0 << 0.0 << c;
    // z by 90 then the new x (the old y) by 90: x goes to y, y to z: 120 degrees about (1, 1, 1).
    QTest::newRow("Euler 313, two turns") << "1.0"
                                          << "ATTITUDE_TYPE = EULER_ANGLE\nEULER_ROT_SEQ = 313\n"
                                          << "90 90 0" << 0.5 << 0.5 << 0.5 << 0.5;
    QTest::newRow("Euler with rates, B2A")
        << "1.0"
        << "ATTITUDE_TYPE = EULER_ANGLE/RATE\nEULER_ROT_SEQ = 321\nATTITUDE_DIR = B2A\n"
        << "90 0 0 1 2 3" << c << 0.0 << 0.0 << -c;
    QTest::newRow("Euler with derivatives, lower-case sequence")
        << "2.0"
        << "ATTITUDE_TYPE = EULER_ANGLE/DERIVATIVE\nEULER_ROT_SEQ = zxz\n"
        << "90 90 0 0 0 0" << 0.5 << 0.5 << 0.5 << 0.5;
    QTest::newRow("Euler with angular velocity") << "2.0"
                                                 << "ATTITUDE_TYPE = EULER_ANGLE/ANGVEL\nEULER_ROT_SEQ = XYZ\n"
                                                 << "-90 0 0 0.1 0.2 0.3" << c << -c << 0.0 << 0.0;
}

// The same numbers are written at 0 and 60 s and the value is asked for at 30 s. Interpolating
// between two equal attitudes gives that attitude again, so the row tests how the line is read.
void TestCommonQuaternion::attitudeForms()
{
    QFETCH(QString, version);
    QFETCH(QString, meta);
    QFETCH(QString, line);
    QFETCH(double, w);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    const QString text = header(qPrintable(version)) + metadata(meta) + QStringLiteral("DATA_START\n") + tag(0) +
                         QLatin1Char(' ') + line + QLatin1Char('\n') + tag(60) + QLatin1Char(' ') + line +
                         QStringLiteral("\nDATA_STOP\n");
    const QQuaternion q = valueAt(QStringLiteral("form.aem"), text, 30.0);
    const Q expected{w, x, y, z};
    QVERIFY2(sameRotation(q, expected), qPrintable(describe(q, expected)));
    // Composite sequences agree with the product of the single turns.
    if (meta.contains(QLatin1String("313")))
        QVERIFY(sameRotation(q, times(axisAngle(0, 0, 1, 90), axisAngle(1, 0, 0, 90))));
}

// Neighbouring axes of a sequence must differ, since two turns running about one axis would merge
// into one. That leaves 3 * 2 * 2 = 12 sequences.
void TestCommonQuaternion::allTwelveSequences_data()
{
    QTest::addColumn<QString>("sequence");
    for (const char* s : {"121", "123", "131", "132", "212", "213", "231", "232", "312", "313", "321", "323"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

// Each sequence is read in both spellings, digits and letters, and compared with the same product.
// The angles differ in size and sign, so that angles taken in the wrong order or with a wrong sign
// give another rotation.
void TestCommonQuaternion::allTwelveSequences()
{
    QFETCH(QString, sequence);
    // Three turns of different sizes, composed here one after the other about the moved axes.
    const double angles[3] = {30.0, -50.0, 70.0};
    // The identity, so that the first pass of the loop yields the first turn itself.
    Q expected{1.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        const int axis = sequence.at(i).unicode() - '1';
        // The comparisons become 1 or 0 and pick the unit axis. Multiplying on the right applies
        // the next turn about the axes already moved: for 321, z by 30, then y by -50, then x by
        // 70.
        expected = times(expected, axisAngle(axis == 0, axis == 1, axis == 2, angles[i]));
    }
    // The letter spelling of the same sequence: 321 becomes ZYX.
    QString letters = sequence;
    letters.replace(QLatin1Char('1'), QLatin1Char('X')).replace(QLatin1Char('2'), QLatin1Char('Y'));
    letters.replace(QLatin1Char('3'), QLatin1Char('Z'));
    for (const QString& written : {sequence, letters}) {
        const QString text =
            header() + metadata(QStringLiteral("ATTITUDE_TYPE = EULER_ANGLE\nEULER_ROT_SEQ = %1\n").arg(written)) +
            QStringLiteral("DATA_START\n%1 30 -50 70\n%2 30 -50 70\nDATA_STOP\n").arg(tag(0), tag(60));
        // Asked for exactly at the first line, which holds the same angles as the second.
        const QQuaternion q = valueAt(QStringLiteral("seq.aem"), text, 0.0);
        QVERIFY2(sameRotation(q, expected), qPrintable(written + QLatin1String(": ") + describe(q, expected)));
    }
}

void TestCommonQuaternion::keptAttitudeFile_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("angle"); // about z, degrees
    // Expected angles follow the time at 1 deg/s inside the segments, so a slip of some seconds
    // between time scales would show as that many degrees.
    QTest::newRow("a quarter into the Euler segment") << 15.0 << 15.0;
    QTest::newRow("gap, nearer the first's end") << 200.0 << 60.0;
    QTest::newRow("gap, nearer the GPS-tagged start") << 500.0 << 600.0;
    QTest::newRow("three quarters into the second") << 645.0 << 645.0;
}

void TestCommonQuaternion::keptAttitudeFile()
{
    QFETCH(double, t);
    QFETCH(double, angle);
    CommonQuaternion q(nullptr);
    q.setDataKind(CommonValue::FILE);
    auto* file = new CommonFileCcsds(nullptr);
    // ORBISCAN_TEST_DATA is a string literal set by the build; it is joined to the rest of the
    // path at compile time.
    file->setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/gap_two_segments.aem")));
    q.setFile(file);
    file->loadData();
    QCOMPARE(file->getNbSegments(), 2);
    QCOMPARE(file->getSegmentDataComment(0),
             QStringLiteral("yaw, pitch, roll (deg), then the angular velocity (deg/s)"));
    // The lines give three angles, yet seven values are counted: the angles are held as the four
    // numbers of a quaternion, followed by three of angular velocity.
    QCOMPARE(file->getLineValueCount(0), 7); // the quaternion, then the angular velocity
    const QQuaternion value = q.getValueAt(epoch + MyDuration(0, t));
    const Q expected = axisAngle(0, 0, 1, angle);
    QVERIFY2(sameRotation(value, expected), qPrintable(describe(value, expected)));
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCommonQuaternion)
#include "tst_CommonQuaternion.moc"
