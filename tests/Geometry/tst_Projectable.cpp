/*
 * Checks how nodes of a transform tree turn positions into scene points. Nearly every test builds
 * a small tree on the stack, declares one node the root, and compares what reaches the projection
 * with values worked out by hand. The fake projection returns latitude as x and longitude as y, so
 * expected points are plain angles in degrees. The current projection and coordinate system are
 * global state that is installed before a test row runs and removed after it. Trees are wired
 * parent first, and objects that others point to are declared earlier so that they are destroyed
 * later.
 */
#include "GeometryFakes.h"

#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/ProjectableAnchor.h"
#include "Geometry/ProjectableDirection.h"
#include "Geometry/ProjectableLightWeight.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Geometry/Translation.h"

#include <MyException.h>

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Orbiscan;
using namespace Orbiscan::Geometry;
using GeometryFakes::COGFrame;
using GeometryFakes::EchoProjection;
using GeometryFakes::Frame;
using GeometryFakes::MovingEntity;
using GeometryFakes::PointSet;

namespace {

// Compares by the length of the difference, so the tolerance is absolute, in the units of the
// vector. A NaN component makes the comparison false, so it counts as unequal.
bool fuzzyEqual(const QVector3D& a, const QVector3D& b, float tolerance = 1e-4f)
{
    return (a - b).length() <= tolerance;
}

// Longitudes are not wrapped here: (0, 180) and (0, -180) name the same direction but lie 360
// apart and compare as different. A test whose result falls on that seam must accept both.
bool fuzzyEqual(const QPointF& a, const QPointF& b, double tolerance = 1e-4)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tolerance;
}

