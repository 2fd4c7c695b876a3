/*
 * Checks the polar map, which draws the two hemispheres as orthographic discs side by side in a
 * scene 2 wide and 1 high, north on the left and south on the right. The tests go from single
 * points, both ways, to dragging the map, to cutting segments, lines and rings where they pass
 * from one disc to the other, and end with the painted background. Expected positions are worked
 * out here from the formula of the discs or read off a turned unit vector, so they do not rest on
 * the code under test. The rim helpers give that formula for the equator, where both discs show
 * the same points.
 */
#include "ProjectionChecks.h"

#include "Geometry/PolarProjection.h"
#include "Geometry/SphereRotation.h"

#include <MathTools.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using Orbiscan::Geometry::GeoCoord;
using Orbiscan::Geometry::PolarProjection;
using Orbiscan::Geometry::SceneCoord;

using namespace ProjectionChecks;

namespace {

// Scene image of a latitude-0 point on the rim, left (north) or right (south) disc.
SceneCoord northRim(double lon)
{
    return SceneCoord(0.5 + 0.5 * std::cos(rad(lon)), 0.5 - 0.5 * std::sin(rad(lon)));
}

SceneCoord southRim(double lon)
{
    // The mirror image of northRim() at x = 1: the same height, with x replaced by 2 - x.
    // Longitude 90 is at the top of both discs, while longitude 0 touches the line between them
    // from either side.
    return SceneCoord(1.5 - 0.5 * std::cos(rad(lon)), 0.5 - 0.5 * std::sin(rad(lon)));
}

// The longitude of a rim point of the given disc, read back from the projection's formula.
double rimLongitude(const SceneCoord& p, int disc)
{
    if (disc == 0)
        return -std::atan2(p.y() - 0.5, p.x() - 0.5) * 180.0 / PI;
    // The mirrored x turns the angle by half a circle, which the 180 undoes. At longitude -90 the
    // angle is 90, the sum is 270, and the folding below brings it back to -90.
    double lon = std::atan2(p.y() - 0.5, p.x() - 1.5) * 180.0 / PI + 180.0;
    if (lon > 180.0)
        lon -= 360.0;
    return lon;
}

} // namespace

Q_DECLARE_METATYPE(QVector<QPointF>)

class TestPolarProjection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describesItself();
    void setOrientationChecks_data();
    void setOrientationChecks();
    void project_data();
    void project();
    void turnAboutThePoleAgreesWithTheTurnedVector_data();
    void turnAboutThePoleAgreesWithTheTurnedVector();
    void unproject_data();
    void unproject();
    void roundTrip_data();
    void roundTrip();
    void dragFollowsPointer_data();
    void dragFollowsPointer();
    void dragRefused_data();
    void dragRefused();
    void tinyDragStaysFinite();
    void cutSegment_data();
    void cutSegment();
    void projectPolyline_data();
    void projectPolyline();
    void ringInOneHemisphere();
    void ringAcrossEquator_data();
    void ringAcrossEquator();
    void paintsTwoDiscs();
};

void TestPolarProjection::describesItself()
{
    PolarProjection p;
    QCOMPARE(p.getName(), QStringLiteral("Polar"));
    QCOMPARE(p.getWidth(), 2.0);
    QCOMPARE(p.getHeight(), 1.0);
    QVERIFY(p.canMoveCentre());
    QVERIFY(!p.isCylindrical());
    QVERIFY(!p.isSpherical());
    QCOMPARE(p.horizontalAxisName(), QStringLiteral("Longitude"));
    QCOMPARE(p.verticalAxisName(), QStringLiteral("Latitude"));
    QCOMPARE(p.orientation(), QQuaternion());
    QCOMPARE(p.centreLongitude(), 0.0);
    // Both points lie in the same disc, and still no direction is reported for this map.
    QVERIFY(p.sceneDirection(SceneCoord(0.2, 0.5), SceneCoord(0.8, 0.5)).isNull());
}

void TestPolarProjection::setOrientationChecks_data()
{
    ProjectionChecks::orientationData();
}

void TestPolarProjection::setOrientationChecks()
{
    PolarProjection p;
    ProjectionChecks::checkOrientation(p);
}

