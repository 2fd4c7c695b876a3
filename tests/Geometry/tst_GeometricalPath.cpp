/*
 * Checks paths that carry points, directions and orientations from one node of a transform tree to
 * another, or to the node set as root. A path climbs from its source to the common ancestor (up
 * list) and descends to its target (down list). Links and owners are recorded when the path is
 * initialised, while the transforms themselves are read at each use. After simplify() the path
 * answers from a snapshot, which can be inverted but no longer updated. Most checks start from a
 * fresh GeometricalTree, so changes made to one tree do not reach the next check.
 */
#include "GeometricalTree.h"

#include "GeometryFakes.h"

#include "Geometry/GeometricalPath.h"
#include "Geometry/RootTransform.h"
#include "Geometry/Rotation.h"
#include "Geometry/Translation.h"

#include <MyException.h>

#include <QtTest>

using namespace Orbiscan::Geometry;
using GeometryFakes::MovingEntity;
using GeometryFakes::StillEntity;

namespace {

// Absolute distance, fit for coordinates of a few units. Checks with much larger values must scale
// them down first, as directionsAreTurnedNotMoved() does.
bool fuzzyEqual(const QVector3D& a, const QVector3D& b, float tolerance = 1e-5f)
{
    return (a - b).length() <= tolerance;
}

// A quaternion and its negative describe the same rotation, hence the absolute value. The dot
// product is the cosine of half the angle between the rotations, so 1 - 1e-6 admits a difference
// of about 0.16 degrees.
bool sameRotation(const QQuaternion& a, const QQuaternion& b)
{
    return qAbs(QQuaternion::dotProduct(a.normalized(), b.normalized())) > 1.0f - 1e-6f;
}

QString text(const QVector3D& v)
{
    return QString("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

} // namespace

class TestGeometricalPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyPathIsIdentity();
    void betweenNodes_data();
    void betweenNodes();
    void toRootFollowsTheRootWalk_data();
    void toRootFollowsTheRootWalk();
    void toRootWithoutRootThrows();
    void simplifiedPathIsASnapshot();
    void simplifiedMatchesTheChain_data();
    void simplifiedMatchesTheChain();
    void directionsAreTurnedNotMoved_data();
    void directionsAreTurnedNotMoved();
    void inverseOfSimplifiedPath();
    void inverseOfUnsimplifiedPathIsRefused();
    void updateBringsOwnersToTheTime();
    void updateOfSimplifiedPathThrows();
    void updateWithoutOwnersDoesNothing();
    void movedPathKeepsItsSnapshot();
    void pathKeepsTheLinksItFound_data();
    void pathKeepsTheLinksItFound();
    void pathKeepsTheOwnersItFound();
    void pathsThroughADeepTree();
};

// A default constructed path has no links, so it must act as the identity and not fail. The
// moved-from and failed paths below are expected to behave the same way.
void TestGeometricalPath::emptyPathIsIdentity()
{
    GeometricalPath path;
    QVERIFY(fuzzyEqual(path.transformPoint(QVector3D(1, 2, 3)), QVector3D(1, 2, 3)));
    QVERIFY(fuzzyEqual(path.getOrigin(), QVector3D()));
    QVERIFY(sameRotation(path.getOrientation(), QQuaternion()));
}

// The rows can be derived from each other. U to R turns by 90 degrees about z and moves the origin
// to (0, 1, 2). S to R moves it to (0, 0, 5), so S to U is (0, 0, 5) - (0, 1, 2) = (0, -1, 3),
// turned back by 90 degrees: (-1, 0, 3), as the row across the branches says.
void TestGeometricalPath::betweenNodes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("upCount");
    QTest::addColumn<int>("downCount");
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QVector3D>("expected");
    QTest::addColumn<float>("turn"); // orientation of the source in the target, about z

    QTest::newRow("node to itself is empty") << "T"
                                             << "T" << 0 << 0 << QVector3D(1, 2, 3) << QVector3D(1, 2, 3) << 0.0f;
    QTest::newRow("to an ancestor: up list only") << "U"
                                                  << "R" << 3 << 0 << QVector3D(0, 0, 0) << QVector3D(0, 1, 2) << 90.0f;
    QTest::newRow("to the parent of the turning node")
        << "T"
        << "Q" << 1 << 0 << QVector3D(0, 0, 0) << QVector3D(1, 0, 0) << 0.0f;
    // The inverse of the row from U to R: the point that was the image of the origin goes back to
    // the origin, and the turn changes sign.
    QTest::newRow("from an ancestor: down list only")
        << "R"
        << "U" << 0 << 3 << QVector3D(0, 1, 2) << QVector3D(0, 0, 0) << -90.0f;
    QTest::newRow("across branches through the top")
        << "S"
        << "U" << 1 << 3 << QVector3D(0, 0, 0) << QVector3D(-1, 0, 3) << -90.0f;
    QTest::newRow("across branches back") << "U"
                                          << "S" << 3 << 1 << QVector3D(0, 0, 0) << QVector3D(0, 1, -3) << 90.0f;
}