QString text(const QVector3D& v)
{
    return QString("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

QString text(const QPointF& p)
{
    return QString("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

// Qt Test finds the tests through the private slots: a slot named like a test with _data appended
// supplies its rows, and the test then runs once per row. A new test has to be declared in this
// section or it will not run.
class TestProjectable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row, not just once per test function, so
    // each row starts with both globals set again.
    void init();
    void cleanup();

    void frameScenePosition_data();
    void frameScenePosition();
    void unusableValuesLeaveNoPlace_data();
    void unusableValuesLeaveNoPlace();
    void centreOfGravity_data();
    void centreOfGravity();
    void rootTests_data();
    void rootTests();
    void ownersOfTheNodes();
    void setPointsInTheScene();
    void setWithoutParentThrows_data();
    void setWithoutParentThrows();
    void setPolygonAndPolyline();
    void emptyPolygonGivesNothing();
    void lightWeightAndAnchor();
    void directionSeenAlikeFromEveryOrigin_data();
    void directionSeenAlikeFromEveryOrigin();

private:
    // One instance serves the whole run, and it also records the arguments of the last polygon
    // call. Those records survive from test to test, so read them only right after the call under
    // test.
    EchoProjection projection_;
    SphericalCoordSystem sphere_{1.0, 0.0, false};
};

void TestProjectable::init()
{
    setCurrentProjection(&projection_);
    setCurrentCoordSystem(&sphere_);
}

// The globals hold plain pointers to members of this object, so they are cleared before the object
// can go away.
void TestProjectable::cleanup()
{
    setCurrentProjection(nullptr);
    setCurrentCoordSystem(nullptr);
}

void TestProjectable::frameScenePosition_data()
{
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<bool>("frameIsRoot");
    QTest::addColumn<QPointF>("expected"); // the echo projection gives (latitude, longitude)

    // The position (5, 5, 5) must drop out: seen from the frame itself, its own origin is the zero
    // vector, which comes out as latitude 0, longitude 0.
    QTest::newRow("frame that is itself the root: origin at (0, 0)") << QVector3D(5, 5, 5) << true << QPointF(0, 0);
    QTest::newRow("frame on the y axis") << QVector3D(0, 3, 0) << false << QPointF(0, 90);
    // Latitude is atan2(2, 2) = 45 degrees, and the negative x with zero y gives longitude 180.
    QTest::newRow("frame 45 degrees north on the far side") << QVector3D(-2, 0, 2) << false << QPointF(45, 180);
}

void TestProjectable::frameScenePosition()
{
    QFETCH(QVector3D, position);
    QFETCH(bool, frameIsRoot);
    QFETCH(QPointF, expected);

    RootTransform top;
    Frame frame;
    frame.setParentTransform(&top);
    frame.setPosition(position);
    // A turn about the frame's own origin must not move that origin, so this orientation appears
    // in none of the expected values.
    frame.setOrientation(QQuaternion::fromAxisAndAngle(0, 1, 0, 30));
    if (frameIsRoot) {
        // False roots the frame at its position node, true would root it at its turned axes.
        frame.setAsRoot(false);
    } else {
        top.setAsRoot();
    }
    const QPointF scene = frame.getScenePosition();
    QVERIFY2(fuzzyEqual(scene, expected), qPrintable(text(scene)));
    // Choosing another root changes the point of view only; the parent link of the frame must stay
    // as it was wired.
    QCOMPARE(frame.getTransform()->getParent(), static_cast<Transform*>(&top));
}

void TestProjectable::unusableValuesLeaveNoPlace_data()
{
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<QQuaternion>("orientation");
    QTest::addColumn<bool>("placed");
    // The frame's origin depends on its position only; what hangs below on both.
    QTest::addColumn<bool>("originPlaced");

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    QTest::newRow("usable") << QVector3D(0, 3, 0) << turn << true << true;
    QTest::newRow("an infinite coordinate") << QVector3D(inf, 3, 0) << turn << false << false;
    QTest::newRow("a NaN coordinate") << QVector3D(0, nan, 0) << turn << false << false;
    // 3e38 still fits in a float, but its square exceeds the largest float, about 3.4e38, so the
    // length of this vector cannot be computed.
    QTest::newRow("a finite position whose square is no float")
        << QVector3D(3e38f, 3e38f, 3e38f) << turn << false << false;
    // The counterpart just inside the limit: 1e19 squared is 1e38, which a float can hold.
    QTest::newRow("1e19 km, the square still a float") << QVector3D(1e19f, 0, 0) << turn << true << true;
    QTest::newRow("a NaN orientation") << QVector3D(0, 3, 0) << QQuaternion(nan, 0, 0, 1) << false << true;
    QTest::newRow("an infinite orientation") << QVector3D(0, 3, 0) << QQuaternion(1, inf, 0, 0) << false << true;
}

void TestProjectable::unusableValuesLeaveNoPlace()
{
    QFETCH(QVector3D, position);
    QFETCH(QQuaternion, orientation);
    QFETCH(bool, placed);
    QFETCH(bool, originPlaced);

    RootTransform top;
    top.setAsRoot();
    Frame parent;
    parent.setParentTransform(&top);
    Frame child;
    // The child hangs below the rotation, not the translation, so it depends on both values of the
    // parent. That is why a bad orientation takes the child's place while the parent's origin
    // keeps its own.
    child.setParentTransform(parent.getRotation());
    parent.setPosition(QVector3D(0, 0, 2));
    parent.setOrientation(QQuaternion());
    child.setPosition(QVector3D(1, 0, 0));
    QVERIFY(parent.hasPlace() && child.hasPlace());

    // The && stops at a refused position, so the orientation is then not set at all and the loss
    // of place comes from the position alone. With a NaN orientation the position is accepted
    // first and the second call returns false.
    QCOMPARE(parent.setPosition(position) && parent.setOrientation(orientation), placed);
    QCOMPARE(parent.hasPlace(), originPlaced);
    // What hangs below has no place either, and nothing non-finite came into the tree.
    QCOMPARE(child.hasPlace(), placed);
    const QPointF scene = child.getScenePosition();
    QVERIFY2(std::isfinite(scene.x()) && std::isfinite(scene.y()), qPrintable(text(scene)));
    // The cast relies on the frame's transform being its position translation. Reading the stored
    // offset shows whether a refused value was written into the node, which the projected point
    // alone might hide.
    const QVector3D offset = static_cast<Translation*>(parent.getTransform())->getOffset();
    QVERIFY2(std::isfinite(offset.x()) && std::isfinite(offset.y()) && std::isfinite(offset.z()),
             qPrintable(text(offset)));
    // A usable value gives the place back.
    parent.setPosition(QVector3D(0, 0, 2));
    parent.setOrientation(QQuaternion());
    QVERIFY(parent.hasPlace() && child.hasPlace());
}

// With centre c, rotation R and point p, mode 1 expects c + R(p - c) and mode 0 expects R(p - c),
// both relative to the position.
void TestProjectable::centreOfGravity_data()
{
    QTest::addColumn<QVector3D>("centre");
    QTest::addColumn<float>("turn"); // about z, degrees
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("modeAfterCentre");
    QTest::addColumn<QVector3D>("point");    // in the entity's own frame
    QTest::addColumn<QVector3D>("expected"); // relative to the position

    QTest::newRow("mode 1: the centre stays put under a half turn")
        << QVector3D(1, 0, 0) << 180.0f << 1 << false << QVector3D(1, 0, 0) << QVector3D(1, 0, 0);
    // Worked through: p - c is (-1, 0, 0), the half turn makes it (1, 0, 0), and adding c gives
    // (2, 0, 0). In mode 0 the same point ends at (1, 0, 0), because c is not added back.
    QTest::newRow("mode 1: the frame origin swings about the centre")
        << QVector3D(1, 0, 0) << 180.0f << 1 << false << QVector3D(0, 0, 0) << QVector3D(2, 0, 0);
    // Here p - c is (1, 0, 0), which the quarter turn takes to (0, 1, 0); adding c = (0, 0, 2)
    // gives (0, 1, 2).
    QTest::newRow("mode 1: quarter turn of a point off the centre")
        << QVector3D(0, 0, 2) << 90.0f << 1 << false << QVector3D(1, 0, 2) << QVector3D(0, 1, 2);
    QTest::newRow("mode 0: the position is the centre of gravity")
        << QVector3D(1, 0, 0) << 180.0f << 0 << false << QVector3D(1, 0, 0) << QVector3D(0, 0, 0);
    QTest::newRow("mode 0: the frame origin")
        << QVector3D(1, 0, 0) << 180.0f << 0 << false << QVector3D(0, 0, 0) << QVector3D(1, 0, 0);
    QTest::newRow("mode 0 set after the centre")
        << QVector3D(1, 0, 0) << 180.0f << 0 << true << QVector3D(0, 0, 0) << QVector3D(1, 0, 0);
    QTest::newRow("mode 1 set back after the centre")
        << QVector3D(1, 0, 0) << 180.0f << 1 << true << QVector3D(0, 0, 0) << QVector3D(2, 0, 0);
    QTest::newRow("no centre of gravity: a plain rotation")
        << QVector3D(0, 0, 0) << 90.0f << 1 << false << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
}

void TestProjectable::centreOfGravity()
{
    QFETCH(QVector3D, centre);
    QFETCH(float, turn);
    QFETCH(int, mode);
    QFETCH(bool, modeAfterCentre);
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, expected);

    const QVector3D position(10, 20, 30);
    RootTransform top;
    COGFrame frame;
    QCOMPARE(frame.getCOGMode(), 1);
    frame.setParentTransform(&top);
    top.setAsRoot();
    frame.setPosition(position);
    frame.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, turn));
    if (modeAfterCentre) {
        // Starts in the opposite mode, 1 - mode, so that the centre is first applied under the
        // wrong rule. The later switch must then rearrange the offsets already stored, and the
        // result may not depend on the order of the calls.
        frame.setCOGMode(1 - mode);
        frame.setCentreOfGravity(centre);
        frame.setCOGMode(mode);
    } else {
        frame.setCOGMode(mode);
        frame.setCentreOfGravity(centre);
    }
    // The innermost translation is the node whose coordinates are the entity's own frame, so
    // points go in there. With the top as root, the result is in the parent's axes and includes
    // the position.
    const QVector3D result = frame.getInnermostTranslation()->toRoot(point);
    QVERIFY2(fuzzyEqual(result, position + expected), qPrintable(text(result - position)));
    // The transform of the entity is the outer position translation, axes of the parent.
    QVERIFY(fuzzyEqual(frame.getTransform()->toRoot(QVector3D()), position));
}