void TestPolarProjection::project_data()
{
    QTest::addColumn<QQuaternion>("orientation");
    QTest::addColumn<GeoCoord>("geo");
    QTest::addColumn<SceneCoord>("scene");
    const QQuaternion identity;
    QTest::newRow("north pole at the left disc centre") << identity << GeoCoord(90, 0) << SceneCoord(0.5, 0.5);
    QTest::newRow("south pole at the right disc centre") << identity << GeoCoord(-90, 0) << SceneCoord(1.5, 0.5);
    QTest::newRow("lat 45 on the prime meridian")
        << identity << GeoCoord(45, 0) << SceneCoord(0.5 + 0.5 * std::cos(rad(45)), 0.5);
    // Latitude 0 lies on both rims, and project() has to choose one: it goes to the southern disc,
    // since only points strictly north of the equator go to the left.
    QTest::newRow("equator at lon 90 on the top of the right rim") << identity << GeoCoord(0, 90) << SceneCoord(1.5, 0);
    QTest::newRow("lat 30 lon 90 above the north pole")
        << identity << GeoCoord(30, 90) << SceneCoord(0.5, 0.5 - 0.5 * std::cos(rad(30)));
    // The radius is 0.5 x cos(60) = 0.25. In the mirrored disc longitude 180 points to the right,
    // so x is 1.5 + 0.25.
    QTest::newRow("lat -60 lon 180 right of the south pole") << identity << GeoCoord(-60, 180) << SceneCoord(1.75, 0.5);
    // A quarter turn about y brings the point (0, 0) onto the north pole.
    const QQuaternion tilt = QQuaternion::fromAxisAndAngle(0, 1, 0, -90);
    QTest::newRow("tilted: lat 0 lon 0 at the left disc centre") << tilt << GeoCoord(0, 0) << SceneCoord(0.5, 0.5);
    QTest::newRow("tilted: lat 0 lon 180 at the right disc centre") << tilt << GeoCoord(0, 180) << SceneCoord(1.5, 0.5);
    // A turn about the polar axis shifts longitudes only.
    const QQuaternion spin = QQuaternion::fromAxisAndAngle(0, 0, 1, 30);
    // Longitude 60 plus the turn of 30 gives 90, straight above the disc centre at a distance of
    // 0.5 x cos(60) = 0.25.
    QTest::newRow("spun 30: lat 60 lon 60 lies at lon 90")
        << spin << GeoCoord(60, 60) << SceneCoord(0.5, 0.5 - 0.5 * std::cos(rad(60)));
}

void TestPolarProjection::project()
{
    QFETCH(QQuaternion, orientation);
    QFETCH(GeoCoord, geo);
    QFETCH(SceneCoord, scene);
    PolarProjection p;
    p.setOrientation(orientation);
    const SceneCoord got = p.project(geo);
    QVERIFY2(near(got, scene, 1e-6), qPrintable(text(got)));
}

void TestPolarProjection::turnAboutThePoleAgreesWithTheTurnedVector_data()
{
    QTest::addColumn<float>("turn");
    QTest::addColumn<GeoCoord>("geo");
    // The points include latitudes a hair north and south of the equator, which must land in
    // different discs, both poles, longitudes beyond 180 and latitudes beyond the poles.
    const QList<GeoCoord> points{GeoCoord(0, 0),      GeoCoord(0, 135),  GeoCoord(1e-9, 20), GeoCoord(-1e-9, 20),
                                 GeoCoord(90, 0),     GeoCoord(-90, 77), GeoCoord(45, -170), GeoCoord(-33, 181),
                                 GeoCoord(89.9, 360), GeoCoord(120, 10), GeoCoord(-100, -45)};
    for (float turn : {0.0f, 30.0f, -135.0f, 180.0f}) {
        for (const GeoCoord& g : points)
            QTest::newRow(qPrintable(QStringLiteral("turn %1, (%2, %3)").arg(turn).arg(g.x()).arg(g.y()))) << turn << g;
    }
}