void TestGeometricalPath::betweenNodes()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, upCount);
    QFETCH(int, downCount);
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, expected);
    QFETCH(float, turn);

    GeometricalTree tree;
    const GeometricalPath path(tree.node(source), tree.node(target));
    // The common ancestor belongs to neither list, as its own transform leads out of the part of
    // the tree that the path crosses. A path from a node to its ancestor thus has an empty down
    // list.
    QCOMPARE(path.getUpList().size(), upCount);
    QCOMPARE(path.getDownList().size(), downCount);
    const QVector3D result = path.transformPoint(point);
    QVERIFY2(fuzzyEqual(result, expected), qPrintable(text(result)));
    // The orientation of a path is that of the source's axes seen from the target, so descending
    // through a turn gives a negative angle.
    QVERIFY(sameRotation(path.getOrientation(), QQuaternion::fromAxisAndAngle(0, 0, 1, turn)));
}

void TestGeometricalPath::toRootFollowsTheRootWalk_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("upCount");
    QTest::addColumn<int>("downCount");

    QTest::newRow("root at the top, from the leaf") << "R"
                                                    << "U" << 3 << 0;
    // With the root at a leaf the walk has to climb and then descend, so a plain climb to the top
    // would give the wrong frame.
    QTest::newRow("root at the leaf, from the sibling") << "U"
                                                        << "S" << 1 << 3;
    QTest::newRow("root in the middle, from below") << "Q"
                                                    << "U" << 2 << 0;
    QTest::newRow("root in the middle, from the top") << "Q"
                                                      << "R" << 0 << 1;
    // The root being the topmost node is the usual project tree: the walk must stop there.
    QTest::newRow("from the root that is the topmost node") << "R"
                                                            << "R" << 0 << 0;
    QTest::newRow("from a root below the top") << "T"
                                               << "T" << 0 << 0;
}

void TestGeometricalPath::toRootFollowsTheRootWalk()
{
    QFETCH(QString, root);
    QFETCH(QString, from);
    QFETCH(int, upCount);
    QFETCH(int, downCount);

    GeometricalTree tree;
    // Must come before the path is built: the constructor with one node looks for the root at once
    // and throws when there is none.
    tree.node(root)->setAsRoot();
    const GeometricalPath path(tree.node(from));
    QCOMPARE(path.getUpList().size(), upCount);
    QCOMPARE(path.getDownList().size(), downCount);
    const QVector3D p(0.5f, -1.5f, 2.5f);
    const QVector3D viaPath = path.transformPoint(p);
    // The tree's own conversion to the root serves as the reference, so the two ways of walking
    // must agree for any placement of the root.
    const QVector3D viaTree = tree.node(from)->toRoot(p);
    QVERIFY2(fuzzyEqual(viaPath, viaTree), qPrintable(text(viaPath) + " vs " + text(viaTree)));
}

// No node of this tree is set as root here, so the walk to it cannot end. A null start node is
// reported with the same text.
void TestGeometricalPath::toRootWithoutRootThrows()
{
    GeometricalTree tree;
    try {
        GeometricalPath path(&tree.u);
        // QFAIL records the failure and returns from the test, so the later checks are skipped if
        // nothing is thrown.
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QString("Error in geometrical tree"));
    }
    try {
        GeometricalPath path(nullptr);
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QString("Error in geometrical tree"));
    }
    // A path re-initialised on a tree without root is left empty, not half walked.
    GeometricalPath reused(&tree.u, &tree.s);
    QVERIFY_EXCEPTION_THROWN(reused.initToRoot(&tree.u), MyException);
    QVERIFY(reused.getUpList().isEmpty());
    QVERIFY(reused.getDownList().isEmpty());
    QVERIFY(fuzzyEqual(reused.transformPoint(QVector3D(1, 2, 3)), QVector3D(1, 2, 3)));
}

