/*
 * Tests the azimuthal projection, which draws the sky as a disc in the unit square, with the
 * zenith at the centre until the sky is tilted. Each test builds its own projection, sets it up
 * and compares projecting, unprojecting, dragging and painting with values given in the data rows
 * or worked out in the test. The expected numbers rest on one rule: the disc radius is (90 -
 * elevation) / 180 divided by the scale, and the scale is half field / 180 + 0.001, held between
 * 0.05 and 1.
 */
#include "ProjectionChecks.h"

#include "Geometry/AzimuthalProjection.h"
#include "Geometry/ProjectionFactory.h"
#include "Geometry/SphereRotation.h"

#include <MathTools.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using Orbiscan::Geometry::AzimuthalProjection;
using Orbiscan::Geometry::GeoCoord;
using Orbiscan::Geometry::SceneCoord;

using namespace ProjectionChecks;

namespace {

// Gives the distance from the disc centre with the rim at 1. The doubling is needed because the
// disc reaches only 0.5 scene units from its centre: (0.5, 0) gives 2 * 0.5 = 1.
double discRadius(const SceneCoord& s)
{
    return 2.0 * std::hypot(s.x() - 0.5, s.y() - 0.5);
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, so the two must
// be renamed together.
class TestAzimuthalProjection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describesItself();
    void setOrientationChecks_data();
    void setOrientationChecks();
    void aperture_data();
    void aperture();
    void fromFactory_data();
    void fromFactory();
    void project_data();
    void project();
    void turnAboutTheZenithAgreesWithTheTurnedVector_data();
    void turnAboutTheZenithAgreesWithTheTurnedVector();
    void unproject_data();
    void unproject();
    void roundTrip_data();
    void roundTrip();
    void cutSegment_data();
    void cutSegment();
    void dragFromZenith();
    void dragIgnoresMovableFlag();
    void zeroLengthDrag_data();
    void zeroLengthDrag();
    void setOrientationNeedsMovableCentre();
    void ringsAndPaths();
    void paintsOneDisc();
};

// Pins the state straight after construction, which other tests build on. The scale 0.501 is that
// of a half field of 90. Clamping starts switched on, so a test of points pushed beyond the rim
// must switch it off first.
void TestAzimuthalProjection::describesItself()
{
    AzimuthalProjection p;
    QCOMPARE(p.getName(), QStringLiteral("Azimuthal"));
    QCOMPARE(p.getWidth(), 1.0);
    QCOMPARE(p.getHeight(), 1.0);
    QVERIFY(p.isSpherical());
    QVERIFY(!p.isCylindrical());
    QCOMPARE(p.horizontalAxisName(), QStringLiteral("Azimuth"));
    QCOMPARE(p.verticalAxisName(), QStringLiteral("Elevation"));
    QCOMPARE(p.getScale(), 0.501);
    QVERIFY(p.isClampedToHorizon());
    QVERIFY(p.canMoveCentre());
    p.setCanMoveCentre(false);
    QVERIFY(!p.canMoveCentre());
    // Half a turn about the vertical.
    QVERIFY(sameRotation(p.orientation(), QQuaternion(0, 0, 0, 1), 1e-6f));
    QCOMPARE(p.centreLongitude(), 0.0);
    QVERIFY(p.sceneDirection(SceneCoord(0.2, 0.5), SceneCoord(0.8, 0.5)).isNull());
}

void TestAzimuthalProjection::setOrientationChecks_data()
{
    ProjectionChecks::orientationData();
}

void TestAzimuthalProjection::setOrientationChecks()
{
    AzimuthalProjection p;
    ProjectionChecks::checkOrientation(p);
}

// Half field 90 gives 90 / 180 + 0.001 = 0.501, and 45 gives 0.251. The limits then apply: 0 would
// give 0.001 and is raised to 0.05, while 180 would give 1.001 and is lowered to 1.
void TestAzimuthalProjection::aperture_data()
{
    QTest::addColumn<double>("halfField");
    QTest::addColumn<double>("scale");
    QTest::newRow("half field 90") << 90.0 << 0.501;
    QTest::newRow("half field 45") << 45.0 << 0.251;
    QTest::newRow("zero is held at the smallest scale") << 0.0 << 0.05;
    QTest::newRow("negative is held at the smallest scale") << -30.0 << 0.05;
    QTest::newRow("200 is held at the whole sphere") << 200.0 << 1.0;
    QTest::newRow("180 reaches the whole sphere") << 180.0 << 1.0;
}

// A new aperture sends no sigParametersChanged, so code that depends on the scale cannot wait for
// that signal.
void TestAzimuthalProjection::aperture()
{
    QFETCH(double, halfField);
    QFETCH(double, scale);
    AzimuthalProjection p;
    QSignalSpy spy(&p, &AzimuthalProjection::sigParametersChanged);
    p.setAperture(halfField);
    QVERIFY(std::abs(p.getScale() - scale) < 1e-12);
    QCOMPARE(spy.count(), 0);
    // Not a number: the aperture stays.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("aperture")));
    // The ignoreMessage() call has to come before this one. It also makes the test fail if no
    // matching warning appears.
    p.setAperture(std::numeric_limits<double>::quiet_NaN());
    QVERIFY(std::abs(p.getScale() - scale) < 1e-12);
}

// The factory takes the full field of view and the projection half of it: 180 becomes aperture 90
// and scale 0.501, 360 becomes aperture 180 and the upper limit 1. The horizon flag ends up as the
// clamp setting.
void TestAzimuthalProjection::fromFactory_data()
{
    QTest::addColumn<double>("fieldOfView");
    QTest::addColumn<bool>("onHorizon");
    QTest::addColumn<double>("scale");
    QTest::newRow("field 180 on the horizon: aperture 90, clamped") << 180.0 << true << 0.501;
    QTest::newRow("field 90 below the horizon: aperture 45, unclamped") << 90.0 << false << 0.251;
    QTest::newRow("default field 360: the whole sphere") << 360.0 << false << 1.0;
}

void TestAzimuthalProjection::fromFactory()
{
    QFETCH(double, fieldOfView);
    QFETCH(bool, onHorizon);
    QFETCH(double, scale);
    Orbiscan::Geometry::ProjectionParameters parameters;
    parameters.fieldOfView = fieldOfView;
    parameters.projectionOnHorizon = onHorizon;
    const std::unique_ptr<Orbiscan::Geometry::Projection> made(
        Orbiscan::Geometry::ProjectionFactory().createProjection(QStringLiteral("Azimuthal"), parameters));
    auto* p = dynamic_cast<AzimuthalProjection*>(made.get());
    QVERIFY(p);
    QVERIFY(std::abs(p->getScale() - scale) < 1e-12);
    QCOMPARE(p->isClampedToHorizon(), onHorizon);
    // metaObject() reports the nearest class that carries Q_OBJECT, here the base, so className()
    // does not identify this projection.
    QCOMPARE(QString::fromLatin1(p->metaObject()->className()), QStringLiteral("Orbiscan::Geometry::Projection"));
}

void TestAzimuthalProjection::project_data()
{
    QTest::addColumn<double>("fieldOfView");
    QTest::addColumn<bool>("clamp");
    QTest::addColumn<GeoCoord>("geo");
    QTest::addColumn<SceneCoord>("scene");
    QTest::addColumn<double>("radius");
    // The horizon is 90 degrees from the zenith, so its radius is 0.5 / scale. The added 0.001 in
    // the scale is what keeps it inside the rim at field 180. At field 90 it falls outside, and
    // the clamp setting decides where it goes.
    const double r180 = 0.5 / 0.501; // horizon at field 180: 0.998
    const double r90 = 0.5 / 0.251;  // horizon at field 90: 1.992
    QTest::newRow("zenith at the centre") << 180.0 << true << GeoCoord(90, 37) << SceneCoord(0.5, 0.5) << 0.0;
    QTest::newRow("field 180: north horizon just inside the top")
        << 180.0 << true << GeoCoord(0, 0) << SceneCoord(0.5, 0.5 - 0.5 * r180) << r180;
    QTest::newRow("field 180: east horizon just inside the right")
        << 180.0 << true << GeoCoord(0, 90) << SceneCoord(0.5 + 0.5 * r180, 0.5) << r180;
    QTest::newRow("field 180: elevation 45 south")
        << 180.0 << true << GeoCoord(45, 180) << SceneCoord(0.5, 0.5 + 0.125 / 0.501) << 0.25 / 0.501;
    QTest::newRow("field 90, clamped: horizon on the rim")
        << 90.0 << true << GeoCoord(0, 0) << SceneCoord(0.5, 0.0) << 1.0;
    // Unclamped, a radius above 1 has 10 added, which moves the point far off the disc but keeps
    // its distance recoverable: 1.992 becomes 11.992, so y is 0.5 - 5.996 = -5.496.
    QTest::newRow("field 90, unclamped: horizon far outside")
        << 90.0 << false << GeoCoord(0, 0) << SceneCoord(0.5, 0.5 - 0.5 * (r90 + 10.0)) << r90 + 10.0;
    QTest::newRow("field 90, unclamped: elevation 60 inside")
        << 90.0 << false << GeoCoord(60, 270) << SceneCoord(0.5 - 0.5 * (30.0 / 180.0 / 0.251), 0.5)
        << 30.0 / 180.0 / 0.251;
}

void TestAzimuthalProjection::project()
{
    QFETCH(double, fieldOfView);
    QFETCH(bool, clamp);
    QFETCH(GeoCoord, geo);
    QFETCH(SceneCoord, scene);
    QFETCH(double, radius);
    AzimuthalProjection p;
    p.setClampToHorizon(clamp);
    p.setAperture(fieldOfView / 2.0);
    const SceneCoord got = p.project(geo);
    QVERIFY2(near(got, scene, 1e-5), qPrintable(text(got)));
    QVERIFY2(std::abs(discRadius(got) - radius) < 1e-5, qPrintable(QString::number(discRadius(got), 'g', 12)));
}

void TestAzimuthalProjection::turnAboutTheZenithAgreesWithTheTurnedVector_data()
{
    QTest::addColumn<float>("turn");
    QTest::addColumn<double>("aperture");
    QTest::addColumn<bool>("clamp");
    QTest::addColumn<GeoCoord>("geo");
    const QList<GeoCoord> points{GeoCoord(90, 0),     GeoCoord(-90, 30), GeoCoord(0, 0),   GeoCoord(30, 135),
                                 GeoCoord(-20, -170), GeoCoord(60, 400), GeoCoord(95, 10), GeoCoord(-100, -45)};
    for (float turn : {0.0f, 180.0f, -35.0f}) {
        for (const GeoCoord& g : points) {
            for (double aperture : {90.0, 60.0}) {
                for (bool clamp : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("turn %1, aperture %2%3, (%4, %5)")
                                                 .arg(turn)
                                                 .arg(aperture)
                                                 .arg(clamp ? QString() : QStringLiteral(" unclamped"))
                                                 .arg(g.x())
                                                 .arg(g.y())))
                        << turn << aperture << clamp << g;
            }
        }
    }
}