void TestPolarProjection::turnAboutThePoleAgreesWithTheTurnedVector()
{
    QFETCH(float, turn);
    QFETCH(GeoCoord, geo);
    const QQuaternion orientation = QQuaternion::fromAxisAndAngle(0, 0, 1, turn);
    PolarProjection p;
    p.setOrientation(orientation);
    // The orthographic point read off the turned unit vector, in the vector's single precision.
    const QVector3D w = Orbiscan::Geometry::SphereRotation(orientation)
                            .rotateVector(Orbiscan::Geometry::SphereRotation::unitVector(geo));
    // The rotated vector is in single precision and not exactly of unit length, so it is
    // normalised in double before the disc position is taken from it.
    const double length = std::sqrt(double(w.x()) * w.x() + double(w.y()) * w.y() + double(w.z()) * w.z());
    const double hx = 0.5 * w.x() / length;
    const double hy = 0.5 * w.y() / length;
    // z decides the disc: positive goes left, zero or negative goes right, with x mirrored. The
    // choice must match that of project(), or points at the equator would differ by a whole disc.
    const SceneCoord want = w.z() > 0.0f ? SceneCoord(0.5 + hx, 0.5 - hy) : SceneCoord(1.5 - hx, 0.5 - hy);
    const SceneCoord got = p.project(geo);
    QVERIFY2(near(got, want, 1e-6), qPrintable(text(got) + QStringLiteral(" for ") + text(want)));
}

void TestPolarProjection::unproject_data()
{
    QTest::addColumn<SceneCoord>("scene");
    QTest::addColumn<GeoCoord>("geo");
    QTest::newRow("left disc centre is the north pole") << SceneCoord(0.5, 0.5) << GeoCoord(90, 0);
    QTest::newRow("right disc centre is the south pole") << SceneCoord(1.5, 0.5) << GeoCoord(-90, 0);
    // An offset of 0.25 is half the disc radius, and the cosine of the latitude is that ratio:
    // acos(0.5) = 60 degrees.
    QTest::newRow("half radius right of the north pole") << SceneCoord(0.75, 0.5) << GeoCoord(60, 0);
    QTest::newRow("half radius above the north pole") << SceneCoord(0.5, 0.25) << GeoCoord(60, 90);
    QTest::newRow("half radius below the south pole") << SceneCoord(1.5, 0.75) << GeoCoord(-60, -90);
}

void TestPolarProjection::unproject()
{
    QFETCH(SceneCoord, scene);
    QFETCH(GeoCoord, geo);
    PolarProjection p;
    const GeoCoord got = p.unproject(scene);
    // Compared through separation() and not coordinate by coordinate, because a pole has no
    // definite longitude.
    QVERIFY2(separation(got, geo) < 1e-4, qPrintable(text(got)));
}

void TestPolarProjection::roundTrip_data()
{
    QTest::addColumn<QQuaternion>("orientation");
    QTest::newRow("identity") << QQuaternion();
    QTest::newRow("spun 35 about the polar axis") << QQuaternion::fromAxisAndAngle(0, 0, 1, 35);
    QTest::newRow("tilted 50 about an oblique axis") << QQuaternion::fromAxisAndAngle(1, 2, 0.5f, 50);
}

void TestPolarProjection::roundTrip()
{
    QFETCH(QQuaternion, orientation);
    PolarProjection p;
    p.setOrientation(orientation);
    // The turned vector below is only used to choose the points, so it needs the same rotation as
    // the projection, with unit length.
    const QQuaternion q = orientation.normalized();
    int checked = 0;
    for (int lat = -85; lat <= 85; lat += 10) {
        for (int lon = -180; lon < 180; lon += 15) {
            const GeoCoord g(lat, lon);
            // Close to the turned equator the orthographic radius is flat in latitude, and single
            // precision cannot bring the latitude back: leave out points within 5 degrees of it.
            const QVector3D v =
                q.rotatedVector(QVector3D(float(std::cos(rad(lat)) * std::cos(rad(lon))),
                                          float(std::cos(rad(lat)) * std::sin(rad(lon))), float(std::sin(rad(lat)))));
            // The radius is 0.5 x cos(latitude), whose slope is zero at the equator: a tiny error
            // in the radius there means a large one in latitude.
            if (std::abs(v.z()) < std::sin(rad(5)))
                continue;
            const GeoCoord back = p.unproject(p.project(g));
            QVERIFY2(separation(back, g) < 1e-3, qPrintable(text(g) + QStringLiteral(" -> ") + text(back)));
            ++checked;
        }
    }
    // The grid has 18 x 24 = 432 points. This guards against the skipping above leaving too few of
    // them to prove anything.
    QVERIFY(checked > 300);
}

