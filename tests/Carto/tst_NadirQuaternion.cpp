/*
 * Checks the rotation that nadirQuaternion builds from two vectors, a and b, through what it does
 * to the three unit axes. One test asserts the properties that any valid result must have, a
 * second compares the result with frames worked out by hand, and a third feeds input from which no
 * frame can be built and expects the all-zero quaternion. Each test takes its vectors from the
 * rows of the matching _data slot, and the tests share no state. The two helpers above the class
 * serve as the yardsticks: an exact test for null and a distance between vectors.
 */
#include "Carto/NadirQuaternion.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Orbiscan::Carto::nadirQuaternion;

Q_DECLARE_METATYPE(QVector3D)

namespace {

// Exact comparison is intended: the identity (1, 0, 0, 0) does not count as null, and a quaternion
// holding a NaN does not either, since NaN equals nothing. A degenerate input that leaks NaN into
// the result therefore fails its test.
bool isNull(const QQuaternion& q)
{
    return q.scalar() == 0.0f && q.x() == 0.0f && q.y() == 0.0f && q.z() == 0.0f;
}

double distance(const QVector3D& u, const QVector3D& v)
{
    return double((u - v).length());
}

} // namespace

class TestNadirQuaternion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void axes_data();
    void axes();
    void knownFrames_data();
    void knownFrames();
    void degenerate_data();
    void degenerate();
};

// The rows differ in scale and direction, but in each one the motion b - a has a part across a, so
// a frame exists.
void TestNadirQuaternion::axes_data()
{
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    // Minus a position and minus the position ten seconds later, as the nadir rotation calls it.
    QTest::newRow("equatorial orbit at 7000 km") << QVector3D(-7000, 0, 0) << QVector3D(-7000, -75, 0);
    QTest::newRow("polar orbit") << QVector3D(0, -6900, 0) << QVector3D(0, -6899.5, -74);
    QTest::newRow("inclined, descending") << QVector3D(-4000, 3000, -4500) << QVector3D(-4020, 3050, -4440);
    QTest::newRow("geostationary") << QVector3D(-42164, 0, 0) << QVector3D(-42164, -30.7f, 0);
    // The motion is (-10, -0.1, 0), about 0.01 radian off a. That is still enough to fix the
    // plane, so a null result here would be wrong.
    QTest::newRow("motion nearly along a") << QVector3D(-7000, 0, 0) << QVector3D(-7010, -0.1f, 0);
}

void TestNadirQuaternion::axes()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    const QQuaternion q = nadirQuaternion(a, b);
    // A null quaternion must be ruled out first, as the axis checks below mean nothing without a
    // rotation.
    QVERIFY(!isNull(q));
    QVERIFY(std::abs(double(q.length()) - 1.0) < 1e-5);

    const QVector3D x = q.rotatedVector(QVector3D(1, 0, 0));
    const QVector3D y = q.rotatedVector(QVector3D(0, 1, 0));
    const QVector3D z = q.rotatedVector(QVector3D(0, 0, 1));
    // Orthonormal and right-handed.
    for (const QVector3D& axis : {x, y, z})
        QVERIFY(std::abs(double(axis.length()) - 1.0) < 1e-5);
    QVERIFY(std::abs(double(QVector3D::dotProduct(x, y))) < 1e-5);
    QVERIFY(std::abs(double(QVector3D::dotProduct(y, z))) < 1e-5);
    QVERIFY(std::abs(double(QVector3D::dotProduct(z, x))) < 1e-5);
    QVERIFY(distance(QVector3D::crossProduct(x, y), z) < 1e-5);

    // x along a; z normal to a and the motion; the motion has no part along -y.
    QVERIFY(distance(x, a.normalized()) < 1e-5);
    const QVector3D motion = b - a;
    QVERIFY(std::abs(double(QVector3D::dotProduct(z, a.normalized()))) < 1e-5);
    QVERIFY(std::abs(double(QVector3D::dotProduct(z, motion.normalized()))) < 1e-4);
    // This settles the sign. Turning the frame half a turn about x flips both y and z and would
    // still pass the checks above. In the first row the motion is (0, -75, 0) and y is (0, -1, 0),
    // which gives +75.
    QVERIFY(QVector3D::dotProduct(y, motion) >= 0.0f);
}