// Works out the expected point a second way, from the turned unit vector. The scale is read from
// the projection itself, so a wrong scale would not show up here; aperture() checks that.
void TestAzimuthalProjection::turnAboutTheZenithAgreesWithTheTurnedVector()
{
    QFETCH(float, turn);
    QFETCH(double, aperture);
    QFETCH(bool, clamp);
    QFETCH(GeoCoord, geo);
    const QQuaternion orientation = QQuaternion::fromAxisAndAngle(0, 0, 1, turn);
    AzimuthalProjection p;
    p.setOrientation(orientation);
    p.setAperture(aperture);
    p.setClampToHorizon(clamp);
    // The elevation and the scene angle read off the turned unit vector, in its single precision.
    const QVector3D w = Orbiscan::Geometry::SphereRotation(orientation)
                            .rotateVector(Orbiscan::Geometry::SphereRotation::unitVector(geo));
    const double rho = std::sqrt(double(w.x()) * w.x() + double(w.y()) * w.y());
    const double elevation = std::atan2(double(w.z()), rho) * 180.0 / PI;
    double r = ((90.0 - elevation) / 180.0) / p.getScale();
    if (r > 1.0)
        r = clamp ? 1.0 : r + 10.0;
    // Straight up or down rho can be 0, and a fixed direction then avoids the division. With the
    // half turn of a new projection, north has w.x / rho = -1, so cosB is -1 and the point lies
    // above the centre.
    const double sinB = rho > 0.0 ? -w.y() / rho : 0.0;
    const double cosB = rho > 0.0 ? w.x() / rho : 1.0;
    const SceneCoord want(0.5 + 0.5 * r * sinB, 0.5 + 0.5 * r * cosB);
    const SceneCoord got = p.project(geo);
    QVERIFY2(near(got, want, 1e-6), qPrintable(text(got) + QStringLiteral(" for ") + text(want)));
}