void TestPolarProjection::dragFollowsPointer_data()
{
    QTest::addColumn<QQuaternion>("start");
    QTest::addColumn<SceneCoord>("from");
    QTest::addColumn<SceneCoord>("to");
    QTest::newRow("within the left disc") << QQuaternion() << SceneCoord(0.6, 0.45) << SceneCoord(0.4, 0.55);
    QTest::newRow("within the right disc") << QQuaternion() << SceneCoord(1.6, 0.4) << SceneCoord(1.45, 0.6);
    QTest::newRow("left disc, already tilted")
        << QQuaternion::fromAxisAndAngle(1, 1, 0, 40) << SceneCoord(0.3, 0.3) << SceneCoord(0.55, 0.7);
}

void TestPolarProjection::dragFollowsPointer()
{
    QFETCH(QQuaternion, start);
    QFETCH(SceneCoord, from);
    QFETCH(SceneCoord, to);
    PolarProjection p;
    p.setOrientation(start);
    // Taken before the drag: this is the place on the globe under the pointer, and it has to be
    // under the pointer again afterwards.
    const GeoCoord grabbed = p.unproject(from);
    QSignalSpy spy(&p, &PolarProjection::sigParametersChanged);
    p.moveCentre(from, to);
    // One drag changes the orientation once, so listeners must hear of it once.
    QCOMPARE(spy.count(), 1);
    const SceneCoord got = p.project(grabbed);
    QVERIFY2(near(got, to, 1e-4), qPrintable(text(got)));
}

void TestPolarProjection::dragRefused_data()
{
    QTest::addColumn<SceneCoord>("from");
    QTest::addColumn<SceneCoord>("to");
    QTest::newRow("from the left disc into the right") << SceneCoord(0.5, 0.5) << SceneCoord(1.5, 0.5);
    QTest::newRow("from the right disc into the left") << SceneCoord(1.2, 0.5) << SceneCoord(0.8, 0.5);
    // (0.02, 0.02) is 0.68 from the disc centre, outside the radius of 0.5, so there is no point
    // on the globe to take hold of.
    QTest::newRow("from outside the left disc") << SceneCoord(0.02, 0.02) << SceneCoord(0.5, 0.5);
    QTest::newRow("to outside the right disc") << SceneCoord(1.5, 0.5) << SceneCoord(1.98, 0.98);
    QTest::newRow("from the line between the discs") << SceneCoord(1.0, 0.5) << SceneCoord(0.7, 0.5);
    // Without any movement there is no axis to turn about, so a drag of zero length must change
    // nothing and send no signal.
    QTest::newRow("zero-length drag at the left disc centre") << SceneCoord(0.5, 0.5) << SceneCoord(0.5, 0.5);
    QTest::newRow("zero-length drag in the right disc") << SceneCoord(1.7, 0.3) << SceneCoord(1.7, 0.3);
}

void TestPolarProjection::dragRefused()
{
    QFETCH(SceneCoord, from);
    QFETCH(SceneCoord, to);
    PolarProjection p;
    // An orientation other than the identity, so that a refused drag which reset the map would be
    // noticed as well.
    const QQuaternion start = QQuaternion::fromAxisAndAngle(0.3f, -1, 0.2f, 25);
    p.setOrientation(start);
    // Read back from the projection and not taken from `start`, so the later comparison is with
    // the value as it is stored.
    const QQuaternion before = p.orientation();
    QSignalSpy spy(&p, &PolarProjection::sigParametersChanged);
    p.moveCentre(from, to);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(p.orientation(), before);
}

void TestPolarProjection::tinyDragStaysFinite()
{
    // Two pointer positions a few millionths apart whose single-precision sphere points have a
    // dot product that rounds to just above 1: the turn is by zero, never by acos(> 1).
    PolarProjection p;
    const QQuaternion before = p.orientation();
    QSignalSpy spy(&p, &PolarProjection::sigParametersChanged);
    p.moveCentre(SceneCoord(0.3006, 0.41039), SceneCoord(0.300632, 0.4103676));
    // Unlike a drag of zero length, this one has two different ends. It counts as a move and is
    // signalled even if the turn comes out as zero.
    QCOMPARE(spy.count(), 1);
    const QQuaternion after = p.orientation();
    QVERIFY(std::isfinite(after.scalar()) && std::isfinite(after.x()) && std::isfinite(after.y()) &&
            std::isfinite(after.z()));
    // A quaternion and its negative describe the same rotation, so the absolute value of the
    // product is what must be close to 1.
    QVERIFY(std::abs(QQuaternion::dotProduct(before, after)) > 1.0f - 1e-6f);
    const SceneCoord pole = p.project(GeoCoord(90, 0));
    QVERIFY2(near(pole, SceneCoord(0.5, 0.5), 1e-4), qPrintable(text(pole)));
}

