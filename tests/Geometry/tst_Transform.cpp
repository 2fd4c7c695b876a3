/*
 * Checks how points, directions and orientations are carried through a tree of transforms to the
 * node set as root. The expected values show the tree: Q turns 90 degrees about z and S shifts by
 * (0, 0, 5), both under R; T shifts by (1, 0, 0) under Q, and U hangs under T. setAsRoot has to
 * come before any mapping, as it marks the root and links the nodes above down to it; toRoot then
 * climbs and descends along those links, undoing the nodes it descends through. Chains and walks
 * hold that path as it was when taken, so their tests change the nodes afterwards.
 */
#include "GeometricalTree.h"
#include "GeometryFakes.h"

#include "Geometry/RootTransform.h"
#include "Geometry/RootWalk.h"
#include "Geometry/Rotation.h"
#include "Geometry/TransformChain.h"
#include "Geometry/Translation.h"

#include <MyException.h>

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace Orbiscan::Geometry;

namespace {

// The default tolerance is absolute and suits coordinates of a few units. Longer vectors have to
// be scaled down by the caller first.
bool fuzzyEqual(const QVector3D& a, const QVector3D& b, float tolerance = 1e-5f)
{
    return (a - b).length() <= tolerance;
}

} // namespace

Q_DECLARE_METATYPE(QQuaternion)

class TestTransform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nodeOperations_data();
    void nodeOperations();
    void toRoot_data();
    void toRoot();
    void directionToRoot_data();
    void directionToRoot();
    void setAsRootLinksAncestorsAndReturnsTop();
    void setAsRootTwiceChangesNothing();
    void reRootingKeepsEarlierLinks();
    void unlinkedNodeThrows();
    void chainsShareWhatIsAbove();
    void chainIsTakenAgainAfterRelinking_data();
    void chainIsTakenAgainAfterRelinking();
    void placedToRoot_data();
    void placedToRoot();
    void rootWalkMapsAsTheNodesDidWhenTaken_data();
    void rootWalkMapsAsTheNodesDidWhenTaken();
    void rootWalkOfAnUnlinkedNodeIsNone();
};

void TestTransform::nodeOperations_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVector3D>("own");    // a point in the node's frame
    QTest::addColumn<QVector3D>("parent"); // the same point in the parent frame

    QTest::newRow("translation adds its offset") << "translation" << QVector3D(1, 1, 1) << QVector3D(2, 3, 4);
    // Together with the next row this fixes the sense of the turn: x goes to y and y to -x. The
    // opposite turn would change both signs.
    QTest::newRow("rotation of 90 degrees about z turns x onto y")
        << "rotation" << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
    QTest::newRow("rotation turns y onto -x") << "rotation" << QVector3D(0, 2, 0) << QVector3D(-2, 0, 0);
    QTest::newRow("root transform maps unchanged") << "root" << QVector3D(7, -8, 9) << QVector3D(7, -8, 9);
}

void TestTransform::nodeOperations()
{
    QFETCH(QString, kind);
    QFETCH(QVector3D, own);
    QFETCH(QVector3D, parent);

    std::unique_ptr<Transform> node;
    // Stays the identity for the translation and the root transform, so their expected orientation
    // below is o itself.
    QQuaternion turn;
    if (kind == "translation") {
        auto t = std::make_unique<Translation>();
        t->setOffset(QVector3D(1, 2, 3));
        node = std::move(t);
    } else if (kind == "rotation") {
        auto q = std::make_unique<Rotation>();
        turn = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
        q->setQuaternion(turn);
        node = std::move(q);
    } else {
        node = std::make_unique<RootTransform>();
    }
    QVERIFY(fuzzyEqual(node->transformPoint(own), parent));
    QVERIFY(fuzzyEqual(node->inverseTransformPoint(parent), own));

    // Orientations follow the rotation only: q x o forwards, conjugate(q) x o backwards.
    const QQuaternion o = QQuaternion::fromAxisAndAngle(1, 0, 0, 30);
    const QQuaternion forwards = node->transformOrientation(o);
    const QQuaternion expected = turn * o;
    // A quaternion and its negative are the same rotation, so the sign of the product is dropped.
    // The product is the cosine of half the angle between the two, and 1 - 1e-6 allows about 0.16
    // degrees.
    QVERIFY(qAbs(QQuaternion::dotProduct(forwards, expected)) > 1.0f - 1e-6f);
    // Starts from the forward result, so it must undo the turn on the same side it was applied.
    const QQuaternion back = node->inverseTransformOrientation(forwards);
    QVERIFY(qAbs(QQuaternion::dotProduct(back, o)) > 1.0f - 1e-6f);
}