// The rows undo the radius rule: elevation = 90 - radius * scale * 180. Halfway to the left rim
// the radius is 0.5, so scale 0.251 gives 90 - 22.59 = 67.41. The pushed radius 11.992 first loses
// its 10 and then gives 0.
void TestAzimuthalProjection::unproject_data()
{
    QTest::addColumn<double>("fieldOfView");
    QTest::addColumn<SceneCoord>("scene");
    QTest::addColumn<GeoCoord>("geo");
    QTest::newRow("centre is the zenith") << 180.0 << SceneCoord(0.5, 0.5) << GeoCoord(90, 0);
    QTest::newRow("field 180: top of the rim, just below the north horizon")
        << 180.0 << SceneCoord(0.5, 0.0) << GeoCoord(90.0 - 180.0 * 0.501, 0);
    QTest::newRow("field 90: pushed point comes back to the horizon")
        << 90.0 << SceneCoord(0.5, 0.5 - 0.5 * (0.5 / 0.251 + 10.0)) << GeoCoord(0, 0);
    QTest::newRow("field 90: halfway to the left rim")
        << 90.0 << SceneCoord(0.25, 0.5) << GeoCoord(90.0 - 90.0 * 0.251, 270);
}

void TestAzimuthalProjection::unproject()
{
    QFETCH(double, fieldOfView);
    QFETCH(SceneCoord, scene);
    QFETCH(GeoCoord, geo);
    AzimuthalProjection p;
    p.setClampToHorizon(false);
    p.setAperture(fieldOfView / 2.0);
    const GeoCoord got = p.unproject(scene);
    QVERIFY2(separation(got, geo) < 1e-4, qPrintable(text(got)));
}

