/*
 * Checks which surface points an observer can see and where a segment between a visible and a
 * hidden point meets the horizon. SurfacePoints supplies the path from the body's axes to the
 * observer's, which the base class asks for when an observer is set, and counts how often that
 * happens. Scene hangs an observer 7000 km from the centre of a body of radius 6378 km, on its x
 * axis, and connects the two. With these numbers the horizon lies about 24.34 degrees from the
 * sub-observer point, and the test points are placed on either side of it.
 */
#include "GeometryFakes.h"

#include "Geometry/GeometricalPath.h"
#include "Geometry/PartiallyVisible.h"
#include "Geometry/RootTransform.h"

#include <MathTools.h>

#include <QtTest>

#include <cmath>

using namespace Orbiscan::Geometry;
using GeometryFakes::Frame;

namespace {

constexpr double radius = 6378.0;
constexpr double observerDistance = 7000.0;

// The surface point of the equator at the angle (degrees) from the sub-observer point.
QVector3D onEquator(double degrees)
{
    return QVector3D(float(radius * std::cos(degrees * PI / 180)), float(radius * std::sin(degrees * PI / 180)), 0);
}

// Angle from the sub-observer point to the horizon: cos = R / D.
const double horizonAngle = std::acos(radius / observerDistance) * 180 / PI;

//! Points on a body, seen from an observer frame hung under the body's axes.
class SurfacePoints : public PartiallyVisible
{
public:
    explicit SurfacePoints(Frame* body)
        : body_(body)
    {
    }

protected:
    GeometricalPath* createVisibilityPath() override
    {
        // observer_ is dereferenced below, so the base class must have stored a non-null observer
        // before it calls this. The new path is handed over to the base class.
        ++pathsBuilt;
        return new GeometricalPath(body_->getRotation(), observer_->getRotation());
    }

public:
    int pathsBuilt = 0;

private:
    Frame* body_;
};

struct Scene
{
    RootTransform top;
    Frame body;
    Frame observer;
    // Declared after `body`, whose address it takes; SurfacePoints keeps the pointer without
    // owning it.
    SurfacePoints points{&body};

    explicit Scene(const QQuaternion& observerAxes = QQuaternion())
    {
        body.setParentTransform(&top);
        body.setPosition(QVector3D(-300, 1200, 50)); // the body's place does not matter
        body.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, 33));
        observer.setParentTransform(body.getRotation());
        observer.setPosition(QVector3D(float(observerDistance), 0, 0));
        observer.setOrientation(observerAxes);
        // This call builds the path through createVisibilityPath(), by which time both frames have
        // their parents.
        points.setObserver(&observer);
    }
};

} // namespace

class TestPartiallyVisible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibility_data();
    void visibility();
    void withoutObserverEverythingIsVisible();
    void crossingNearTheHorizon();
    void noCrossingOnOneSide_data();
    void noCrossingOnOneSide();
    void crossingFallsBackToTheMiddle_data();
    void crossingFallsBackToTheMiddle();
};

void TestPartiallyVisible::visibility_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<bool>("turnedObserver");
    QTest::addColumn<bool>("visible");

    QTest::newRow("straight below the observer") << onEquator(0) << false << true;
    QTest::newRow("antipode of the sub-observer point") << onEquator(180) << false << false;
    // The margin of 0.3 degrees is about 33 km on the ground, far more than the rounding of the
    // float coordinates.
    QTest::newRow("just inside the horizon") << onEquator(horizonAngle - 0.3) << false << true;
    QTest::newRow("just beyond the horizon") << onEquator(horizonAngle + 0.3) << false << false;
    // 0.4 radians is 22.9 degrees towards the pole, still under 24.34, so the horizon is also
    // tested away from the equator.
    QTest::newRow("over the pole, inside the horizon")
        << QVector3D(float(radius * std::cos(0.4)), 0, float(radius * std::sin(0.4))) << false << true;
    // Turning the observer changes the direction in which a point appears but not its distance, so
    // the answers must match those of the unturned rows.
    QTest::newRow("observer axes turned: below is still visible") << onEquator(0) << true << true;
    QTest::newRow("observer axes turned: beyond the horizon still hidden")
        << onEquator(horizonAngle + 0.3) << true << false;
}

