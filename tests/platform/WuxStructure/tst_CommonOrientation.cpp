/*
 * Builds an orientation from one or two values, sets the kind that says how to read them, and
 * rotates a vector with the quaternion it returns for a given time. The table test picks the value
 * class by a small integer code and compares the turned vector with a fixed one. Two further tests
 * cover an angle that changes with time and the fallbacks. Where no rotation can be derived,
 * getValueAt() answers the identity quaternion instead of throwing.
 */
#include <CommonAltAzCoordinate.h>
#include <CommonAngle.h>
#include <CommonAxis.h>
#include <CommonAxisAngle.h>
#include <CommonDirection.h>
#include <CommonEulerAngle.h>
#include <CommonLatLongAlt.h>
#include <CommonOrientation.h>
#include <CommonQuaternion.h>

#include <MyException.h>

#include <QPointF>
#include <QVector3D>
#include <QVector4D>
#include <QtTest>

#include <cmath>

// Every orientation kind turns a known vector into the one its rotation gives in closed form.
namespace {
const MyTime t0 = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));

// Returns the pointer it was given, so that a value can be created, filled and passed on within
// one expression.
CommonValue* constant(CommonValue* value, const QVariant& v)
{
    value->setConstantValue(v);
    return value;
}
} // namespace

class TestCommonOrientation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data();
    void kinds();
    void streamedAngle();
    void missingValues();
};

void TestCommonOrientation::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("valueType"); // which value class: see kinds()
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<QVector3D>("input");
    QTest::addColumn<QVector3D>("expected");
    const double c30 = std::cos(M_PI / 6), s30 = 0.5;
    QTest::newRow("quaternion, 90 deg about z")
        << 1 << 0 << QVariant::fromValue(QQuaternion::fromAxisAndAngle(0, 0, 1, 90)) << QVariant() << QVector3D(1, 0, 0)
        << QVector3D(0, 1, 0);
    QTest::newRow("Euler, 30 deg about z") << 2 << 1 << QVariant::fromValue(QVector3D(30, 0, 0)) << QVariant()
                                           << QVector3D(1, 0, 0) << QVector3D(float(c30), float(s30), 0);
    // The second Euler component is the angle about y. A positive 90 degrees takes x to -z, which
    // fixes the sign convention as right-handed.
    QTest::newRow("Euler, 90 about y takes x down") << 2 << 1 << QVariant::fromValue(QVector3D(0, 90, 0)) << QVariant()
                                                    << QVector3D(1, 0, 0) << QVector3D(0, 0, -1);
    // This row fixes the order of the turns. With 90 about z and then 90 about the turned x axis,
    // y ends on z; turning about the fixed x axis after z would leave it on -x.
    QTest::newRow("Euler, z then the new x") << 2 << 1 << QVariant::fromValue(QVector3D(90, 0, 90)) << QVariant()
                                             << QVector3D(0, 1, 0) << QVector3D(0, 0, 1);
    // The axis has length 2, yet the expected vector is still a unit vector: the length of the
    // axis must not affect the turn.
    QTest::newRow("axis and angle, two values") << 4 << 2 << QVariant::fromValue(QVector3D(0, 0, 2)) << QVariant(90.0)
                                                << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
    QTest::newRow("axis and angle, one value") << 4 << 3 << QVariant::fromValue(QVector4D(1, 0, 0, 180)) << QVariant()
                                               << QVector3D(0, 1, 0) << QVector3D(0, -1, 0);
    QTest::newRow("axis and angle as text")
        << 4 << 3 << QVariant(QStringLiteral("0 0 1 -90")) << QVariant() << QVector3D(1, 0, 0) << QVector3D(0, -1, 0);
    // This kind turns the x axis onto the given direction, and the length 5 does not count.
    QTest::newRow("direction straight up")
        << 8 << 4 << QVariant::fromValue(QVector3D(0, 0, 5)) << QVariant() << QVector3D(1, 0, 0) << QVector3D(0, 0, 1);
    // The point holds elevation in x and azimuth in y. The x axis turns to (cos 30 cos 90, cos 30
    // sin 90, sin 30) = (0, 0.866, 0.5).
    QTest::newRow("elevation 30, azimuth 90") << 16 << 5 << QVariant::fromValue(QPointF(30, 90)) << QVariant()
                                              << QVector3D(1, 0, 0) << QVector3D(0, float(c30), float(s30));
}

