/*
 * Reads positions and attitude quaternions from constants, CCSDS files and streamed text, and
 * checks their values at chosen times against closed forms or small sets of numbers. The data kind
 * picks the source: a file must be set before it can be loaded, while streamed data arrive one
 * datum at a time and are kept in time order within a window. Between data the values are
 * interpolated, and outside them the nearest end is held. The remaining tests cover refused input,
 * ownership of the parts under a geometry, and the kilometre unit that an orbit file brings to its
 * component.
 */
#include <CommonComponent.h>
#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonOrientation.h>
#include <CommonPosition.h>
#include <CommonQuaternion.h>
#include <MyException.h>

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// Golden values: the circular orbit and the spin of tests/data/ccsds/generate_circular.py,
// evaluated here from their closed forms.
namespace {
const double mu = 398600.4418;
const double radius = 7000.0;
const double inclination = 30.0 * M_PI / 180.0;
const MyTime epoch = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));

// Takes the angle from the mean motion sqrt(mu / r^3), about 0.001078 rad/s here, then tilts the
// orbit plane about x by the inclination. At t = 30 s the angle is 0.03234 rad, which gives about
// (6996.3, 196.0, 113.2) km.
QVector3D circular(double t)
{
    const double a = std::sqrt(mu / (radius * radius * radius)) * t;
    return QVector3D(float(radius * std::cos(a)), float(radius * std::sin(a) * std::cos(inclination)),
                     float(radius * std::sin(a) * std::sin(inclination)));
}

CommonFileCcsds* file(const QString& path)
{
    auto* f = new CommonFileCcsds(nullptr);
    f->setFileInfo(QFileInfo(path));
    return f;
}

QString data(const char* name)
{
    // The macro must expand to a string literal, since it is joined with the literal next to it at
    // compile time.
    return QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/") + QLatin1String(name);
}
} // namespace

class TestCommonPosition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orbitFile_data();
    void orbitFile();
    void linearInterpolation();
    void constantValue();
    void attitudeFile_data();
    void attitudeFile();
    void streamedPositions();
    void streamWindow();
    void badStreamData_data();
    void badStreamData();
    void streamedQuaternions();
    void streamedAtAQuarter_data();
    void streamedAtAQuarter();
    void geometryOwnsItsParts();
    void orbitFilesAreInKilometres();
    void filesOfAnotherKindAreRefused_data();
    void filesOfAnotherKindAreRefused();
};

void TestCommonPosition::orbitFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<double>("expectedSeconds"); // where the closed form is taken
    const QString lagrange = data("circular_lagrange.oem");
    const QString hermite = data("two_segments_hermite.oem");
    // Float vectors at 7000 km resolve 0.5 m; the interpolation errors are far below.
    QTest::newRow("Lagrange, between two nodes") << lagrange << 30.0 << 0.002 << 30.0;
    QTest::newRow("Lagrange, near the start") << lagrange << 7.5 << 0.002 << 7.5;
    QTest::newRow("Lagrange, near the end") << lagrange << 7190.0 << 0.002 << 7190.0;
    QTest::newRow("Lagrange, on a node") << lagrange << 3600.0 << 0.002 << 3600.0;
    // Outside the data there is no extrapolation: -500 s is compared with the orbit at 0 s, and
    // the next row's 9000 s with the orbit at 7200 s.
    QTest::newRow("Lagrange, before the data holds the start") << lagrange << -500.0 << 0.002 << 0.0;
    QTest::newRow("Lagrange, after the data holds the end") << lagrange << 9000.0 << 0.002 << 7200.0;
    QTest::newRow("Hermite, first segment (UTC)") << hermite << 1350.0 << 0.005 << 1350.0;
    // TAI runs 37 s ahead of UTC at this date. At about 7.55 km/s, reading this segment's times as
    // UTC would put the position some 279 km off.
    QTest::newRow("Hermite, second segment (TAI)") << hermite << 5550.0 << 0.005 << 5550.0;
    QTest::newRow("Hermite, on the segment boundary") << hermite << 3600.0 << 0.002 << 3600.0;
    QTest::newRow("Hermite, last interval") << hermite << 7050.0 << 0.005 << 7050.0;
}