void TestGeometricalPath::simplifiedPathIsASnapshot()
{
    // A translation by (1, 0, 0) under a rotation of 90 degrees about z, to the rotation's parent.
    GeometricalTree tree;
    GeometricalPath path(&tree.t, &tree.r);
    path.simplify();
    QVERIFY(path.isSimplified());
    QVERIFY(fuzzyEqual(path.getOrigin(), QVector3D(0, 1, 0)));
    QVERIFY(sameRotation(path.getOrientation(), QQuaternion::fromAxisAndAngle(0, 0, 1, 90)));
    // (1, 0, 0) is first shifted to (2, 0, 0) and then turned to (0, 2, 0). Turning before
    // shifting would give (1, 1, 0).
    QVERIFY(fuzzyEqual(path.transformPoint(QVector3D(1, 0, 0)), QVector3D(0, 2, 0)));

    // Changes a transform behind the snapshot, which must keep the old origin until simplify() is
    // called again. The second call reads the recorded links anew, so simplifying does not discard
    // them.
    tree.t.setOffset(QVector3D(5, 0, 0));
    QVERIFY(fuzzyEqual(path.getOrigin(), QVector3D(0, 1, 0)));
    path.simplify();
    QVERIFY(fuzzyEqual(path.getOrigin(), QVector3D(0, 5, 0)));
}

void TestGeometricalPath::simplifiedMatchesTheChain_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("up the branch") << "U"
                                   << "R";
    QTest::newRow("down the branch") << "R"
                                     << "U";
    QTest::newRow("across branches") << "S"
                                     << "U";
}

void TestGeometricalPath::simplifiedMatchesTheChain()
{
    QFETCH(QString, source);
    QFETCH(QString, target);

    GeometricalTree tree;
    // Gives the offset x and y parts. A shift along z is unchanged by a turn about z, so a wrong
    // order of shift and turn would go unnoticed with it.
    tree.s.setOffset(QVector3D(3, -2, 5));
    const GeometricalPath chain(tree.node(source), tree.node(target));
    GeometricalPath simple(tree.node(source), tree.node(target));
    simple.simplify();
    const QVector3D p(0.25f, 4.0f, -3.0f);
    QVERIFY(fuzzyEqual(simple.transformPoint(p), chain.transformPoint(p)));
    // An axis away from z, so that this rotation does not commute with the tree's turn about z and
    // the order of multiplication matters.
    const QQuaternion o = QQuaternion::fromAxisAndAngle(1, 1, 0, 40);
    QVERIFY(sameRotation(simple.transformOrientation(o), chain.transformOrientation(o)));
}

void TestGeometricalPath::directionsAreTurnedNotMoved_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QVector3D>("expected"); // the direction (1, 0, 0) of the source, in the target
    QTest::newRow("up through a turn and two shifts") << "U"
                                                      << "R" << QVector3D(0, 1, 0);
    QTest::newRow("down through the turn") << "R"
                                           << "U" << QVector3D(0, -1, 0);
    QTest::newRow("across branches, shifts only on one side") << "S"
                                                              << "U" << QVector3D(0, -1, 0);
    QTest::newRow("shifts only") << "U"
                                 << "T" << QVector3D(1, 0, 0);
}

void TestGeometricalPath::directionsAreTurnedNotMoved()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QVector3D, expected);

    GeometricalTree tree;
    tree.s.setOffset(QVector3D(3, -2, 5));
    GeometricalPath path(tree.node(source), tree.node(target));
    // Floats near 1e10 are 1024 apart, so shifts of a few units vanish here. This checks that a
    // very long direction keeps its length and is turned correctly; the result is scaled back
    // before comparing.
    const QVector3D far(1.0e10f, 0.0f, 0.0f);
    QVERIFY2(fuzzyEqual(path.transformDirection(far) / 1.0e10f, expected),
             qPrintable(text(path.transformDirection(far))));
    // At length 1 a shift applied by mistake does show. From U to R the point (1, 0, 0) goes to
    // (0, 2, 2), but the direction must give (0, 1, 0).
    QVERIFY(fuzzyEqual(path.transformDirection(QVector3D(1, 0, 0)), expected));
    // The snapshot turns directions the same way.
    path.simplify();
    QVERIFY(fuzzyEqual(path.transformDirection(QVector3D(1, 0, 0)), expected));
}

void TestGeometricalPath::inverseOfSimplifiedPath()
{
    GeometricalTree tree;
    GeometricalPath path(&tree.t, &tree.r);
    path.simplify();
    GeometricalPath inverse;
    QVERIFY(inverse.setInverseOf(path));
    QVERIFY(inverse.isSimplified());
    QVERIFY(fuzzyEqual(inverse.transformPoint(QVector3D(0, 1, 0)), QVector3D(0, 0, 0)));
    // A point with three different coordinates has to survive the way there and back, which fails
    // if the inverse negates the shift without turning it.
    QVERIFY(fuzzyEqual(inverse.transformPoint(path.transformPoint(QVector3D(2, 3, 4))), QVector3D(2, 3, 4)));
    QVERIFY(sameRotation(inverse.getOrientation(), QQuaternion::fromAxisAndAngle(0, 0, 1, -90)));
}