void TestPolarProjection::cutSegment_data()
{
    QTest::addColumn<SceneCoord>("a");
    QTest::addColumn<SceneCoord>("b");
    QTest::addColumn<bool>("cuts");
    QTest::addColumn<SceneCoord>("edgeA");
    QTest::addColumn<SceneCoord>("edgeB");
    QTest::addColumn<double>("t");
    const SceneCoord none;
    QTest::newRow("both in the left disc")
        << SceneCoord(0.3, 0.5) << SceneCoord(0.7, 0.4) << false << none << none << 0.0;
    QTest::newRow("both in the right disc")
        << SceneCoord(1.3, 0.5) << SceneCoord(1.7, 0.4) << false << none << none << 0.0;
    // (10, 90) and (-10, 90): their great circle meets the equator at (0, 90), the top of both rims.
    const double d10 = 0.5 - 0.5 * std::cos(rad(10));
    // Here the mean direction of the two ends lies on the equator itself, so the cut falls on the
    // rims and the two parts are equally long.
    QTest::newRow("north to south, symmetric about the equator")
        << SceneCoord(0.5, d10) << SceneCoord(1.5, d10) << true << SceneCoord(0.5, 0.0) << SceneCoord(1.5, 0.0) << 0.5;
    // (20, 90) and (-10, 90): the mean direction lies at (5, 90), not on the rim.
    const double d20 = 0.5 - 0.5 * std::cos(rad(20));
    const double d5 = 0.5 - 0.5 * std::cos(rad(5));
    // The share of the drawn length that lies before the cut: 0.02825 in the left disc against
    // 0.00569 in the right one gives about 0.832.
    const double tAsym = (d20 - d5) / ((d20 - d5) + (d10 - d5));
    QTest::newRow("north to south, asymmetric")
        << SceneCoord(0.5, d20) << SceneCoord(1.5, d10) << true << SceneCoord(0.5, d5) << SceneCoord(1.5, d5) << tAsym;
    // The reversed segment swaps the two edge points and turns the share into its complement,
    // about 0.168.
    QTest::newRow("south to north, asymmetric") << SceneCoord(1.5, d10) << SceneCoord(0.5, d20) << true
                                                << SceneCoord(1.5, d5) << SceneCoord(0.5, d5) << 1.0 - tAsym;
    // Both ends on the line between the discs, on the cut point itself: no distance to share.
    QTest::newRow("both ends on the cut point")
        << SceneCoord(1.0, 0.5) << SceneCoord(1.0, 0.5) << true << SceneCoord(1.0, 0.5) << SceneCoord(1.0, 0.5) << 0.5;
}

void TestPolarProjection::cutSegment()
{
    QFETCH(SceneCoord, a);
    QFETCH(SceneCoord, b);
    QFETCH(bool, cuts);
    QFETCH(SceneCoord, edgeA);
    QFETCH(SceneCoord, edgeB);
    QFETCH(double, t);
    PolarProjection p;
    // Marker values that no cut can produce, used to see whether the outputs were written.
    const SceneCoord untouched(-7, -7);
    SceneCoord gotA = untouched;
    SceneCoord gotB = untouched;
    double gotT = -7;
    QCOMPARE(p.cutSegment(a, b, &gotA, &gotB, &gotT), cuts);
    if (!cuts) {
        // Without a cut the outputs must keep what the caller put into them.
        QCOMPARE(gotA, untouched);
        QCOMPARE(gotT, -7.0);
        return;
    }
    QVERIFY2(near(gotA, edgeA, 1e-6), qPrintable(text(gotA)));
    QVERIFY2(near(gotB, edgeB, 1e-6), qPrintable(text(gotB)));
    // The two edge points are images of one place, so they mirror each other at x = 1. The
    // comparison is made without the tolerance used above, to show that one is derived from the
    // other.
    QCOMPARE(gotB.x(), 2.0 - gotA.x());
    QVERIFY2(std::isfinite(gotT) && std::abs(gotT - t) < 1e-5, qPrintable(QString::number(gotT)));
}