void TestCommonPosition::orbitFile()
{
    QFETCH(QString, path);
    QFETCH(double, seconds);
    QFETCH(double, tolerance);
    QFETCH(double, expectedSeconds);
    CommonPosition position(nullptr);
    position.setDataKind(CommonValue::FILE);
    position.setFile(file(path));
    position.loadData(true);
    const QVector3D p = position.getValueAt(epoch + MyDuration::fromSeconds(seconds));
    const QVector3D expected = circular(expectedSeconds);
    QVERIFY2((p - expected).length() < tolerance,
             qPrintable(QStringLiteral("off by %1 km").arg(double((p - expected).length()))));
}

void TestCommonPosition::linearInterpolation()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("linear.oem")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
    // Three nodes with linear interpolation. At 2.5 s, a quarter of the way to (10, 20, -30) gives
    // (2.5, 5, -7.5); at 15 s, halfway back to zero, the result is (5, 10, -15).
    f.write("CCSDS_OEM_VERS = 2.0\nMETA_START\nTIME_SYSTEM = UTC\nINTERPOLATION = LINEAR\nMETA_STOP\n"
            "2024-01-01T00:00:00 0 0 0\n2024-01-01T00:00:10 10 20 -30\n2024-01-01T00:00:20 0 0 0\n");
    f.close();
    CommonPosition position(nullptr);
    position.setDataKind(CommonValue::FILE);
    position.setFile(file(f.fileName()));
    // loadData() is not called here: asking for a value must bring in the file by itself.
    QCOMPARE(position.getValueAt(epoch + MyDuration(0, 2.5)), QVector3D(2.5f, 5.0f, -7.5f));
    QCOMPARE(position.getValueAt(epoch + MyDuration(0, 15.0)), QVector3D(5.0f, 10.0f, -15.0f));
}

void TestCommonPosition::constantValue()
{
    CommonPosition position(nullptr);
    QCOMPARE(position.getValueAt(epoch), QVector3D()); // nothing set
    // A constant is used without setting a data kind, and the time asked for does not matter.
    position.setConstantValue(QVariant::fromValue(QVector3D(1, 2, 3)));
    QCOMPARE(position.getValueAt(MyTime::_origin__), QVector3D(1, 2, 3));
    // The data kind decides the source, so the constant set above must not show through. An
    // explicit load is stricter than reading a value and throws.
    position.setDataKind(CommonValue::FILE); // no file: zero, never a throw
    QCOMPARE(position.getValueAt(epoch), QVector3D());
    QVERIFY_EXCEPTION_THROWN(position.loadData(true), MyException);
}

void TestCommonPosition::attitudeFile_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("angleDeg"); // about z, 0.1 deg/s from the epoch
    QTest::newRow("between samples") << 90.0 << 9.0;
    QTest::newRow("on a sample") << 120.0 << 12.0;
    QTest::newRow("close to a sample") << 179.5 << 17.95;
    QTest::newRow("before the data") << -10.0 << 0.0;
    // The 60 degrees are those reached at 600 s, 0.1 times 600: the last attitude is held
    // afterwards.
    QTest::newRow("after the data") << 900.0 << 60.0;
}

void TestCommonPosition::attitudeFile()
{
    QFETCH(double, seconds);
    QFETCH(double, angleDeg);
    CommonQuaternion q(nullptr);
    q.setDataKind(CommonValue::FILE);
    q.setFile(file(data("spin_z.aem")));
    q.loadData(true);
    const QQuaternion value = q.getValueAt(epoch + MyDuration::fromSeconds(seconds));
    // A unit quaternion holds the half angle, and angleDeg * pi / 360 is that half in radians: 9
    // degrees gives 0.0785, so scalar 0.99692 and z 0.07846. Comparing components also fixes the
    // sign, although q and -q describe the same turn.
    const double half = angleDeg * M_PI / 360.0;
    QVERIFY(std::fabs(value.scalar() - std::cos(half)) < 1e-6);
    QVERIFY(std::fabs(value.z() - std::sin(half)) < 1e-6);
    QVERIFY(std::fabs(value.x()) < 1e-7 && std::fabs(value.y()) < 1e-7);
}