// The lowest elevation keeps the points away from the one opposite the disc centre, which has no
// single direction on the disc. The tilted row stops at -40 because its turn can add 35 degrees:
// 90 + 40 + 35 = 165, still short of 180.
void TestAzimuthalProjection::roundTrip_data()
{
    QTest::addColumn<double>("fieldOfView");
    QTest::addColumn<QQuaternion>("orientation");
    QTest::addColumn<int>("lowestElevation");
    const QQuaternion start = QQuaternion::fromAxisAndAngle(0, 0, 1, 180);
    QTest::newRow("whole sphere, as constructed") << 360.0 << start << -85;
    QTest::newRow("field 180 unclamped: below the horizon is pushed and brought back") << 180.0 << start << -60;
    QTest::newRow("field 90, tilted sky") << 90.0 << QQuaternion::fromAxisAndAngle(1, -1, 0.3f, 35) * start << -40;
}

void TestAzimuthalProjection::roundTrip()
{
    QFETCH(double, fieldOfView);
    QFETCH(QQuaternion, orientation);
    QFETCH(int, lowestElevation);
    AzimuthalProjection p;
    // Clamping would put all points beyond the field on the rim and lose their elevation, so they
    // could not come back.
    p.setClampToHorizon(false);
    p.setAperture(fieldOfView / 2.0);
    p.setOrientation(orientation);
    int checked = 0;
    for (int el = lowestElevation; el <= 90; el += 5) {
        for (int az = 0; az < 360; az += 15) {
            const GeoCoord g(el, az);
            const GeoCoord back = p.unproject(p.project(g));
            QVERIFY2(separation(back, g) < 1e-3, qPrintable(text(g) + QStringLiteral(" -> ") + text(back)));
            ++checked;
        }
    }
    // Catches loops that run almost empty after a change to the rows. The smallest grid has 27
    // elevations times 24 azimuths, 648 points.
    QVERIFY(checked > 400);
}