void TestPolarProjection::projectPolyline_data()
{
    QTest::addColumn<QVector<QPointF>>("path");
    QTest::addColumn<QVector<int>>("pieceSizes");
    // A single point makes no line, so not even a piece of one point is returned.
    QTest::newRow("one point") << QVector<QPointF>{{40, 0}} << QVector<int>{};
    QTest::newRow("wholly in the north") << QVector<QPointF>{{40, 0}, {50, 10}, {60, 20}} << QVector<int>{3};
    // A path of several points behaves differently from the single point above: a piece of one
    // point is kept when it results from a crossing.
    QTest::newRow("crossing once, leaving a piece of one point")
        << QVector<QPointF>{{10, 90}, {-10, 90}, {-20, 90}} << QVector<int>{1, 2};
    // The path goes north, south and north again, so it falls into three pieces with 2, 2 and 1
    // points.
    QTest::newRow("crossing there and back")
        << QVector<QPointF>{{10, 0}, {20, 0}, {-10, 0}, {-5, 10}, {30, 10}} << QVector<int>{2, 2, 1};
}

void TestPolarProjection::projectPolyline()
{
    QFETCH(QVector<QPointF>, path);
    QFETCH(QVector<int>, pieceSizes);
    PolarProjection p;
    const QList<QPolygonF> pieces = p.projectPolyline(path);
    QCOMPARE(pieces.size(), pieceSizes.size());
    // Runs on across the pieces, so together they must hold the points of the path in order, once
    // each, with no point added at a crossing.
    int k = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        QCOMPARE(pieces[i].size(), pieceSizes[i]);
        for (const QPointF& s : pieces[i]) {
            const GeoCoord g = path[k++];
            const double r = 0.5 * std::cos(rad(g.x()));
            const SceneCoord expected =
                g.x() > 0 ? SceneCoord(0.5 + r * std::cos(rad(g.y())), 0.5 - r * std::sin(rad(g.y())))
                          : SceneCoord(1.5 - r * std::cos(rad(g.y())), 0.5 - r * std::sin(rad(g.y())));
            QVERIFY2(near(s, expected, 1e-6), qPrintable(text(s)));
        }
    }
}