void TestCommonPosition::streamedPositions()
{
    CommonPosition position(nullptr);
    position.setDataKind(CommonValue::STREAM);
    position.setStreamId(QStringLiteral("sat1"));
    MyTime start, end;
    // Without data the call returns false and both times are invalid, while a value is still
    // answered as zero.
    QVERIFY(!position.streamGetTimeBoundaries(&start, &end));
    QVERIFY(!start.isValid() && !end.isValid());
    QCOMPARE(position.getValueAt(epoch), QVector3D());
    // The datum at 10 s comes before the one at 0 s. Interpolation needs neighbours in time order,
    // so the late one has to be sorted in rather than appended.
    position.addStreamData(epoch, epoch + MyDuration(0, 10.0), QStringLiteral("10 0 0"));
    position.addStreamData(epoch, epoch, QStringLiteral(" 0\t0  0 ")); // late datum, put in order
    position.addStreamData(epoch, epoch + MyDuration(0, 20.0), QStringLiteral("10 10 -4"));
    QVERIFY(position.streamGetTimeBoundaries(&start, &end));
    QCOMPARE(start, epoch);
    QCOMPARE(end, epoch + MyDuration(0, 20.0));
    QCOMPARE(position.getValueAt(epoch + MyDuration(0, 5.0)), QVector3D(5, 0, 0));
    QCOMPARE(position.getValueAt(epoch + MyDuration(0, 15.0)), QVector3D(10, 5, -2));
    QCOMPARE(position.getValueAt(epoch + MyDuration(0, 60.0)), QVector3D(10, 10, -4)); // holds the end
    QCOMPARE(position.getValueAt(epoch - MyDuration(0, 60.0)), QVector3D(0, 0, 0));
    // A datum at a stored time replaces it.
    position.addStreamData(epoch, epoch + MyDuration(0, 20.0), QStringLiteral("20 20 -8"));
    QCOMPARE(position.getValueAt(epoch + MyDuration(0, 20.0)), QVector3D(20, 20, -8));
}

void TestCommonPosition::streamWindow()
{
    CommonPosition position(nullptr);
    position.setDataKind(CommonValue::STREAM);
    QCOMPARE(position.getStreamWindow(), MyDuration(1.0, MyDuration::HOUR));
    position.setStreamWindow(MyDuration(2.0, MyDuration::MINUTE));
    // Eleven data, 30 s apart, up to 300 s. A window of 120 s counted back from the newest leaves
    // those at 180, 210, 240, 270 and 300 s; the one exactly on the edge stays.
    for (int k = 0; k <= 10; ++k)
        position.addStreamData(epoch, epoch + MyDuration(0, 30.0 * k), QStringLiteral("%1 0 0").arg(k));
    MyTime start, end;
    QVERIFY(position.streamGetTimeBoundaries(&start, &end));
    QCOMPARE(end, epoch + MyDuration(0, 300.0));
    QCOMPARE(start, epoch + MyDuration(0, 180.0)); // two minutes back from the newest
    // Narrowing the window drops data at once; widening keeps what is left.
    position.setStreamWindow(MyDuration(0, 30.0));
    QVERIFY(position.streamGetTimeBoundaries(&start, &end));
    QCOMPARE(start, epoch + MyDuration(0, 270.0));
    // The oldest datum left is k = 9 at 270 s, and a time before it gets its value.
    QCOMPARE(position.getValueAt(epoch), QVector3D(9, 0, 0));
}

void TestCommonPosition::badStreamData_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    QTest::newRow("too few numbers") << "1 2"
                                     << "2 numbers where 3 are expected";
    QTest::newRow("too many numbers") << "1 2 3 4"
                                      << "4 numbers where 3 are expected";
    QTest::newRow("empty text") << ""
                                << "0 numbers where 3 are expected";
    QTest::newRow("not a number") << "1 two 3"
                                  << "\"two\" is not a number";
    QTest::newRow("not finite") << "1 nan 3"
                                << "\"nan\" is not a number";
}

void TestCommonPosition::badStreamData()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);
    CommonPosition position(nullptr);
    position.setDataKind(CommonValue::STREAM);
    position.setStreamId(QStringLiteral("sat1"));
    try {
        position.addStreamData(epoch, epoch, text);
        // QFAIL records the failure and returns; without it, a text accepted by mistake would skip
        // the checks on the message unnoticed.
        QFAIL("no exception");
    } catch (const MyException& e) {
        QVERIFY2(e.getText().contains(fault), qPrintable(e.getText()));
        QVERIFY2(e.getText().contains(QStringLiteral("sat1")), qPrintable(e.getText()));
    }
    QVERIFY(!position.streamGetTimeBoundaries(nullptr, nullptr)); // nothing kept
    QVERIFY_EXCEPTION_THROWN(position.addStreamData(epoch, MyTime(), QStringLiteral("1 2 3")), MyException);
}