void TestCommonOrientation::kinds()
{
    QFETCH(int, kind);
    QFETCH(int, valueType);
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(QVector3D, input);
    QFETCH(QVector3D, expected);
    CommonOrientation orientation(nullptr);
    CommonValue* value = nullptr;
    switch (valueType) {
    case 0:
        value = new CommonQuaternion(nullptr);
        break;
    case 1:
        value = new CommonEulerAngle(nullptr);
        break;
    case 2:
        value = new CommonAxis(nullptr);
        break;
    case 3:
        value = new CommonAxisAngle(nullptr);
        break;
    case 4:
        value = new CommonDirection(nullptr);
        break;
    default:
        value = new CommonAltAzCoordinate(nullptr);
        break;
    }
    orientation.setValues(constant(value, first),
                          second.isValid() ? constant(new CommonAngle(nullptr), second) : nullptr);
    orientation.setKind(kind);
    const QVector3D turned = orientation.getValueAt(t0).rotatedVector(input);
    QVERIFY2((turned - expected).length() < 1e-5f,
             qPrintable(QStringLiteral("%1 %2 %3").arg(turned.x()).arg(turned.y()).arg(turned.z())));
}

void TestCommonOrientation::streamedAngle()
{
    CommonOrientation orientation(nullptr);
    auto* angle = new CommonAngle(nullptr);
    angle->setDataKind(CommonValue::STREAM);
    angle->addStreamData(t0, t0, QStringLiteral("45"));
    angle->addStreamData(t0, t0 + MyDuration(0, 10.0), QStringLiteral("90"));
    // An angle takes one number, so text with two is refused. Had the 1 replaced the 45 stored at
    // t0, the angle at 5 s would be 45.5 instead of 67.5.
    QVERIFY_EXCEPTION_THROWN(angle->addStreamData(t0, t0, QStringLiteral("1 2")), MyException);
    orientation.setValues(constant(new CommonAxis(nullptr), QVariant::fromValue(QVector3D(0, 0, 1))), angle);
    orientation.setKind(CommonOrientation::AXIS_ANGLE);
    // The axis is constant and the angle streamed. Five seconds lies midway between 45 and 90
    // degrees, hence the 67.5 below.
    const QVector3D v = orientation.getValueAt(t0 + MyDuration(0, 5.0)).rotatedVector(QVector3D(1, 0, 0));
    const double a = 67.5 * M_PI / 180.0;
    QVERIFY((v - QVector3D(float(std::cos(a)), float(std::sin(a)), 0)).length() < 1e-5f);
}

void TestCommonOrientation::missingValues()
{
    CommonOrientation orientation(nullptr);
    QCOMPARE(orientation.getValueAt(t0), QQuaternion()); // no value
    // A zero vector has no direction, so no turn can be built from it and the identity is
    // expected.
    orientation.setValues(constant(new CommonDirection(nullptr), QVariant::fromValue(QVector3D())));
    orientation.setKind(CommonOrientation::DIRECTION);
    QCOMPARE(orientation.getValueAt(t0), QQuaternion()); // null direction
    orientation.setKind(3);                              // not a kind
    QCOMPARE(orientation.getValueAt(t0), QQuaternion());
    CommonLatLongAlt geographic(nullptr);
    QCOMPARE(geographic.getCoordinateKind(), int(CommonPosition::GEOGRAPHIC));
}

// The class carries Q_OBJECT inside a .cpp file, so the .moc include after this line has to stay
// for its meta-object code to be compiled.
QTEST_GUILESS_MAIN(TestCommonOrientation)
#include "tst_CommonOrientation.moc"