void TestNadirQuaternion::knownFrames_data()
{
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::addColumn<QVector3D>("x");
    QTest::addColumn<QVector3D>("y");
    // For the first row, x = (-1, 0, 0) and b - a = (0, -70, 0), so x cross (b - a) = (0, 0, 70),
    // normalised to z = (0, 0, 1), and z cross x = (0, -1, 0).
    QTest::addColumn<QVector3D>("z");
    // Worked out by hand: x = a / |a|, z = x cross (b - a) normalised, y = z cross x.
    QTest::newRow("on +x, moving towards +y") << QVector3D(-7000, 0, 0) << QVector3D(-7000, -70, 0)
                                              << QVector3D(-1, 0, 0) << QVector3D(0, -1, 0) << QVector3D(0, 0, 1);
    QTest::newRow("over the pole, moving towards -x")
        << QVector3D(0, 0, -7000) << QVector3D(70, 0, -7000) << QVector3D(0, 0, -1) << QVector3D(1, 0, 0)
        << QVector3D(0, -1, 0);
}

void TestNadirQuaternion::knownFrames()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    QFETCH(QVector3D, x);
    QFETCH(QVector3D, y);
    QFETCH(QVector3D, z);
    const QQuaternion q = nadirQuaternion(a, b);
    QVERIFY(distance(q.rotatedVector(QVector3D(1, 0, 0)), x) < 1e-6);
    QVERIFY(distance(q.rotatedVector(QVector3D(0, 1, 0)), y) < 1e-6);
    QVERIFY(distance(q.rotatedVector(QVector3D(0, 0, 1)), z) < 1e-6);
}

// The frame needs a direction for a and a part of b - a across it. The rows take away one or the
// other, or put in values that are not finite.
void TestNadirQuaternion::degenerate_data()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::newRow("a zero") << QVector3D(0, 0, 0) << QVector3D(0, -75, 0);
    QTest::newRow("a and b zero") << QVector3D(0, 0, 0) << QVector3D(0, 0, 0);
    QTest::newRow("b equal to a") << QVector3D(-7000, 10, 5) << QVector3D(-7000, 10, 5);
    QTest::newRow("b - a along a") << QVector3D(-7000, 0, 0) << QVector3D(-7100, 0, 0);
    // Here b - a = (30, -40, 0), which is -0.01 times a: the motion is parallel to a, only
    // pointing the other way.
    QTest::newRow("b - a against a") << QVector3D(-3000, 4000, 0) << QVector3D(-2970, 3960, 0);
    QTest::newRow("b zero: b - a is -a") << QVector3D(-7000, 1, 2) << QVector3D(0, 0, 0);
    QTest::newRow("a not a number") << QVector3D(nan, 0, 0) << QVector3D(-7000, -75, 0);
    QTest::newRow("b not a number") << QVector3D(-7000, 0, 0) << QVector3D(-7000, nan, 0);
    QTest::newRow("a infinite") << QVector3D(-inf, 0, 0) << QVector3D(-7000, -75, 0);
    QTest::newRow("b infinite") << QVector3D(-7000, 0, 0) << QVector3D(-7000, 0, inf);
}

void TestNadirQuaternion::degenerate()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    const QQuaternion q = nadirQuaternion(a, b);
    // The message prints the four components, so a failure shows whether NaN or an ordinary
    // rotation came back.
    QVERIFY2(isNull(q), qPrintable(QStringLiteral("(%1, %2, %3, %4)")
                                       .arg(double(q.scalar()))
                                       .arg(double(q.x()))
                                       .arg(double(q.y()))
                                       .arg(double(q.z()))));
}

QTEST_APPLESS_MAIN(TestNadirQuaternion)
#include "tst_NadirQuaternion.moc"
