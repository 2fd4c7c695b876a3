/*
 * Checks the unit vectors that elliptical, rectangular and azimuth-elevation apertures give along
 * the edge of a field of view whose boresight is +x. The shared tests take a factory from the row
 * of test data, so one body builds a fresh section for its row and works on it through the common
 * base class. A direction is addressed by a point index, which may be fractional, and the full
 * list must agree with the single lookups. The azimuth-elevation shape is also tested for its
 * point count, its elevation limits and the warnings it logs.
 */
#include "Carto/Sensors/ComputeAzimuthElevationSection.h"
#include "Carto/Sensors/ComputeEllipticalSection.h"
#include "Carto/Sensors/ComputeRectangularSection.h"

#include "MessageLog.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace Orbiscan;

namespace {

double deg(double degrees)
{
    return degrees * M_PI / 180.0;
}

bool near(const QVector3D& a, const QVector3D& b, float tolerance = 1e-5f)
{
    return (a - b).length() < tolerance;
}

QByteArray text(const QVector3D& v)
{
    return QByteArray("(") + QByteArray::number(v.x()) + ", " + QByteArray::number(v.y()) + ", " +
           QByteArray::number(v.z()) + ")";
}

using Maker = std::function<Carto::ComputeSection*()>;

} // namespace

// QTest columns and QFETCH need a registered meta type. The macro specialises a Qt template, so it
// must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Maker)

class TestComputeSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void directions_data();
    void directions();
    void azimuthElevationCountIsAMultipleOfFour_data();
    void azimuthElevationCountIsAMultipleOfFour();
    void azimuthElevationLimits_data();
    void azimuthElevationLimits();
    void zenithOnlyGivesTheBoresight();
    void fractionalIndicesLieBetweenTheirNeighbours_data();
    void fractionalIndicesLieBetweenTheirNeighbours();
};

void TestComputeSection::directions_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<double>("index");
    QTest::addColumn<QVector3D>("expected");

    const float s = static_cast<float>(1.0 / std::sqrt(2.0));
    const Maker elliptical = [] { return new Carto::ComputeEllipticalSection(4, deg(45), deg(45)); };
    QTest::newRow("elliptical 0 (+z)") << elliptical << 0.0 << QVector3D(s, 0, s);
    QTest::newRow("elliptical 1 (+y)") << elliptical << 1.0 << QVector3D(s, s, 0);
    QTest::newRow("elliptical 2 (-z)") << elliptical << 2.0 << QVector3D(s, 0, -s);
    QTest::newRow("elliptical 3 (-y)") << elliptical << 3.0 << QVector3D(s, -s, 0);

    // On the plane x = 1 the rectangle reaches tan(20) = 0.364 along y and tan(35) = 0.700 along
    // z. Counting starts in the middle of a side, so with 16 points index 2 is a corner and index
    // 4 the middle of the next side.
    const double a = deg(20);
    const double b = deg(35);
    const Maker rectangular = [a, b] { return new Carto::ComputeRectangularSection(16, a, b); };
    QTest::newRow("rectangular 0, middle of the -z side")
        << rectangular << 0.0 << QVector3D(1, 0, static_cast<float>(-std::tan(b))).normalized();
    QTest::newRow("rectangular 2, corner")
        << rectangular << 2.0
        << QVector3D(1, static_cast<float>(-std::tan(a)), static_cast<float>(-std::tan(b))).normalized();
    QTest::newRow("rectangular 4, middle of the -y side")
        << rectangular << 4.0 << QVector3D(1, static_cast<float>(-std::tan(a)), 0).normalized();

    // Azimuth 0..90, elevation 30..60: the first leg runs along the minimum elevation.
    const Maker azel = [] { return new Carto::ComputeAzimuthElevationSection(16, 0, deg(90), deg(30), deg(60)); };
    // Elevation counts from the plane across the boresight, so the angle off the boresight is 90
    // minus the elevation: elevation 30 gives tan(60) = 1.732 and elevation 60 gives tan(30) =
    // 0.577. The constants are named after the elevation, not after the angle in the tangent.
    const float k30 = static_cast<float>(std::tan(deg(60)));
    const float k60 = static_cast<float>(std::tan(deg(30)));
    QTest::newRow("azimuth-elevation 0: minimum azimuth, minimum elevation")
        << azel << 0.0 << QVector3D(1, 0, -k30).normalized();
    QTest::newRow("azimuth-elevation 4: maximum azimuth, minimum elevation")
        << azel << 4.0 << QVector3D(1, -k30, 0).normalized();
    // With 16 points each of the four legs has four steps: index 4 ends the leg at minimum
    // elevation, 8 the leg inwards, 12 the leg back, and the rest return to the start.
    QTest::newRow("azimuth-elevation 8: maximum azimuth, maximum elevation")
        << azel << 8.0 << QVector3D(1, -k60, 0).normalized();
    QTest::newRow("azimuth-elevation 12: minimum azimuth, maximum elevation")
        << azel << 12.0 << QVector3D(1, 0, -k60).normalized();
}

void TestComputeSection::directions()
{
    QFETCH(Maker, make);
    QFETCH(double, index);
    QFETCH(QVector3D, expected);
    std::unique_ptr<Carto::ComputeSection> computer(make());
    const QVector3D d = computer->direction(index);
    QVERIFY2(near(d, expected), text(d) + " != " + text(expected));
    QVERIFY(qFuzzyCompare(d.length(), 1.0f));
    const QVector<QVector3D> all = computer->computeDirections();
    QCOMPARE(all.size(), static_cast<int>(computer->getCount()));
    QVERIFY(near(all.at(static_cast<int>(index)), expected));
}