void TestTransform::toRoot_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QVector3D>("expected");

    QTest::newRow("root node maps a point to itself") << "R"
                                                      << "R" << QVector3D(3, 4, 5) << QVector3D(3, 4, 5);
    // The origin of T lies at (1, 0, 0) in Q's frame, and the turn brings it to (0, 1, 0) in R.
    QTest::newRow("translation then rotation up to the root") << "R"
                                                              << "T" << QVector3D(0, 0, 0) << QVector3D(0, 1, 0);
    // The shift comes first: (0, 1, 0) + (1, 0, 0) = (1, 1, 0), turned to (-1, 1, 0). Turning
    // before shifting would give the origin.
    QTest::newRow("point off the origin climbs the same chain") << "R"
                                                                << "T" << QVector3D(0, 1, 0) << QVector3D(-1, 1, 0);
    // Going down, each node is undone in turn: Q leaves the origin where it is, then T's shift is
    // subtracted, giving -1 on x.
    QTest::newRow("root at the leaf: the top descends through Q and T")
        << "T"
        << "R" << QVector3D(0, 0, 0) << QVector3D(-1, 0, 0);
    // S lifts its origin to (0, 0, 5) in R. Undoing Q keeps a point on the z axis, and undoing T
    // subtracts 1 from x.
    QTest::newRow("root at the leaf: the sibling climbs to R then descends")
        << "T"
        << "S" << QVector3D(0, 0, 0) << QVector3D(-1, 0, 5);
    QTest::newRow("root in the middle: the leaf climbs one node") << "Q"
                                                                  << "T" << QVector3D(0, 0, 0) << QVector3D(1, 0, 0);
    // The point climbs to (1, 0, 5) in R. Undoing the turn takes x to -y, which gives (0, -1, 5).
    QTest::newRow("root in the middle: the sibling climbs, then the rotation is undone")
        << "Q"
        << "S" << QVector3D(1, 0, 0) << QVector3D(0, -1, 5);
}

void TestTransform::toRoot()
{
    QFETCH(QString, root);
    QFETCH(QString, from);
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, expected);

    GeometricalTree tree;
    tree.node(root)->setAsRoot();
    const QVector3D result = tree.node(from)->toRoot(point);
    QVERIFY2(fuzzyEqual(result, expected),
             qPrintable(QString("got (%1, %2, %3)").arg(result.x()).arg(result.y()).arg(result.z())));
}

void TestTransform::setAsRootLinksAncestorsAndReturnsTop()
{
    GeometricalTree tree;
    // T is two levels below R, so the call has to climb the whole way, linking each parent to the
    // node it came from. The casts give both sides of the comparison the same pointer type.
    QCOMPARE(tree.t.setAsRoot(), static_cast<Transform*>(&tree.r));
    QVERIFY(tree.t.isRoot());
    // Only the node asked for carries the root flag; those above it carry a link.
    QVERIFY(!tree.q.isRoot());
    QCOMPARE(tree.q.getChild(), static_cast<Transform*>(&tree.t));
    QCOMPARE(tree.r.getChild(), static_cast<Transform*>(&tree.q));
    // The links end at the root, and a branch off the path gets none. S therefore still reaches T
    // by climbing to R first.
    QVERIFY(!tree.t.hasChild());
    QVERIFY(!tree.s.hasChild());
    // For a node without a parent there is nothing to link, and it returns itself as the top.
    QCOMPARE(tree.r.setAsRoot(), static_cast<Transform*>(&tree.r));
}

void TestTransform::setAsRootTwiceChangesNothing()
{
    GeometricalTree tree;
    tree.t.setAsRoot();
    // A point whose way uses both links: (1, 2, 3) becomes (1, 2, 8) in R, (2, -1, 8) in Q and (1,
    // -1, 8) in T.
    const QVector3D before = tree.s.toRoot(QVector3D(1, 2, 3));
    tree.t.setAsRoot();
    QCOMPARE(tree.r.getChild(), static_cast<Transform*>(&tree.q));
    QCOMPARE(tree.q.getChild(), static_cast<Transform*>(&tree.t));
    QVERIFY(fuzzyEqual(tree.s.toRoot(QVector3D(1, 2, 3)), before));
}