void TestProjectable::rootTests_data()
{
    QTest::addColumn<bool>("cog");
    QTest::addColumn<QString>("rooted"); // "position", "rotation", "innermost", "rotation node only"
    QTest::addColumn<bool>("isRoot");

    QTest::newRow("frame rooted at its translation") << false << "position" << true;
    QTest::newRow("frame rooted at its rotation") << false << "rotation" << true;
    QTest::newRow("cog rooted at its position translation") << true << "position" << true;
    QTest::newRow("cog rooted at its axes: the innermost translation") << true << "rotation" << true;
    QTest::newRow("cog whose rotation node alone is the root is not tested as root")
        << true << "rotation node only" << false;
}

void TestProjectable::rootTests()
{
    QFETCH(bool, cog);
    QFETCH(QString, rooted);
    QFETCH(bool, isRoot);

    RootTransform top;
    Frame plain;
    COGFrame withCog;
    // Both frames are constructed in each row, but only the chosen one is wired and tested. The
    // cast gives the two branches a common base type.
    ProjectableFrame& frame = cog ? static_cast<ProjectableFrame&>(withCog) : plain;
    frame.setParentTransform(&top);
    QVERIFY(!frame.isRoot());
    if (rooted == "position") {
        frame.setAsRoot(false);
        QVERIFY(frame.getTransform()->isRoot());
    } else if (rooted == "rotation") {
        frame.setAsRoot(true);
        if (cog) {
            // With a centre of gravity the turned axes end at the innermost translation, below the
            // rotation, so that node becomes the root and the rotation node must not.
            QVERIFY(withCog.getInnermostTranslation()->isRoot());
            QVERIFY(!withCog.getRotation()->isRoot());
        } else {
            QVERIFY(frame.getRotation()->isRoot());
        }
    } else {
        // Goes past the frame and roots its node directly. For the frame with a centre of gravity
        // this node is neither of the two that isRoot recognises, so the answer is expected to be
        // false.
        frame.getRotation()->setAsRoot();
    }
    QCOMPARE(frame.isRoot(), isRoot);
}

