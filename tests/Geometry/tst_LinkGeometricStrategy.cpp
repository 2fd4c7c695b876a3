/*
 * Checks how LinkGeometricStrategy decides whether the segment between two satellites clears a
 * body, how it measures their distance, how it fills in a label and how it refuses a null end.
 * Orbit builds the frame tree that the tests share: a root, the body under it, and both satellites
 * under the body's translation. The strategy gets plain pointers to these frames and to a shape,
 * so both are declared before it and outlive it. The label test also changes the shared
 * cartesianPrecision and puts it back at its end.
 */
#include "GeometryFakes.h"

#include "Geometry/EllipsoidalCoordSystem.h"
#include "Geometry/LinkGeometricStrategy.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"

#include <MyException.h>
#include <MyTime.h>

#include <QtTest>

#include <memory>

using namespace Orbiscan;
using namespace Orbiscan::Geometry;
using GeometryFakes::COGFrame;
using GeometryFakes::Frame;

namespace {

// WGS-84 radii, km.
constexpr double wgsA = 6378.137;
constexpr double wgsB = 6356.752314245;

// Two satellites hung under a body's position translation (axes of the parent frame), the
// body's own axes turned by `bodyAxes`.
struct Orbit
{
    RootTransform top;
    COGFrame body;
    Frame first;
    Frame second;

    Orbit(const QVector3D& a, const QVector3D& b, const QQuaternion& bodyAxes)
    {
        body.setParentTransform(&top);
        body.setPosition(QVector3D(1.5e5f, -2e4f, 300)); // somewhere around the sun
        body.setOrientation(bodyAxes);
        top.setAsRoot();
        // Hung under getTransform(), not under the body's rotation, so `bodyAxes` turns the body
        // but leaves the satellites in place. The row with the turned pole depends on this: the
        // line stays put while the flattening moves.
        first.setParentTransform(body.getTransform());
        first.setPosition(a);
        second.setParentTransform(body.getTransform());
        second.setPosition(b);
    }
};

} // namespace

class TestLinkGeometricStrategy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineOfSight_data();
    void lineOfSight();
    void distanceLabel();
    void missingEndIsRefused();
};

void TestLinkGeometricStrategy::lineOfSight_data()
{
    QTest::addColumn<bool>("ellipsoid");
    QTest::addColumn<QVector3D>("first");
    QTest::addColumn<QVector3D>("second");
    QTest::addColumn<QQuaternion>("bodyAxes");
    QTest::addColumn<bool>("visible");

    const QQuaternion none;
    // The point of this segment nearest to the centre is its first end, at 7000 km, which is above
    // the radius of 6378.137 km.
    QTest::newRow("same side, line clear of the body")
        << false << QVector3D(7000, 0, 0) << QVector3D(7000, 3000, 0) << none << true;
    QTest::newRow("body between the satellites")
        << false << QVector3D(7000, 0, 0) << QVector3D(-7000, 0, 0) << none << false;
    // The infinite line runs through the centre here and in the next row, but both ends lie on the
    // same side, so the answer must depend on the segment and not on the line.
    QTest::newRow("body beyond the second satellite on the same line")
        << false << QVector3D(20000, 0, 0) << QVector3D(10000, 0, 0) << none << true;
    QTest::newRow("body behind the first satellite")
        << false << QVector3D(10000, 0, 0) << QVector3D(20000, 0, 0) << none << true;
    QTest::newRow("line grazing 22 km above the surface")
        << false << QVector3D(-10000, 6400, 0) << QVector3D(10000, 6400, 0) << none << true;
    QTest::newRow("line cutting 78 km into the body")
        << false << QVector3D(-10000, 6300, 0) << QVector3D(10000, 6300, 0) << none << false;
    QTest::newRow("second satellite just short of the surface")
        << false << QVector3D(10000, 0, 0) << QVector3D(6400, 0, 0) << none << true;
    // z = 6370 lies between the polar and the equatorial radius.
    QTest::newRow("over the flattened pole of an ellipsoid: clear")
        << true << QVector3D(-10000, 0, 6370) << QVector3D(10000, 0, 6370) << none << true;
    // A quarter turn about x lays the polar axis along y, so the radius along z grows from 6356.75
    // to 6378.137 km. The line at z = 6370 now runs 8 km inside the surface, where it cleared the
    // pole by 13 km before.
    QTest::newRow("same line with the body's pole turned away: the bulge blocks it")
        << true << QVector3D(-10000, 0, 6370) << QVector3D(10000, 0, 6370) << QQuaternion::fromAxisAndAngle(1, 0, 0, 90)
        << false;
}

void TestLinkGeometricStrategy::lineOfSight()
{
    QFETCH(bool, ellipsoid);
    QFETCH(QVector3D, first);
    QFETCH(QVector3D, second);
    QFETCH(QQuaternion, bodyAxes);
    QFETCH(bool, visible);

    Orbit orbit(first, second, bodyAxes);
    // The cast gives both branches of the conditional the common type CoordSystem*; two unrelated
    // derived pointers would not compile.
    std::unique_ptr<CoordSystem> shape(ellipsoid ? static_cast<CoordSystem*>(new EllipsoidalCoordSystem(wgsA, wgsB))
                                                 : new SphericalCoordSystem(wgsA, 0.0, false));
    const LinkGeometricStrategy strategy(&orbit.first, &orbit.second, &orbit.body, shape.get());
    QCOMPARE(strategy.isVisible(MyTime()), visible);
    QCOMPARE(strategy.isVisible(MyTime(30000.0)), visible);
}

void TestLinkGeometricStrategy::distanceLabel()
{
    const int saved = cartesianPrecision;
    Orbit orbit(QVector3D(7000, 0, 0), QVector3D(7000, 3000, 0), QQuaternion::fromAxisAndAngle(0, 0, 1, 30));
    SphericalCoordSystem shape(wgsA, 0.0, false);
    const LinkGeometricStrategy strategy(&orbit.first, &orbit.second, &orbit.body, &shape);
    QVERIFY(qAbs(strategy.getDistance() - 3000.0) < 1e-3);
    // Set after the strategy is built, so getLabel has to read the precision at the time of the
    // call.
    cartesianPrecision = 2;
    QCOMPARE(strategy.getLabel(MyTime(), "%1: ${distance} km (${distance})"), QString("%1: 3000.00 km (3000.00)"));
    cartesianPrecision = 0;
    // This strategy supplies no value for ${elevation}, so the placeholder stays in the text as it
    // is.
    QCOMPARE(strategy.getLabel(MyTime(2.0), "${distance} ${elevation}"), QString("3000 ${elevation}"));
    cartesianPrecision = saved;
}

void TestLinkGeometricStrategy::missingEndIsRefused()
{
    Orbit orbit(QVector3D(7000, 0, 0), QVector3D(7000, 3000, 0), QQuaternion());
    SphericalCoordSystem shape(wgsA, 0.0, false);
    try {
        LinkGeometricStrategy strategy(&orbit.first, nullptr, &orbit.body, &shape);
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QString("Error in geometrical tree"));
    }
}

QTEST_GUILESS_MAIN(TestLinkGeometricStrategy)
#include "tst_LinkGeometricStrategy.moc"