void TestTransform::reRootingKeepsEarlierLinks()
{
    // Making S the root after T overwrites R's child link only; Q keeps its link to T and T
    // its root flag, so a point from Q still descends to T.
    GeometricalTree tree;
    tree.t.setAsRoot();
    tree.s.setAsRoot();
    QCOMPARE(tree.r.getChild(), static_cast<Transform*>(&tree.s));
    QCOMPARE(tree.q.getChild(), static_cast<Transform*>(&tree.t));
    QVERIFY(tree.t.isRoot());
    // R now leads down to S, whose shift is subtracted: 0 - 5 = -5 on z.
    QVERIFY(fuzzyEqual(tree.r.toRoot(QVector3D(0, 0, 0)), QVector3D(0, 0, -5)));
    // Q follows its own link down before it would climb to R, so the result is in T's frame, with
    // T's shift subtracted, and not in the frame of S.
    QVERIFY(fuzzyEqual(tree.q.toRoot(QVector3D(0, 0, 0)), QVector3D(-1, 0, 0)));
}

void TestTransform::directionToRoot_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<QVector3D>("expected");

    QTest::newRow("root node keeps a direction") << "R"
                                                 << "R" << QVector3D(3, 4, 5) << QVector3D(3, 4, 5);
    // As a point, (1, 0, 0) would pick up the shifts of U and T on the way. A direction is changed
    // by Q alone, from x to y.
    QTest::newRow("up through a shift and a turn: turned only") << "R"
                                                                << "U" << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
    QTest::newRow("far away, the shifts add nothing") << "R"
                                                      << "T" << QVector3D(1e10f, 0, 0) << QVector3D(0, 1e10f, 0);
    // Descending undoes the turn, so x goes to -y; T's shift leaves no trace.
    QTest::newRow("root at the leaf: the top descends through the turn")
        << "T"
        << "R" << QVector3D(1, 0, 0) << QVector3D(0, -1, 0);
    QTest::newRow("root at the leaf: the sibling climbs then descends")
        << "T"
        << "S" << QVector3D(0, 1, 0) << QVector3D(1, 0, 0);
    // A direction along the axis of the turn is the same before and after it.
    QTest::newRow("root in the middle: the sibling's axis about the turn's axis")
        << "Q"
        << "S" << QVector3D(0, 0, 1) << QVector3D(0, 0, 1);
}

void TestTransform::directionToRoot()
{
    QFETCH(QString, root);
    QFETCH(QString, from);
    QFETCH(QVector3D, direction);
    QFETCH(QVector3D, expected);

    GeometricalTree tree;
    tree.node(root)->setAsRoot();
    const QVector3D result = tree.node(from)->directionToRoot(direction);
    // Both vectors are divided by the expected length, which makes the tolerance relative: 1e5 at
    // length 1e10, where neighbouring floats are 1024 apart. The lower bound of 1 keeps short
    // vectors from being enlarged and a length of 0 from being divided by.
    QVERIFY2(fuzzyEqual(result / std::max(1.0f, expected.length()), expected / std::max(1.0f, expected.length())),
             qPrintable(QString("got (%1, %2, %3)").arg(result.x()).arg(result.y()).arg(result.z())));
}

void TestTransform::unlinkedNodeThrows()
{
    // It has no parent, no child link and no root flag, so there is no way to go.
    Translation lonely;
    try {
        lonely.toRoot(QVector3D(1, 0, 0));
        // Reached only when toRoot returned. QFAIL records the failure and leaves the whole test
        // function, so the checks after it are not run.
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QString("Unlinked transformation"));
    }
    try {
        lonely.directionToRoot(QVector3D(1, 0, 0));
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QString("Unlinked transformation"));
    }
    // A tree that does not hold the root ends at its top and throws as well.
    GeometricalTree tree;
    try {
        // The climb passes T and Q and ends at R, having met neither a root nor a link down.
        tree.t.toRoot(QVector3D());
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QString("Unlinked transformation"));
    }
}

void TestTransform::chainsShareWhatIsAbove()
{
    GeometricalTree tree;
    // Neither chain is asked for with a root set; a chain describes the parents and does not need
    // one, unlike toRoot.
    const std::shared_ptr<const TransformChain> u = tree.u.chain();
    const std::shared_ptr<const TransformChain> s = tree.s.chain();
    QCOMPARE(u->node(), static_cast<Transform*>(&tree.u));
    QCOMPARE(u->up()->node(), static_cast<Transform*>(&tree.t));
    QCOMPARE(u->up(), tree.t.chain().get());
    // Three steps above U, through T and Q, lies R, and one step above S as well. Comparing
    // pointers demands the same object, not an equal copy.
    QCOMPARE(u->up()->up()->up(), s->up()); // R's
    // R has no parent, so the chain ends there with a null pointer.
    QVERIFY(!s->up()->up());
    // Asked again without a change: the same chain.
    QCOMPARE(tree.u.chain(), u);
    // No root yet: nowhere to turn.
    QVERIFY(!u->turn());
}