void TestProjectable::ownersOfTheNodes()
{
    MovingEntity entity;
    COGFrame cog;
    // One call has to reach all four nodes of the frame, since each node reports its owner by
    // itself.
    cog.setUpdatable(&entity);
    QCOMPARE(cog.getTransform()->getOwner(), &entity);
    QCOMPARE(cog.getRotation()->getOwner(), &entity);
    QCOMPARE(cog.getCOGTranslation()->getOwner(), &entity);
    QCOMPARE(cog.getInnermostTranslation()->getOwner(), &entity);

    PointSet set;
    set.setUpdatable(&entity); // no parent transform yet: nothing to own
    RootTransform parent;
    set.setParentTransform(&parent);
    set.setUpdatable(&entity);
    QCOMPARE(parent.getOwner(), static_cast<Carto::Updatable*>(&entity));
    // A point set brings no node of its own into the tree; it uses its parent's, which is why the
    // owner was looked up on the parent above.
    QCOMPARE(set.getTransform(), static_cast<Transform*>(nullptr));
}

void TestProjectable::setPointsInTheScene()
{
    RootTransform top;
    Frame body;
    body.setParentTransform(&top);
    body.setPosition(QVector3D(0, 0, 0));
    body.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
    top.setAsRoot();
    PointSet set;
    set.setParentTransform(body.getRotation());

    // The body frame is turned by 90 degrees: its x axis points to longitude 90.
    QVERIFY(fuzzyEqual(set.projectPoint(QVector3D(1, 0, 0)), QPointF(0, 90)));
    // The point lies on the axis of the turn, so it stays at the pole; its distance of 4 has no
    // effect on the angles.
    QVERIFY(fuzzyEqual(set.projectPoint(QVector3D(0, 0, 4)), QPointF(90, 0)));
    // A set is drawn at the scene centre.
    QCOMPARE(set.getScenePosition(), projection_.getCentre());
}

void TestProjectable::setWithoutParentThrows_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("point") << 0;
    QTest::newRow("polygon") << 1;
    QTest::newRow("polyline") << 2;
}

void TestProjectable::setWithoutParentThrows()
{
    QFETCH(int, operation);
    PointSet set;
    const QVector<QVector3D> points{QVector3D(1, 0, 0), QVector3D(0, 1, 0)};
    try {
        if (operation == 0) {
            set.projectPoint(points.first());
        } else if (operation == 1) {
            set.projectPolygon(points, false, 0);
        } else {
            set.projectPolyline(points);
        }
        // Reached only if the call returned normally, which means that the missing parent went
        // unnoticed.
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QString("Error in geometrical tree"));
    }
}