void TestGeometricalPath::inverseOfUnsimplifiedPathIsRefused()
{
    GeometricalTree tree;
    const GeometricalPath other(&tree.t, &tree.r);
    GeometricalPath path(&tree.s, &tree.r);
    // Refusal is reported by the return value, not by an exception, so callers have to check it.
    // The path called on keeps its own links, as its unchanged origin (0, 0, 5) shows.
    QVERIFY(!path.setInverseOf(other));
    QVERIFY(!path.isSimplified());
    QVERIFY(fuzzyEqual(path.getOrigin(), QVector3D(0, 0, 5)));
}

void TestGeometricalPath::updateBringsOwnersToTheTime()
{
    // Two moving entities on different branches, one of them twice on the path, and a node
    // owned by an entity that keeps the empty default pass.
    GeometryFakes::Frame a;
    GeometryFakes::Frame b;
    RootTransform top;
    a.setParentTransform(&top);
    b.setParentTransform(&top);
    MovingEntity movesA(&a);
    MovingEntity movesB(&b);
    StillEntity still;
    a.setUpdatable(&movesA);
    b.setUpdatable(&movesB);
    top.setOwner(&still);

    GeometricalPath path(a.getRotation(), b.getRotation());
    // Two entries, although there are more nodes: an owner of several nodes is listed once, and
    // the owner of the common ancestor is left out, since that node is not on the path.
    QCOMPARE(path.getOwners().size(), 2);
    const MyTime time(3.0);
    path.update(time);
    QCOMPARE(movesA.passes, 1);
    // One pass per owner and update, however many of its nodes lie on the path.
    QCOMPARE(movesB.passes, 1);
    QCOMPARE(movesA.lastTime, time);
    // A at x = 3, B at x = 3: the path now sees both frames at that time.
    QVERIFY(fuzzyEqual(path.getOrigin(), QVector3D(0, 0, 0)));
    // Moves one entity without telling the path. The origin follows, 3 - 1 = 2 along x, because an
    // unsimplified path reads the transforms each time it is used.
    movesB.updateGeometry(MyTime(1.0));
    QVERIFY(fuzzyEqual(path.getOrigin(), QVector3D(2, 0, 0)));
}

void TestGeometricalPath::updateOfSimplifiedPathThrows()
{
    GeometricalTree tree;
    MovingEntity owner;
    tree.t.setOwner(&owner);
    GeometricalPath path(&tree.t, &tree.r);
    path.simplify();
    try {
        path.update(MyTime(1.0));
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QString("Cannot update a simplified path!"));
    }
    // The exception has to come before the owners are moved, or a refused update would still
    // change the scene.
    QCOMPARE(owner.passes, 0);
}

void TestGeometricalPath::updateWithoutOwnersDoesNothing()
{
    GeometricalTree tree;
    GeometricalPath path(&tree.u, &tree.s);
    QCOMPARE(path.getOwners().size(), 1); // the null owner of the unowned nodes
    // The null entry must be skipped and not called. The origin is the same as for U to S without
    // an update.
    path.update(MyTime(1.0));
    QVERIFY(fuzzyEqual(path.getOrigin(), QVector3D(0, 1, -3)));
}

void TestGeometricalPath::movedPathKeepsItsSnapshot()
{
    GeometricalTree tree;
    GeometricalPath path(&tree.t, &tree.r);
    path.simplify();
    // The snapshot has to travel with the links; otherwise the new path would no longer count as
    // simplified.
    GeometricalPath moved(std::move(path));
    QVERIFY(moved.isSimplified());
    QVERIFY(fuzzyEqual(moved.getOrigin(), QVector3D(0, 1, 0)));
    // The source is left as the empty path, usable again.
    QVERIFY(!path.isSimplified());
    QVERIFY(fuzzyEqual(path.transformPoint(QVector3D(1, 2, 3)), QVector3D(1, 2, 3)));
    // Assigns to a path that was moved from, which must take the snapshot over just as a new path
    // does.
    path = std::move(moved);
    QVERIFY(fuzzyEqual(path.getOrigin(), QVector3D(0, 1, 0)));
}