void TestCommonPosition::streamedQuaternions()
{
    CommonQuaternion q(nullptr);
    q.setDataKind(CommonValue::STREAM);
    // A zero quaternion cannot be normalised and stands for no rotation, so it is refused like a
    // text with too few numbers.
    QVERIFY_EXCEPTION_THROWN(q.addStreamData(epoch, epoch, QStringLiteral("0 0 0 0")), MyException);
    QVERIFY_EXCEPTION_THROWN(q.addStreamData(epoch, epoch, QStringLiteral("1 0 0")), MyException);
    // The scalar comes first in the text, so 2 0 0 0 becomes the identity.
    q.addStreamData(epoch, epoch, QStringLiteral("2 0 0 0")); // normalised on reading
    const double h = M_PI / 4.0;                              // 90 degrees about x
    q.addStreamData(epoch, epoch + MyDuration(0, 10.0), QStringLiteral("%1 %2 0 0").arg(std::cos(h)).arg(std::sin(h)));
    // Midway to 90 degrees the turn is 45 degrees, whose half angle is 22.5: scalar 0.92388 and x
    // 0.38268. Here h is already the half angle of the full turn, hence h / 2.
    const QQuaternion mid = q.getValueAt(epoch + MyDuration(0, 5.0));
    QVERIFY(std::fabs(mid.scalar() - std::cos(h / 2)) < 1e-6);
    QVERIFY(std::fabs(mid.x() - std::sin(h / 2)) < 1e-6);
}

void TestCommonPosition::streamedAtAQuarter_data()
{
    QTest::addColumn<double>("t");
    // At a quarter and three quarters of the interval: the midpoint hides a reversed weight.
    QTest::newRow("a quarter") << 2.5;
    QTest::newRow("three quarters") << 7.5;
}

void TestCommonPosition::streamedAtAQuarter()
{
    QFETCH(double, t);
    CommonPosition position(nullptr);
    position.setDataKind(CommonValue::STREAM);
    position.addStreamData(epoch, epoch, QStringLiteral("100 0 -10"));
    position.addStreamData(epoch, epoch + MyDuration(0, 10.0), QStringLiteral("200 40 10"));
    const QVector3D p = position.getValueAt(epoch + MyDuration(0, t));
    // At 2.5 s this gives (125, 10, -5) and at 7.5 s (175, 30, 5). With the two weights swapped,
    // each row would get the other's result.
    QVERIFY(std::fabs(p.x() - (100.0 + 10.0 * t)) < 1e-4);
    QVERIFY(std::fabs(p.y() - 4.0 * t) < 1e-4);
    QVERIFY(std::fabs(p.z() - (-10.0 + 2.0 * t)) < 1e-4);

    CommonQuaternion q(nullptr);
    q.setDataKind(CommonValue::STREAM);
    q.addStreamData(epoch, epoch, QStringLiteral("1 0 0 0"));
    const double h = M_PI / 4.0; // 90 degrees about y
    q.addStreamData(epoch, epoch + MyDuration(0, 10.0), QStringLiteral("%1 0 %2 0").arg(std::cos(h)).arg(std::sin(h)));
    const QQuaternion r = q.getValueAt(epoch + MyDuration(0, t));
    // For 2.5 s the turn is 22.5 degrees and its half 11.25, so scalar 0.98079 and y 0.19509.
    const double half = h * t / 10.0; // the angle grows linearly along a slerp
    QVERIFY(std::fabs(r.scalar() - std::cos(half)) < 1e-6);
    QVERIFY(std::fabs(r.y() - std::sin(half)) < 1e-6);
    QVERIFY(std::fabs(r.x()) < 1e-6 && std::fabs(r.z()) < 1e-6);
}