void TestProjectable::setPolygonAndPolyline()
{
    RootTransform top;
    Frame body;
    body.setParentTransform(&top);
    body.setPosition(QVector3D(0, 0, 0));
    // The turn of -90 degrees maps (x, y) to (y, -x). The ring therefore becomes (2, 0, 0), (0,
    // -1, 0) and (0, 0, -3): longitude 0, longitude -90 and the south pole.
    body.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, -90));
    top.setAsRoot();
    PointSet set;
    set.setParentTransform(body.getRotation());
    const QVector<QVector3D> ring{QVector3D(0, 2, 0), QVector3D(1, 0, 0), QVector3D(0, 0, -3)};

    const QList<QPolygonF> polygons = set.projectPolygon(ring, true, 2);
    QCOMPARE(polygons.size(), 1);
    QCOMPARE(polygons.first().size(), 3);
    QVERIFY(fuzzyEqual(polygons.first().at(0), QPointF(0, 0)));
    QVERIFY(fuzzyEqual(polygons.first().at(1), QPointF(0, -90)));
    QVERIFY(fuzzyEqual(polygons.first().at(2), QPointF(-90, 0)));
    // The split flag and the pole side must arrive at the projection unchanged; true and 2 are the
    // values passed in above.
    QCOMPARE(projection_.lastSplit, true);
    QCOMPARE(projection_.lastPoleSide, 2);

    const QList<QPolygonF> lines = set.projectPolyline(ring);
    QCOMPARE(lines.size(), 2); // whatever pieces the projection cuts
    QVERIFY(fuzzyEqual(lines.first().at(1), QPointF(0, -90)));
}

void TestProjectable::emptyPolygonGivesNothing()
{
    RootTransform top;
    top.setAsRoot();
    PointSet set;
    set.setParentTransform(&top);
    // Empty input must return an empty list, not a list holding one empty polygon.
    QVERIFY(set.projectPolygon({}, false, 0).isEmpty());
    QVERIFY(set.projectPolyline({}).isEmpty());
}

void TestProjectable::lightWeightAndAnchor()
{
    RootTransform top;
    top.setAsRoot();
    ProjectableLightWeight star(&top, QVector3D(0, -7, 0));
    RootTransform other;
    star.setParentTransform(&other); // fixed at construction
    QCOMPARE(star.getTransform()->getParent(), static_cast<Transform*>(&top));
    QVERIFY(fuzzyEqual(star.getScenePosition(), QPointF(0, -90)));

    ProjectableAnchor anchor;
    anchor.setParentTransform(star.getRotation());
    // The offsets add up along the tree: (0, -7, 0) + (0, 7, 7) = (0, 0, 7), which points straight
    // to latitude 90. An anchor that ignored its parent would come out at latitude 45 instead.
    anchor.setPosition(QVector3D(0, 7, 7));
    QCOMPARE(anchor.getTransform()->getParent(), static_cast<Transform*>(star.getRotation()));
    QVERIFY(fuzzyEqual(anchor.getScenePosition(), QPointF(90, 0)));
}

void TestProjectable::directionSeenAlikeFromEveryOrigin_data()
{
    QTest::addColumn<QVector3D>("origin"); // where the root stands in the top frame
    QTest::newRow("at the top's origin") << QVector3D(0, 0, 0);
    // Treated as a point, the star would shift by atan(1.496e8 / 1e10), about 0.86 degrees, far
    // beyond the tolerance of 1e-4. The row at the origin cannot tell a point from a direction.
    QTest::newRow("an astronomical unit away, across the direction") << QVector3D(1.496e8f, 0, 0);
    QTest::newRow("Mars' distance, across and along") << QVector3D(1.6e8f, -1.5e8f, 0);
}

// A star far away along -y: a point there would lean towards the origin's offset, a direction
// does not. The root is turned a quarter about z, which a direction follows.
void TestProjectable::directionSeenAlikeFromEveryOrigin()
{
    QFETCH(QVector3D, origin);
    RootTransform top;
    Translation observer;
    observer.setParent(&top);
    observer.setOffset(origin);
    Rotation turned;
    turned.setParent(&observer);
    turned.setQuaternion(QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
    // The root is the turned node below the observer, so the way from the star's parent to the
    // root crosses both an offset, to be ignored, and a rotation, to be applied.
    turned.setAsRoot();

    ProjectableDirection star(&top, QVector3D(0, -1.0e10f, 0));
    QCOMPARE(star.getTransform()->getParent(), static_cast<Transform*>(&top));
    // -y of the top, turned back by the root's quarter, is -x of the root: longitude 180.
    QVERIFY2(fuzzyEqual(star.getScenePosition(), QPointF(0, 180), 1e-4) ||
                 fuzzyEqual(star.getScenePosition(), QPointF(0, -180), 1e-4),
             qPrintable(QStringLiteral("%1 %2").arg(star.getScenePosition().x()).arg(star.getScenePosition().y())));
}

// Runs with a core application only, so no display is needed. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProjectable)
#include "tst_Projectable.moc"
