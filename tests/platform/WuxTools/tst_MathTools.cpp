/*
 * Checks the free functions for vectors, angles, areas, URLs and directories against values worked
 * out by hand. Most tests take their cases from a table, with the limits among them: poles, null
 * vectors, full turns and empty text. No state is shared between the slots, so they can run in any
 * order.
 */
#include <MathTools.h>
#include <SystemTools.h>

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

class TestMathTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sph2cartPoints_data();
    void sph2cartPoints();
    void direction2quatTurnsX_data();
    void direction2quatTurnsX();
    void perpendicular_data();
    void perpendicular();
    void polygonAreaIsNonNegative();
    void wrapOrderedAngles_data();
    void wrapOrderedAngles();
    void veryFarAwayIsExactInFloat();
    void urlValidity_data();
    void urlValidity();
    void dirWritable();
};

void TestMathTools::sph2cartPoints_data()
{
    QTest::addColumn<QVector3D>("in");
    QTest::addColumn<QVector3D>("out");
    // The input is latitude, longitude and radius, with the angles in degrees; the output has x
    // through (0, 0) and z through the north pole.
    QTest::newRow("lat 0 lon 0") << QVector3D(0, 0, 2) << QVector3D(2, 0, 0);
    QTest::newRow("lat 0 lon 90") << QVector3D(0, 90, 1) << QVector3D(0, 1, 0);
    QTest::newRow("north pole") << QVector3D(90, 45, 3) << QVector3D(0, 0, 3);
    // Latitudes beyond the pole are not clamped: cos(100) = -0.1736 and sin(100) = 0.9848, the
    // same point as latitude 80 on the opposite meridian.
    QTest::newRow("lat 100 folds onto lat 80, lon 180")
        << QVector3D(100, 0, 1) << QVector3D(-std::cos(80 * PI / 180), 0, std::sin(80 * PI / 180));
}

void TestMathTools::sph2cartPoints()
{
    QFETCH(QVector3D, in);
    QFETCH(QVector3D, out);
    const QVector3D got = sph2cart(in);
    QVERIFY2((got - out).length() < 1e-5f,
             qPrintable(QStringLiteral("%1 %2 %3").arg(got.x()).arg(got.y()).arg(got.z())));
}

void TestMathTools::direction2quatTurnsX_data()
{
    QTest::addColumn<QVector3D>("e");
    QTest::newRow("east") << QVector3D(0, 5, 0);
    // Only the part in the equatorial plane counts and the length does not matter: (0, -1, 7) must
    // turn x onto (0, -1, 0).
    QTest::newRow("west, above the equator") << QVector3D(0, -1, 7);
    QTest::newRow("south-west") << QVector3D(-1, -1, 0);
}

void TestMathTools::direction2quatTurnsX()
{
    QFETCH(QVector3D, e);
    const QVector3D turned = direction2quat(e).rotatedVector(QVector3D(1, 0, 0));
    const QVector3D equatorial = QVector3D(e.x(), e.y(), 0).normalized();
    QVERIFY((turned - equatorial).length() < 1e-5f);
    // A vector along z has no equatorial part to turn to, so the result is the identity quaternion
    // instead of a division by zero.
    QCOMPARE(direction2quat(QVector3D(0, 0, 4)), QQuaternion());
}

void TestMathTools::perpendicular_data()
{
    QTest::addColumn<QVector3D>("v");
    QTest::newRow("x") << QVector3D(1, 0, 0);
    QTest::newRow("z") << QVector3D(0, 0, -3);
    QTest::newRow("oblique") << QVector3D(1, 2, 3);
    // Even a null vector must give a unit vector, so callers can use the result as an axis without
    // testing the input.
    QTest::newRow("null") << QVector3D();
}

void TestMathTools::perpendicular()
{
    QFETCH(QVector3D, v);
    const QVector3D p = getPerpendicularVector(v);
    QVERIFY(std::fabs(QVector3D::dotProduct(p, v)) < 1e-5f);
    QVERIFY(std::fabs(p.length() - 1.0f) < 1e-5f);
}

void TestMathTools::polygonAreaIsNonNegative()
{
    const QPolygonF ccw(QVector<QPointF>{QPointF(0, 0), QPointF(2, 0), QPointF(2, 3), QPointF(0, 3)});
    QPolygonF cw = ccw;
    // Reversing the points changes the sign of the signed area; the function must still return 6,
    // the area of the 2 by 3 rectangle.
    std::reverse(cw.begin(), cw.end());
    QCOMPARE(polygonArea(ccw), 6.0);
    QCOMPARE(polygonArea(cw), 6.0);
    // Two points enclose nothing, so the area is 0.
    QCOMPARE(polygonArea(QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(1, 1)})), 0.0);
}

void TestMathTools::wrapOrderedAngles_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("span");
    QTest::newRow("ordered") << 0.5 << 1.5 << 1.0;
    // The second angle is raised by one turn: 0.5 + 6.2832 = 6.7832, which is 0.7832 past 6.0.
    QTest::newRow("crossing zero") << 6.0 << 0.5 << 0.5 + 2 * PI - 6.0;
    QTest::newRow("negative first") << -0.5 << 0.5 << 1.0;
    // A full turn must stay 2 * PI and not shrink to 0, while equal angles must stay 0 and not
    // grow to a turn.
    QTest::newRow("full turn") << 0.0 << 2 * PI << 2 * PI;
    QTest::newRow("equal") << 1.0 << 1.0 << 0.0;
}

void TestMathTools::wrapOrderedAngles()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, span);
    // Filled by reference in the call below, where the leading :: is needed because this slot has
    // the same name and would hide the global function.
    double first = 0, second = 0;
    ::wrapOrderedAngles(a, b, first, second);
    // The first angle is kept as given, also when negative; only the second may be moved by whole
    // turns.
    QCOMPARE(first, a);
    QVERIFY(std::fabs((second - first) - span) < 1e-12);
}

void TestMathTools::veryFarAwayIsExactInFloat()
{
    // The way to float and back must lose nothing, so that the value can be compared for equality
    // in either type.
    QCOMPARE(static_cast<double>(static_cast<float>(VERY_FAR_AWAY)), VERY_FAR_AWAY);
    QVERIFY(VERY_FAR_AWAY > 1e9); // beyond Neptune's orbit in km
}

void TestMathTools::urlValidity_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    // Valid means the scheme http or https, in upper or lower case, together with a host.
    QTest::newRow("http") << "http://tiles.example.org/wmts" << true;
    QTest::newRow("https with query") << "https://example.org/wms?SERVICE=WMS" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://example.org" << true;
    QTest::newRow("no host") << "http://" << false;
    QTest::newRow("file") << "file:///data/tiles" << false;
    QTest::newRow("local path") << "/data/tiles" << false;
    QTest::newRow("relative path") << "../Viewer3D/bin/extras" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMathTools::urlValidity()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QCOMPARE(checkURLValidity(url), valid);
}

void TestMathTools::dirWritable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(isDirWritable(QDir(dir.path())));
    // The missing directory must be reported as not writable and must not be created by the
    // question.
    QVERIFY(!isDirWritable(QDir(dir.filePath(QStringLiteral("missing")))));
    // Checked after both calls: the test of writability may leave nothing behind. The Hidden flag
    // makes files with a leading dot count too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
}

QTEST_APPLESS_MAIN(TestMathTools)
#include "tst_MathTools.moc"