void TestPartiallyVisible::visibility()
{
    QFETCH(QVector3D, point);
    QFETCH(bool, turnedObserver);
    QFETCH(bool, visible);

    Scene scene(turnedObserver ? QQuaternion::fromAxisAndAngle(1, 2, 3, 75) : QQuaternion());
    QCOMPARE(scene.points.isVisible(point), visible);
}

void TestPartiallyVisible::withoutObserverEverythingIsVisible()
{
    Scene scene;
    QCOMPARE(scene.points.pathsBuilt, 1);
    scene.points.setObserver(nullptr);
    // Clearing the observer must not ask for a new path, since there is no observer frame to lead
    // it to.
    QCOMPARE(scene.points.pathsBuilt, 1);
    QVERIFY(scene.points.isVisible(onEquator(180)));
    // A marker value: when getHorizonCrossing returns false it must leave the output as it was.
    QVector3D crossing(-1, -1, -1);
    QVERIFY(!scene.points.getHorizonCrossing(onEquator(0), onEquator(180), &crossing));
    QCOMPARE(crossing, QVector3D(-1, -1, -1));
}

void TestPartiallyVisible::crossingNearTheHorizon()
{
    Scene scene;
    const QVector3D a = onEquator(20);
    const QVector3D b = onEquator(28);
    QVector3D crossing;
    QVERIFY(scene.points.getHorizonCrossing(a, b, &crossing));
    // Interpolated on the distance along a short chord, the crossing lands on the horizon.
    const double angle = std::atan2(double(crossing.y()), double(crossing.x())) * 180 / PI;
    // The angle is compared and not the radius, because a point on the chord from 20 to 28 degrees
    // may lie up to 16 km below the surface.
    QVERIFY2(qAbs(angle - horizonAngle) < 0.01, qPrintable(QString::number(angle, 'g', 10)));
    QVERIFY(qAbs(crossing.z()) < 1e-3f);
    // The other way round gives the same point.
    QVector3D back;
    QVERIFY(scene.points.getHorizonCrossing(b, a, &back));
    QVERIFY((back - crossing).length() < 0.5f);
}

void TestPartiallyVisible::noCrossingOnOneSide_data()
{
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::newRow("both visible") << onEquator(0) << onEquator(10);
    // Both points are far beyond 24.34 degrees. The segment changes no visibility, so there is
    // nothing to report even though the points differ.
    QTest::newRow("both hidden") << onEquator(120) << onEquator(-150);
}

void TestPartiallyVisible::noCrossingOnOneSide()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    Scene scene;
    QVector3D crossing(-1, -1, -1);
    QVERIFY(!scene.points.getHorizonCrossing(a, b, &crossing));
    QCOMPARE(crossing, QVector3D(-1, -1, -1));
}

void TestPartiallyVisible::crossingFallsBackToTheMiddle_data()
{
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");

    // Both 1000 km from the observer, one inside the horizon and one beyond: the quotient
    // divides by zero.
    QTest::newRow("equal distances from the observer") << QVector3D(6000, 0, 0) << QVector3D(7000, 1000, 0);
    // The first point lies farther from the centre than the observer: it has no tangent
    // length, and the quotient is NaN.
    QTest::newRow("first point beyond the observer's distance") << QVector3D(0, 0, 8000) << QVector3D(6378, 0, 0);
}

void TestPartiallyVisible::crossingFallsBackToTheMiddle()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    Scene scene;
    // Makes sure that exactly one end is visible, without which the fallback would not be reached.
    QVERIFY(scene.points.isVisible(a) != scene.points.isVisible(b));
    QVector3D crossing;
    QVERIFY(scene.points.getHorizonCrossing(a, b, &crossing));
    // The expected middles are (6500, 500, 0) and (3189, 0, 4000). A NaN in the result would fail
    // this comparison too.
    QVERIFY2((crossing - (a + b) / 2).length() < 1e-3f,
             qPrintable(QString("(%1, %2, %3)").arg(crossing.x()).arg(crossing.y()).arg(crossing.z())));
}

QTEST_GUILESS_MAIN(TestPartiallyVisible)
#include "tst_PartiallyVisible.moc"