void TestTransform::chainIsTakenAgainAfterRelinking_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("a node above relinked") << "parent";
    QTest::newRow("a root set") << "root";
    QTest::newRow("an owner changed") << "owner";
}

void TestTransform::chainIsTakenAgainAfterRelinking()
{
    QFETCH(QString, change);
    GeometricalTree tree;
    // Held through the change on purpose of comparison: while it lives, no new chain can have its
    // address, so differing pointers below prove that a new one was built.
    const std::shared_ptr<const TransformChain> before = tree.u.chain();
    GeometryFakes::StillEntity owner;
    // The changes are made on T or Q, never on U itself. U must notice what happened higher up and
    // not hand out its earlier chain.
    if (change == QLatin1String("parent"))
        tree.t.setParent(&tree.s);
    else if (change == QLatin1String("root"))
        tree.q.setAsRoot();
    else
        tree.q.setOwner(&owner);
    const std::shared_ptr<const TransformChain> after = tree.u.chain();
    QVERIFY(after != before);
    // The old chain is as it was taken.
    QCOMPARE(before->up()->up()->node(), static_cast<Transform*>(&tree.q));
    // In the root and owner rows the node itself has changed by now, so the chain must hold its
    // own copy of the flag and the owner.
    QVERIFY(!before->up()->up()->wasRoot());
    QVERIFY(!before->up()->up()->owner());
    if (change == QLatin1String("parent")) {
        // T was moved from under Q to under S, so the second step above U is now S.
        QCOMPARE(after->up()->up()->node(), static_cast<Transform*>(&tree.s));
    } else if (change == QLatin1String("root")) {
        QVERIFY(after->up()->up()->wasRoot());
        // With Q as root the climb from U stops at Q, two steps up, and that link is the turning
        // point.
        QCOMPARE(after->turn(), after->up()->up());
        // The chain still goes on above the root up to R, whose recorded child link leads back
        // down to Q.
        QCOMPARE(after->up()->up()->up()->childLink(), static_cast<Transform*>(&tree.q));
    } else {
        QCOMPARE(after->up()->up()->owner(), static_cast<Orbiscan::Carto::Updatable*>(&owner));
    }
}

// On the way from U to R a point is mapped through U, T and Q, and these alone decide the answer.
// R is the destination and S lies on another branch.
void TestTransform::placedToRoot_data()
{
    QTest::addColumn<QString>("unplaced"); // the node left unplaced, "" for none
    QTest::addColumn<bool>("placed");      // U placed to the root R

    QTest::newRow("every node placed") << "" << true;
    QTest::newRow("U itself") << "U" << false;
    QTest::newRow("a node on the way") << "Q" << false;
    QTest::newRow("the root, not mapped through") << "R" << true;
    QTest::newRow("a node of another branch") << "S" << true;
    QTest::newRow("a node of another tree") << "other" << true;
    QTest::newRow("a node on the way, then placed again") << "Q again" << true;
    QTest::newRow("an unplaced node of another tree, deleted") << "deleted" << true;
}

void TestTransform::placedToRoot()
{
    QFETCH(QString, unplaced);
    QFETCH(bool, placed);

    GeometricalTree tree;
    tree.r.setAsRoot();
    GeometricalTree other;
    if (unplaced == QLatin1String("other")) {
        // Both trees exist at once, so this shows that an unplaced node elsewhere does not affect
        // U.
        other.t.setPlaced(false);
    } else if (unplaced == QLatin1String("Q again")) {
        // The flag is read in between to make sure that the unplaced state was seen before it is
        // taken back.
        tree.q.setPlaced(false);
        QVERIFY(!tree.u.isPlacedToRoot());
        tree.q.setPlaced(true);
    } else if (unplaced == QLatin1String("deleted")) {
        // The node is destroyed while unplaced. That must neither make U appear unplaced nor hide
        // the next node that really is, which the two checks below ask in turn.
        auto gone = std::make_unique<Translation>();
        gone->setPlaced(false);
        gone.reset();
        QVERIFY(tree.u.isPlacedToRoot());
        // Placed again after its unplaced fellow went: the count is back where it was.
        tree.q.setPlaced(false);
        QVERIFY(!tree.u.isPlacedToRoot());
        tree.q.setPlaced(true);
    } else if (!unplaced.isEmpty()) {
        tree.node(unplaced)->setPlaced(false);
    }
    QCOMPARE(tree.u.isPlacedToRoot(), placed);
}