// The rim test switches between the second and third rows: y = 0.000006 is radius 0.999988 and no
// cut, y = 0 is radius 1 and a cut. One end on or beyond the rim is enough.
void TestAzimuthalProjection::cutSegment_data()
{
    QTest::addColumn<SceneCoord>("a");
    QTest::addColumn<SceneCoord>("b");
    QTest::addColumn<bool>("cuts");
    QTest::newRow("both well inside") << SceneCoord(0.5, 0.5) << SceneCoord(0.6, 0.7) << false;
    QTest::newRow("just inside the rim") << SceneCoord(0.5, 0.000006) << SceneCoord(0.5, 0.5) << false;
    QTest::newRow("first end on the rim") << SceneCoord(0.5, 0.0) << SceneCoord(0.5, 0.5) << true;
    QTest::newRow("second end on the rim") << SceneCoord(0.4, 0.5) << SceneCoord(1.0, 0.5) << true;
    QTest::newRow("second end pushed far outside") << SceneCoord(0.4, 0.5) << SceneCoord(0.5, -5.5) << true;
}

// A cut does not yield the point where the segment meets the rim: the edge points are the two ends
// as given and t is 0.5. The starting value -7 shows whether t was written when there is no cut.
void TestAzimuthalProjection::cutSegment()
{
    QFETCH(SceneCoord, a);
    QFETCH(SceneCoord, b);
    QFETCH(bool, cuts);
    AzimuthalProjection p;
    SceneCoord edgeA(-7, -7);
    SceneCoord edgeB(-7, -7);
    double t = -7;
    QCOMPARE(p.cutSegment(a, b, &edgeA, &edgeB, &t), cuts);
    if (!cuts) {
        QCOMPARE(t, -7.0);
        return;
    }
    QCOMPARE(edgeA, a);
    QCOMPARE(edgeB, b);
    QCOMPARE(t, 0.5);
}

void TestAzimuthalProjection::dragFromZenith()
{
    // From the centre (the zenith direction) to a quarter of the disc below it: the trackball
    // takes the disc radius 0.5 as the angle, 0.5 rad about the y axis.
    AzimuthalProjection p;
    const QQuaternion before = p.orientation();
    QSignalSpy spy(&p, &AzimuthalProjection::sigParametersChanged);
    p.moveCentre(SceneCoord(0.5, 0.5), SceneCoord(0.5, 0.75));
    QCOMPARE(spy.count(), 1);
    // The new turn stands to the left of the old orientation, so it acts after it, about an axis
    // fixed to the disc and not to the sky.
    const QQuaternion expected = QQuaternion::fromAxisAndAngle(0, 1, 0, float(0.5 * 180.0 / PI)) * before;
    QVERIFY(sameRotation(p.orientation(), expected, 1e-6f));
}

// The flag holds back setOrientation() but not moveCentre(), so a caller that wants a fixed view
// must check canMoveCentre() before passing on a drag.
void TestAzimuthalProjection::dragIgnoresMovableFlag()
{
    AzimuthalProjection p;
    p.setCanMoveCentre(false);
    const QQuaternion before = p.orientation();
    p.moveCentre(SceneCoord(0.4, 0.4), SceneCoord(0.6, 0.45));
    QVERIFY(!sameRotation(p.orientation(), before, 1e-4f));
}

void TestAzimuthalProjection::zeroLengthDrag_data()
{
    QTest::addColumn<SceneCoord>("from");
    QTest::addColumn<SceneCoord>("to");
    QTest::addColumn<bool>("moves");
    QTest::newRow("zero-length drag at the centre") << SceneCoord(0.5, 0.5) << SceneCoord(0.5, 0.5) << false;
    QTest::newRow("zero-length drag off centre") << SceneCoord(0.3, 0.7) << SceneCoord(0.3, 0.7) << false;
    // A few millionths apart: the single-precision dot product rounds to just above 1.
    QTest::newRow("tiny drag, dot product above 1")
        << SceneCoord(0.3002, 0.41013) << SceneCoord(0.30021, 0.410123) << true;
}