void TestPolarProjection::ringInOneHemisphere()
{
    PolarProjection p;
    // The first corner is given twice, and the result must hold it once: three points are expected
    // from four. All lie at latitude 60, at a distance of 0.25 from the disc centre.
    const QVector<QPointF> ring{{60, 0}, {60, 0}, {60, 90}, {60, 180}};
    const QList<QPolygonF> polygons = p.projectPolygon(ring, false, 0);
    QCOMPARE(polygons.size(), 1);
    const QVector<QPointF> expected{{0.75, 0.5}, {0.5, 0.25}, {0.25, 0.5}};
    QCOMPARE(polygons[0].size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(near(polygons[0][i], expected[i], 1e-6), qPrintable(text(polygons[0][i])));
}

void TestPolarProjection::ringAcrossEquator_data()
{
    QTest::addColumn<QVector<QPointF>>("ring");
    QTest::addColumn<double>("halfWidth");
    QTest::addColumn<int>("northFirst");
    // (lat, lon) corners of a box from -w to w in longitude and -10 to 10 in latitude.
    const auto box = [](double w, bool counterClockwise) {
        // Starts in the south at -w, runs east, crosses to the north at +w, and returns to the
        // south at -w.
        QVector<QPointF> r{{-10, -w}, {-10, w}, {10, w}, {10, -w}};
        if (!counterClockwise)
            std::reverse(r.begin(), r.end());
        return r;
    };
    // The last column says which polygon comes first. In both directions it is the one for the
    // disc entered at the first crossing: this ring starts in the south and enters the north, its
    // reverse does the opposite.
    QTest::newRow("box 20 wide, counter-clockwise") << box(10, true) << 10.0 << 1;
    QTest::newRow("box 20 wide, clockwise") << box(10, false) << 10.0 << 0;
    // The inside of this ring covers 200 degrees of the equator. Closing the rim by the shorter
    // way, 160 degrees round the back, would fill the wrong part of the disc.
    QTest::newRow("box 200 wide: the rim arcs take the long way") << box(100, true) << 100.0 << 1;
    QTest::newRow("box 200 wide, clockwise") << box(100, false) << 100.0 << 0;
}

void TestPolarProjection::ringAcrossEquator()
{
    QFETCH(QVector<QPointF>, ring);
    QFETCH(double, halfWidth);
    QFETCH(int, northFirst);
    PolarProjection p;
    const QList<QPolygonF> polygons = p.projectPolygon(ring, false, 0);
    QCOMPARE(polygons.size(), 2);
    // Sorts the pair by hemisphere, so that the checks below can be written once for both
    // directions of the ring.
    const QPolygonF& north = polygons[northFirst ? 0 : 1];
    const QPolygonF& south = polygons[northFirst ? 1 : 0];
    // Every arc of 2 w degrees has trunc(2 w / 360 x 512) points.
    const int arcPoints = int(2.0 * halfWidth / 360.0 * 512.0);
    // Two corners, the two rim crossings, the arc.
    QCOMPARE(north.size(), 4 + arcPoints);
    // For the narrow box the arc has 28 points (20 / 360 x 512 = 28.4), so each polygon has 32.
    // For the wide one it has 284, so each has 288.
    QCOMPARE(south.size(), 4 + arcPoints);
    for (int disc = 0; disc < 2; ++disc) {
        const QPolygonF& polygon = disc == 0 ? north : south;
        const SceneCoord centre(disc == 0 ? 0.5 : 1.5, 0.5);
        int onRim = 0;
        for (const QPointF& s : polygon) {
            QVERIFY2(disc == 0 ? s.x() <= 1.0 : s.x() >= 1.0, qPrintable(text(s)));
            // Skips the corners, which at latitude 10 lie 0.0076 inside the rim. What remains are
            // the two crossings and the points of the arc.
            if (std::abs(QLineF(centre, s).length() - 0.5) > 1e-9)
                continue;
            ++onRim;
            // The rim is closed through the inside of the ring, between its two meridians.
            const double lon = rimLongitude(s, disc);
            // An arc that took the wrong way round would have points beyond the side meridians, up
            // to longitude 180.
            QVERIFY2(std::abs(lon) <= halfWidth + 1e-6,
                     qPrintable(text(s) + QStringLiteral(" lon ") + QString::number(lon)));
        }
        QCOMPARE(onRim, arcPoints + 2);
    }
    // The corners themselves, in the disc of their hemisphere.
    const double r10 = 0.5 * std::cos(rad(10));
    const SceneCoord northCorner(0.5 + r10 * std::cos(rad(halfWidth)), 0.5 - r10 * std::sin(rad(halfWidth)));
    const SceneCoord southCorner(1.5 - r10 * std::cos(rad(halfWidth)), 0.5 - r10 * std::sin(rad(halfWidth)));
    // The corners are searched for and not looked up by index, because the position at which a
    // polygon starts is not part of what is tested.
    QVERIFY(std::any_of(north.begin(), north.end(), [&](const QPointF& s) { return near(s, northCorner, 1e-6); }));
    QVERIFY(std::any_of(south.begin(), south.end(), [&](const QPointF& s) { return near(s, southCorner, 1e-6); }));
    QVERIFY(
        std::any_of(north.begin(), north.end(), [&](const QPointF& s) { return near(s, northRim(halfWidth), 1e-6); }));
    QVERIFY(
        std::any_of(south.begin(), south.end(), [&](const QPointF& s) { return near(s, southRim(-halfWidth), 1e-6); }));
}

void TestPolarProjection::paintsTwoDiscs()
{
    PolarProjection p;
    // The scene is 2 by 1, so with a scale of 100 a pixel's position divided by 100 is its scene
    // position. Pixel (150, 50) is the centre of the right disc.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block destroys the painter, which ends the painting, before the pixels are
        // read.
        QPainter painter(&image);
        painter.scale(100, 100);
        p.paintBackground(&painter, QRectF(0, 0, 2, 1));
    }
    QCOMPARE(QColor(image.pixel(50, 50)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(150, 50)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::darkGray));
    // Near the top of the line between the discs, 69 pixels from both centres and so outside the
    // radius of 50. The area around the discs has its own colour.
    QCOMPARE(QColor(image.pixel(100, 3)), QColor(Qt::darkGray));
    QCOMPARE(QColor(image.pixel(197, 97)), QColor(Qt::darkGray));
}

QTEST_MAIN(TestPolarProjection)
#include "tst_PolarProjection.moc"