void TestCommonPosition::geometryOwnsItsParts()
{
    CommonGeometry geometry(nullptr);
    auto* first = new CommonPosition(nullptr);
    geometry.setPosition(first);
    QCOMPARE(geometry.getPosition(), first);
    QCOMPARE(first->getParentPart(), &geometry);
    auto* second = new CommonPosition(nullptr);
    // The pointer first dangles from here on, so it is not used again. The single remaining child
    // shows that the old part also left the child list.
    geometry.setPosition(second); // deletes the first
    QCOMPARE(geometry.getPosition(), second);
    QCOMPARE(geometry.getChildParts().size(), 1);
    auto* orientation = new CommonOrientation(nullptr);
    geometry.setOrientation(orientation);
    auto* quaternion = new CommonQuaternion(nullptr);
    // The constant has length 2 and the value read back below has length 1, so the quaternion is
    // normalised on its way through.
    quaternion->setConstantValue(QVariant::fromValue(QQuaternion(0, 0, 0, 2)));
    // A different kind is set first to show that setQuaternion() switches the kind itself. Code
    // that calls setKind() before it loses that choice.
    orientation->setKind(CommonOrientation::AXIS_ANGLE);
    orientation->setQuaternion(quaternion);
    QCOMPARE(orientation->getKind(), int(CommonOrientation::QUATERNION));
    QCOMPARE(orientation->getValueAt(epoch), QQuaternion(0, 0, 0, 1));
}

// The component learns the unit when the position loads, so the chain of component, geometry and
// position is put together before the first load.
void TestCommonPosition::orbitFilesAreInKilometres()
{
    CommonComponent component(nullptr);
    auto* geometry = new CommonGeometry(nullptr);
    component.setGeometry(geometry);
    auto* position = new CommonPosition(nullptr);
    geometry->setPosition(position);
    position->setConstantValue(QVariant::fromValue(QVector3D(1, 2, 3)));
    position->loadData(true);
    QVERIFY(!component.isPositionInKm()); // a constant keeps the project's unit
    position->setDataKind(CommonValue::FILE);
    position->setFile(file(data("circular_lagrange.oem")));
    position->loadData(true);
    QVERIFY(component.isPositionInKm());
}

void TestCommonPosition::filesOfAnotherKindAreRefused_data()
{
    QTest::addColumn<QString>("value"); // "position" or "attitude"
    QTest::addColumn<QString>("text");  // the file's content
    QTest::addColumn<QString>("kind");  // what the refusal says it is not

    const QString events = QStringLiteral("WUX_EVENT_VERS = 1.0\n2024-01-01T00:00:00 AOS \"\"\n");
    const QString points = QStringLiteral("WUX_POI_VERS = 1.0\n10 20 Paris\n");
    const QString stars = QStringLiteral("WUX_STAR_VERS = 1.0\n32349 101.287 -16.716 -1.46\n");
    // Both files load in orbitFile() and attitudeFile(), so here it is the kind of value reading
    // them that makes them unsuitable.
    QFile orbit(data("circular_lagrange.oem"));
    QFile attitude(data("spin_z.aem"));
    QVERIFY(orbit.open(QIODevice::ReadOnly) && attitude.open(QIODevice::ReadOnly));
    const QString orbitText = QString::fromUtf8(orbit.readAll());
    const QString attitudeText = QString::fromUtf8(attitude.readAll());
    QTest::newRow("position from an event file") << "position" << events << "an orbit file";
    QTest::newRow("position from points of interest") << "position" << points << "an orbit file";
    QTest::newRow("position from a star catalogue") << "position" << stars << "an orbit file";
    QTest::newRow("position from an attitude file") << "position" << attitudeText << "an orbit file";
    QTest::newRow("attitude from an orbit file") << "attitude" << orbitText << "an attitude file";
    QTest::newRow("attitude from an event file") << "attitude" << events << "an attitude file";
}

void TestCommonPosition::filesOfAnotherKindAreRefused()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, kind);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    std::unique_ptr<CommonValue> read;
    if (value == QLatin1String("position"))
        read.reset(new CommonPosition(nullptr));
    else
        read.reset(new CommonQuaternion(nullptr));
    read->setDataKind(CommonValue::FILE);
    read->setFile(file(path));
    try {
        read->loadData(true);
        QFAIL("the file was taken");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QStringLiteral("%1 is not %2").arg(path, kind));
    }
    // The file object stays with the value after the refusal, and must not count as loaded.
    QVERIFY(!read->getFile()->isLoaded());
}

QTEST_GUILESS_MAIN(TestCommonPosition)
#include "tst_CommonPosition.moc"