// The orientation must stay finite and, within 1e-6, unchanged in all three rows. The tiny drag
// still sends its signal, so a signal does not prove a visible turn.
void TestAzimuthalProjection::zeroLengthDrag()
{
    QFETCH(SceneCoord, from);
    QFETCH(SceneCoord, to);
    QFETCH(bool, moves);
    AzimuthalProjection p;
    const QQuaternion before = p.orientation();
    QSignalSpy spy(&p, &AzimuthalProjection::sigParametersChanged);
    p.moveCentre(from, to);
    const QQuaternion after = p.orientation();
    QVERIFY(std::isfinite(after.scalar()) && std::isfinite(after.x()) && std::isfinite(after.y()) &&
            std::isfinite(after.z()));
    QVERIFY(sameRotation(after, before, 1e-6f));
    QCOMPARE(spy.count(), moves ? 1 : 0);
    const SceneCoord zenith = p.project(GeoCoord(90, 0));
    QVERIFY2(near(zenith, SceneCoord(0.5, 0.5), 1e-4), qPrintable(text(zenith)));
}

// With the flag off the call is dropped without a signal. With it on, the given orientation
// replaces the old one and is not combined with it, so the half turn from construction is gone.
void TestAzimuthalProjection::setOrientationNeedsMovableCentre()
{
    AzimuthalProjection p;
    const QQuaternion before = p.orientation();
    p.setCanMoveCentre(false);
    QSignalSpy spy(&p, &AzimuthalProjection::sigParametersChanged);
    p.setOrientation(QQuaternion::fromAxisAndAngle(1, 0, 0, 30));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(p.orientation(), before);
    p.setCanMoveCentre(true);
    p.setOrientation(QQuaternion::fromAxisAndAngle(1, 0, 0, 30));
    QCOMPARE(spy.count(), 1);
    QVERIFY(sameRotation(p.orientation(), QQuaternion::fromAxisAndAngle(1, 0, 0, 30), 1e-6f));
}

// A ring comes back closed, its first point repeated, so three corners give four points, while a
// polyline keeps three. The horizon corners lie at radius 0.998, inside the rim. A single point
// gives no shape.
void TestAzimuthalProjection::ringsAndPaths()
{
    AzimuthalProjection p;
    const QVector<QPointF> three{{90, 0}, {0, 0}, {0, 90}};
    const QVector<QPointF> expected{{0.5, 0.5}, {0.5, 0.5 - 0.25 / 0.501}, {0.5 + 0.25 / 0.501, 0.5}};
    const QList<QPolygonF> rings = p.projectPolygon(three, true, 2);
    QCOMPARE(rings.size(), 1);
    QCOMPARE(rings[0].size(), 4);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(near(rings[0][i], expected[i], 1e-5), qPrintable(text(rings[0][i])));
    QCOMPARE(rings[0][3], rings[0][0]);
    const QList<QPolygonF> paths = p.projectPolyline(three);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths[0].size(), 3);
    QVERIFY(p.projectPolygon({{10, 10}}, false, 0).isEmpty());
    QVERIFY(p.projectPolyline({{10, 10}}).isEmpty());
}

// White is neither of the painted colours, so an unpainted pixel fails. Pixel (50, 3) lies at
// about 0.93 of the disc radius and (2, 2) at about 1.34, both well away from the rim, where
// smoothing could blend the colours.
void TestAzimuthalProjection::paintsOneDisc()
{
    AzimuthalProjection p;
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(100, 100);
        p.paintBackground(&painter, QRectF(0, 0, 1, 1));
    }
    QCOMPARE(QColor(image.pixel(50, 50)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(50, 3)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::darkGray));
    QCOMPARE(QColor(image.pixel(97, 97)), QColor(Qt::darkGray));
}

QTEST_MAIN(TestAzimuthalProjection)
#include "tst_AzimuthalProjection.moc"
