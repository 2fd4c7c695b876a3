#include "GeometricalTree.h"

#include "Geometry/RootTransform.h"
#include "Geometry/Rotation.h"
#include "Geometry/Translation.h"

#include <MyException.h>

#include <QtTest>

#include <algorithm>

#include <memory>

using namespace Orbiscan::Geometry;

namespace {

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
};

void TestTransform::nodeOperations_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVector3D>("own");    // a point in the node's frame
    QTest::addColumn<QVector3D>("parent"); // the same point in the parent frame

    QTest::newRow("translation adds its offset") << "translation" << QVector3D(1, 1, 1) << QVector3D(2, 3, 4);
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
    QVERIFY(qAbs(QQuaternion::dotProduct(forwards, expected)) > 1.0f - 1e-6f);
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
    QTest::newRow("translation then rotation up to the root") << "R"
                                                              << "T" << QVector3D(0, 0, 0) << QVector3D(0, 1, 0);
    QTest::newRow("point off the origin climbs the same chain") << "R"
                                                                << "T" << QVector3D(0, 1, 0) << QVector3D(-1, 1, 0);
    QTest::newRow("root at the leaf: the top descends through Q and T")
        << "T"
        << "R" << QVector3D(0, 0, 0) << QVector3D(-1, 0, 0);
    QTest::newRow("root at the leaf: the sibling climbs to R then descends")
        << "T"
        << "S" << QVector3D(0, 0, 0) << QVector3D(-1, 0, 5);
    QTest::newRow("root in the middle: the leaf climbs one node") << "Q"
                                                                  << "T" << QVector3D(0, 0, 0) << QVector3D(1, 0, 0);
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
    QCOMPARE(tree.t.setAsRoot(), static_cast<Transform*>(&tree.r));
    QVERIFY(tree.t.isRoot());
    QVERIFY(!tree.q.isRoot());
    QCOMPARE(tree.q.getChild(), static_cast<Transform*>(&tree.t));
    QCOMPARE(tree.r.getChild(), static_cast<Transform*>(&tree.q));
    QVERIFY(!tree.t.hasChild());
    QVERIFY(!tree.s.hasChild());
    QCOMPARE(tree.r.setAsRoot(), static_cast<Transform*>(&tree.r));
}

void TestTransform::setAsRootTwiceChangesNothing()
{
    GeometricalTree tree;
    tree.t.setAsRoot();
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
    QVERIFY(fuzzyEqual(tree.r.toRoot(QVector3D(0, 0, 0)), QVector3D(0, 0, -5)));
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
    QTest::newRow("up through a shift and a turn: turned only") << "R"
                                                                << "U" << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
    QTest::newRow("far away, the shifts add nothing") << "R"
                                                      << "T" << QVector3D(1e10f, 0, 0) << QVector3D(0, 1e10f, 0);
    QTest::newRow("root at the leaf: the top descends through the turn")
        << "T"
        << "R" << QVector3D(1, 0, 0) << QVector3D(0, -1, 0);
    QTest::newRow("root at the leaf: the sibling climbs then descends")
        << "T"
        << "S" << QVector3D(0, 1, 0) << QVector3D(1, 0, 0);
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
    QVERIFY2(fuzzyEqual(result / std::max(1.0f, expected.length()), expected / std::max(1.0f, expected.length())),
             qPrintable(QString("got (%1, %2, %3)").arg(result.x()).arg(result.y()).arg(result.z())));
}

void TestTransform::unlinkedNodeThrows()
{
    Translation lonely;
    try {
        lonely.toRoot(QVector3D(1, 0, 0));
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
        tree.t.toRoot(QVector3D());
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QString("Unlinked transformation"));
    }
}

QTEST_GUILESS_MAIN(TestTransform)
#include "tst_Transform.moc"