void TestGeometricalPath::pathKeepsTheLinksItFound_data()
{
    QTest::addColumn<bool>("toRoot"); // initToRoot (the root at R), else init towards S
    QTest::addColumn<bool>("usedBefore");

    QTest::newRow("to the root, first used after the change") << true << false;
    QTest::newRow("to the root, used before the change") << true << true;
    QTest::newRow("between nodes, first used after the change") << false << false;
    QTest::newRow("between nodes, used before the change") << false << true;
}

void TestGeometricalPath::pathKeepsTheLinksItFound()
{
    // A path records the chain once: relinking the tree afterwards changes nothing for it,
    // whether it was applied before or not.
    QFETCH(bool, toRoot);
    // Separates two ways of recording: a path that looked up its links on first use would pass the
    // rows used before the change and fail the others.
    QFETCH(bool, usedBefore);

    GeometricalTree tree;
    tree.r.setAsRoot();
    GeometricalPath path;
    if (toRoot)
        path.initToRoot(&tree.u);
    else
        path.init(&tree.u, &tree.s);
    const QVector3D p(0.5f, -1.5f, 2.5f);
    // U to R turns p = (0.5, -1.5, 2.5) into (1.5, 0.5, 2.5) and adds (0, 1, 2), which gives (1.5,
    // 1.5, 4.5). Going on to S takes 5 off z, which leaves -0.5.
    const QVector3D expected = toRoot ? QVector3D(1.5f, 1.5f, 4.5f) : QVector3D(1.5f, 1.5f, -0.5f);
    if (usedBefore)
        QVERIFY2(fuzzyEqual(path.transformPoint(p), expected), qPrintable(text(path.transformPoint(p))));

    // U moves from under T to under S; T from under Q to the top.
    tree.u.setParent(&tree.s);
    tree.t.setParent(nullptr);
    QVERIFY2(fuzzyEqual(path.transformPoint(p), expected), qPrintable(text(path.transformPoint(p))));
    // The list holds the nodes as they were linked at the start, although two of those links are
    // gone by now.
    QCOMPARE(path.getUpList(), (QList<Transform*>{&tree.u, &tree.t, &tree.q}));

    // A path recorded now follows the new links.
    GeometricalPath fresh;
    if (toRoot)
        fresh.initToRoot(&tree.u);
    else
        fresh.init(&tree.u, &tree.s);
    // After the move U reaches the root through S, which makes two links. For the path to S, S is
    // itself the target and therefore not listed.
    QCOMPARE(fresh.getUpList(), toRoot ? (QList<Transform*>{&tree.u, &tree.s}) : QList<Transform*>{&tree.u});
}

void TestGeometricalPath::pathKeepsTheOwnersItFound()
{
    GeometricalTree tree;
    tree.r.setAsRoot();
    MovingEntity first;
    MovingEntity second;
    tree.t.setOwner(&first);
    // The owners are collected here. The change of owner that follows is not seen by the path, so
    // update() still moves the first entity.
    GeometricalPath path(&tree.t);
    tree.t.setOwner(&second);
    path.update(MyTime(2.0));
    QCOMPARE(first.passes, 1);
    QCOMPARE(second.passes, 0);
}

void TestGeometricalPath::pathsThroughADeepTree()
{
    // Paths from every node of a deep chain share the chain above them; the chains are let go
    // one cell after the other, however deep (a call per level would overflow the stack).
    const int depth = 200000;
    std::vector<std::unique_ptr<Translation>> nodes;
    RootTransform top;
    top.setAsRoot();
    Transform* parent = &top;
    for (int i = 0; i < depth; ++i) {
        nodes.push_back(std::make_unique<Translation>());
        nodes.back()->setOffset(QVector3D(1, 0, 0));
        // The first node hangs under the root and each later one under its predecessor, so node i
        // has i + 1 links to the root.
        nodes.back()->setParent(parent);
        parent = nodes.back().get();
    }
    std::vector<GeometricalPath> paths;
    paths.reserve(depth);
    for (const auto& node : nodes)
        paths.emplace_back(node.get());
    // Each node adds 1 along x, and the sum of 200000 is exact in float because whole numbers are
    // exact up to 2^24.
    QCOMPARE(paths.back().transformPoint(QVector3D()), QVector3D(depth, 0, 0));
    QCOMPARE(paths.back().getUpList().size(), depth);
    QCOMPARE(paths[9].getOrigin(), QVector3D(10, 0, 0));
    paths.clear();
    // The vector is declared before top and would otherwise be destroyed after it. Clearing it
    // here lets the nodes go while their topmost parent still exists.
    nodes.clear();
}

QTEST_GUILESS_MAIN(TestGeometricalPath)
#include "tst_GeometricalPath.moc"