void TestComputeSection::azimuthElevationCountIsAMultipleOfFour_data()
{
    QTest::addColumn<unsigned>("count");
    QTest::addColumn<int>("expected");
    // QTest asserts that a value has exactly the type of its column, hence the u suffix. The count
    // is rounded down, not to the nearest: 19 gives 16.
    QTest::newRow("18") << 18u << 16;
    QTest::newRow("16") << 16u << 16;
    QTest::newRow("19") << 19u << 16;
    QTest::newRow("20") << 20u << 20;
}

void TestComputeSection::azimuthElevationCountIsAMultipleOfFour()
{
    QFETCH(unsigned, count);
    QFETCH(int, expected);
    Carto::ComputeAzimuthElevationSection computer(count, 0, deg(90), deg(10), deg(80));
    QCOMPARE(computer.computeDirections().size(), expected);
}

void TestComputeSection::azimuthElevationLimits_data()
{
    QTest::addColumn<double>("elevationMin");
    QTest::addColumn<double>("elevationMax");
    QTest::addColumn<double>("expectedMin");
    QTest::addColumn<double>("expectedMax");
    QTest::addColumn<QStringList>("warnings");

    const QString swap = QStringLiteral("Bad configuration: Swapping minimum et maximum elevation values");
    const QString limitMin = QStringLiteral("Bad configuration: Limiting minimum elevation to [0;PI/2]");
    const QString limitMax = QStringLiteral("Bad configuration: Limiting maximum elevation to [0;PI/2]");
    QTest::newRow("in order") << deg(10) << deg(80) << deg(10) << deg(80) << QStringList();
    QTest::newRow("80 and 10 swapped") << deg(80) << deg(10) << deg(10) << deg(80) << QStringList{swap};
    QTest::newRow("maximum 100 becomes 90") << deg(10) << deg(100) << deg(10) << deg(90) << QStringList{limitMax};
    QTest::newRow("minimum -5 becomes 0") << deg(-5) << deg(40) << 0.0 << deg(40) << QStringList{limitMin};
    // The swap comes first: 120 and -10 become -10 and 120, then -10 is raised to 0 and 120
    // lowered to 90, which fixes the order of the three warnings.
    QTest::newRow("swapped, then both limited")
        << deg(120) << deg(-10) << 0.0 << deg(90) << QStringList{swap, limitMin, limitMax};
}

void TestComputeSection::azimuthElevationLimits()
{
    QFETCH(double, elevationMin);
    QFETCH(double, elevationMax);
    QFETCH(double, expectedMin);
    QFETCH(double, expectedMax);
    QFETCH(QStringList, warnings);
    // Must exist before the section, whose constructor checks the limits and logs the warnings.
    MessageLog log;
    Carto::ComputeAzimuthElevationSection computer(16, 0, deg(90), elevationMin, elevationMax);
    QCOMPARE(log.warnings(), warnings);
    // QCOMPARE on doubles is relative, so an expected 0.0 is met by an exact zero only.
    QCOMPARE(computer.getElevationMin(), expectedMin);
    QCOMPARE(computer.getElevationMax(), expectedMax);
}

void TestComputeSection::zenithOnlyGivesTheBoresight()
{
    // Elevation 90 leaves an angle of 0 off the boresight, so the azimuth range has no effect and
    // the outline shrinks to one point.
    Carto::ComputeAzimuthElevationSection computer(16, deg(-30), deg(200), deg(90), deg(90));
    for (const QVector3D& d : computer.computeDirections())
        QVERIFY2(near(d, QVector3D(1, 0, 0), 1e-6f), text(d));
}

void TestComputeSection::fractionalIndicesLieBetweenTheirNeighbours_data()
{
    QTest::addColumn<Maker>("make");
    QTest::newRow("elliptical") << Maker([] { return new Carto::ComputeEllipticalSection(32, deg(30), deg(10)); });
    QTest::newRow("rectangular") << Maker([] { return new Carto::ComputeRectangularSection(32, deg(30), deg(10)); });
    QTest::newRow("azimuth-elevation") << Maker(
        [] { return new Carto::ComputeAzimuthElevationSection(32, 0, deg(120), deg(20), deg(70)); });
}

void TestComputeSection::fractionalIndicesLieBetweenTheirNeighbours()
{
    QFETCH(Maker, make);
    std::unique_ptr<Carto::ComputeSection> computer(make());
    const int count = static_cast<int>(computer->getCount());
    // Stops at the last pair of stored neighbours; the step from the last point back to the first
    // is not covered.
    for (int i = 0; i + 1 < count; ++i) {
        const QVector3D a = computer->direction(i);
        const QVector3D b = computer->direction(i + 1);
        // Rounding can lift the dot product of two unit vectors just above 1, where acos returns
        // NaN and the comparisons below would fail.
        const float span = std::acos(std::min(1.0f, QVector3D::dotProduct(a, b)));
        for (double f : {0.25, 0.5, 0.75}) {
            const QVector3D m = computer->direction(i + f);
            const float toA = std::acos(std::min(1.0f, QVector3D::dotProduct(a, m)));
            const float toB = std::acos(std::min(1.0f, QVector3D::dotProduct(b, m)));
            QVERIFY2(toA <= span + 1e-5f && toB <= span + 1e-5f,
                     QByteArray::number(i) + " + " + QByteArray::number(f) + " " + text(m));
            // The sum equals the span when m lies on the great circle between a and b, and is
            // larger off it. The slack of 1e-3 rad allows for edges that bend between two points,
            // as on an elliptical cone.
            QVERIFY2(std::fabs(toA + toB - span) < 1e-3f, QByteArray::number(i) + " + " + QByteArray::number(f));
        }
    }
}

QTEST_GUILESS_MAIN(TestComputeSection)
#include "tst_ComputeSection.moc"