void TestTransform::rootWalkMapsAsTheNodesDidWhenTaken_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("unplaced"); // the node left unplaced when taken, "" for none

    QTest::newRow("climbs a translation, a translation and a rotation") << "R"
                                                                        << "U"
                                                                        << "";
    // U, T and Q are applied on the way up to R, then the shift of S is subtracted on the way
    // down.
    QTest::newRow("climbs one branch, descends the other") << "S"
                                                           << "U"
                                                           << "";
    QTest::newRow("descends a rotation undone") << "T"
                                                << "R"
                                                << "";
    // Start and root are the same node, so the walk has no steps and must return the point
    // unchanged.
    QTest::newRow("from the root: nothing") << "Q"
                                            << "Q"
                                            << "";
    QTest::newRow("an unplaced node on the way") << "R"
                                                 << "U"
                                                 << "Q";
    // S is not passed between U and R, so the walk still counts as placed.
    QTest::newRow("an unplaced node of the other branch") << "R"
                                                          << "U"
                                                          << "S";
}

void TestTransform::rootWalkMapsAsTheNodesDidWhenTaken()
{
    // Taken, the walk maps points as toRoot did then, to the bit, whatever the nodes hold after.
    QFETCH(QString, root);
    QFETCH(QString, from);
    QFETCH(QString, unplaced);
    GeometricalTree tree;
    tree.node(root)->setAsRoot();
    if (!unplaced.isEmpty())
        tree.node(unplaced)->setPlaced(false);
    // Values that round, so that another order of the operations shows.
    tree.q.setQuaternion(QQuaternion::fromAxisAndAngle(0.3f, -0.2f, 0.9f, 37.1f));
    // Near 6871 floats are about 0.0005 apart, so each sum is rounded, and merging two shifts into
    // one could end in other bits.
    tree.t.setOffset(QVector3D(6871.123f, -12.7f, 0.1f));
    tree.s.setOffset(QVector3D(-0.3f, 1.0e4f, 3.3f));
    const QVector3D point(0.7f, -1.9f, 4200.01f);
    // The expected point and the placed flag are read before anything is changed, from the same
    // state the walk is taken from.
    const QVector3D expected = tree.node(from)->toRoot(point);
    const bool placed = tree.node(from)->isPlacedToRoot();

    RootWalk walk;
    QVERIFY(walk.take(*tree.node(from)));
    // From here on a walk that read the nodes again instead of its own copies would give another
    // point in the rows that map through Q, T, U or S.
    tree.q.setQuaternion(QQuaternion::fromAxisAndAngle(1.0f, 0.0f, 0.0f, 80.0f));
    tree.t.setOffset(QVector3D(1.0f, 2.0f, 3.0f));
    tree.u.setOffset(QVector3D(9.0f, 9.0f, 9.0f));
    tree.s.setOffset(QVector3D(4.0f, 5.0f, 6.0f));
    tree.node(from)->setPlaced(true);
    const QVector3D walked = walk.toRoot(point);
    // Comparing bytes is stricter than comparing values, as it also tells 0 from -0. It works
    // because the vector is three floats with no padding between them.
    QVERIFY2(std::memcmp(&walked, &expected, sizeof walked) == 0,
             qPrintable(QStringLiteral("(%1, %2, %3) against (%4, %5, %6)")
                            .arg(double(walked.x()), 0, 'g', 9)
                            .arg(double(walked.y()), 0, 'g', 9)
                            .arg(double(walked.z()), 0, 'g', 9)
                            .arg(double(expected.x()), 0, 'g', 9)
                            .arg(double(expected.y()), 0, 'g', 9)
                            .arg(double(expected.z()), 0, 'g', 9)));
    // An unplaced node on the way does not stop the walk from being taken or from mapping; it is
    // only reported here.
    QCOMPARE(walk.isPlaced(), placed);
    if (!unplaced.isEmpty())
        tree.node(unplaced)->setPlaced(true);
}

void TestTransform::rootWalkOfAnUnlinkedNodeIsNone()
{
    // No root: toRoot throws, and no walk is taken (the empty walk maps nothing).
    GeometricalTree tree;
    RootWalk walk;
    // The refusal is a return value, not an exception as with toRoot, so the caller has to check
    // it: the walk would otherwise pass points through unmapped.
    QVERIFY(!walk.take(tree.u));
    QCOMPARE(walk.toRoot(QVector3D(1.0f, 2.0f, 3.0f)), QVector3D(1.0f, 2.0f, 3.0f));
    // With no nodes on it, the empty walk has none that could be unplaced, so this answer does not
    // show that a walk was taken.
    QVERIFY(walk.isPlaced());
}

QTEST_GUILESS_MAIN(TestTransform)
#include "tst_Transform.moc"
