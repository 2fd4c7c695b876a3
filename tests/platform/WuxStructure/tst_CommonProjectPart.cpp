/*
 * Exercises the tree of project parts: who owns a part, when it is deleted and what the look-ups
 * answer after a change. A parent deletes its children, a child deleted on its own leaves its
 * parent, and a detached part belongs to the caller. Some parts also sit in a slot, such as a
 * track or a position; a slot refers to a child, and losing that child empties it. Moves that
 * would make a loop throw and leave the tree as it was. Two satellite subclasses record hook calls
 * and deletions to make these effects visible.
 */
#include <CommonBody.h>
#include <CommonComponent.h>
#include <CommonFactory.h>
#include <CommonGeometry.h>
#include <CommonLineStyle.h>
#include <CommonOrientation.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <CommonROI.h>
#include <CommonSatellite.h>
#include <MyException.h>
#include <ProjectBuilder.h>

#include <QtTest>

#include <memory>

namespace {
// Counts its live instances and the parent-change hooks it sees.
class Probe : public CommonSatellite
{
public:
    explicit Probe(CommonProject* p)
        : CommonSatellite(p)
    {
        ++live;
    }
    ~Probe() override { --live; }
    // This hook is given the new parent, the next one the old parent. The pointers are stored for
    // comparison and not followed.
    void beforeParentPartChange(CommonProjectPart* next) override { before << next; }
    void afterParentPartChange(CommonProjectPart* old) override { after << old; }
    QList<CommonProjectPart*> before;
    QList<CommonProjectPart*> after;
    // Shared by the tests in this program, so a test that leaks a probe also upsets the count in
    // the next one that checks it.
    static int live;
};
int Probe::live = 0;

// Writes its name into a shared list when it is deleted.
class Witness : public CommonSatellite
{
public:
    Witness(CommonProject* p, const QString& name, QStringList* deleted)
        : CommonSatellite(p)
        , deleted_(deleted)
    {
        setName(name);
    }
    // Runs before the base class destructor, while the name can still be read. A parent therefore
    // enters its name before the children that are deleted with it.
    ~Witness() override { *deleted_ << getShortName(); }

private:
    QStringList* deleted_;
};
} // namespace

class TestCommonProjectPart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parentOwnsChildren();
    void deletedChildLeavesItsParent();
    void replacingASlotDeletesTheOld();
    void slotLookUpsFollowEveryChange();
    void keptSlotLookUpsFollowEveryChange();
    void reparentingRunsTheHooks();
    void cyclesAreRefused();
    void cyclesAreRefusedDeepInATree_data();
    void cyclesAreRefusedDeepInATree();
    void deletionTakesTheNewestFirstAndItsChildrenNext();
    void fullNamesFollowTheTree();
    void regionsInsertAtAnIndex_data();
    void regionsInsertAtAnIndex();
};

void TestCommonProjectPart::parentOwnsChildren()
{
    {
        // The builder lives in an inner block; leaving it destroys the project and with it the
        // tree, which is what the second count checks.
        ProjectBuilder b;
        CommonBody* earth = b.addBody("Earth", 1.0);
        for (int i = 0; i < 3; ++i) {
            auto* probe = new Probe(b.project());
            probe->setName(QStringLiteral("P%1").arg(i));
            earth->addChildEntity(probe);
        }
        QCOMPARE(Probe::live, 3);
    }
    QCOMPARE(Probe::live, 0);
}

void TestCommonProjectPart::deletedChildLeavesItsParent()
{
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 1.0);
    CommonSatellite* a = b.addSatellite("A", earth);
    CommonSatellite* c = b.addSatellite("C", earth);
    delete a;
    QCOMPARE(earth->getSatellites(), QList<CommonSatellite*>({c}));
    QCOMPARE(b.project()->getSatelliteList(), QList<CommonSatellite*>({c}));
    // A slot whose part was deleted answers null, not a dangling pointer.
    delete c->getTrack();
    QVERIFY(!c->getTrack());
}

void TestCommonProjectPart::replacingASlotDeletesTheOld()
{
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 1.0);
    CommonSatellite* sat = b.addSatellite("S", earth);
    auto* style = new CommonLineStyle(b.project());
    sat->setTrack(style);
    QCOMPARE(sat->getTrack(), style);
    // Setting the part already in the slot must not run the replacement, which would delete the
    // very object being set.
    sat->setTrack(style); // the same part again: kept
    QCOMPARE(sat->getTrack(), style);
    auto* next = new CommonLineStyle(b.project());
    sat->setTrack(next);
    QCOMPARE(sat->getTrack(), next);
    QCOMPARE(sat->getChildParts().count(next), 1);
    // The pointer style refers to a deleted object by now, so only its address is compared.
    QVERIFY(!sat->getChildParts().contains(style)); // deleted with the replacement
}

// A body keeps its last slot look-up; every change of its children must show in the next one.
void TestCommonProjectPart::slotLookUpsFollowEveryChange()
{
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 1.0);
    for (int i = 0; i < 5; ++i)
        b.addSatellite(QStringLiteral("S%1").arg(i), earth);
    auto* geometry = new CommonGeometry(b.project());
    earth->setGeometry(geometry);
    auto* style = new CommonLineStyle(b.project());
    earth->setTrack(style);
    // Geometry, track, then geometry again: each request asks for another slot than the one
    // before, so the kept answer must not be given for the wrong slot.
    QCOMPARE(earth->getGeometry(), geometry);
    QCOMPARE(earth->getTrack(), style);
    QCOMPARE(earth->getGeometry(), geometry);

    auto* next = new CommonGeometry(b.project());
    earth->setGeometry(next);
    QCOMPARE(earth->getGeometry(), next);
    // Deleted without going through the body's setter, so the removal itself has to invalidate the
    // kept look-up.
    delete next;
    QVERIFY(!earth->getGeometry());

    style->setParentPart(nullptr); // detached, and out of its slot
    QVERIFY(!earth->getTrack());
    // Being a child and being in a slot are separate: setParentPart() restores the first, and
    // setTrack() would be needed for the second.
    style->setParentPart(earth); // back as a plain child, in no slot
    QVERIFY(!earth->getTrack());
    delete style;
    QVERIFY(!earth->getTrack());
}

// A geometry keeps its position and its orientation apart, read in turn at every pass: each
// change of its children must show in the next reading of either.
void TestCommonProjectPart::keptSlotLookUpsFollowEveryChange()
{
    ProjectBuilder b;
    auto* geometry = new CommonGeometry(b.project());
    auto* position = new CommonPosition(b.project());
    auto* orientation = new CommonOrientation(b.project());
    geometry->setPosition(position);
    geometry->setOrientation(orientation);
    // The first round fills the kept look-ups, the second reads them back.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(geometry->getPosition(), position);
        QCOMPARE(geometry->getOrientation(), orientation);
    }
    auto* next = new CommonPosition(b.project());
    geometry->setPosition(next);
    QCOMPARE(geometry->getPosition(), next);
    QCOMPARE(geometry->getOrientation(), orientation);
    delete next;
    QVERIFY(!geometry->getPosition());
    orientation->setParentPart(nullptr);
    QVERIFY(!geometry->getOrientation());
    orientation->setParentPart(geometry); // back as a plain child, in no slot
    QVERIFY(!geometry->getOrientation());
    geometry->setOrientation(orientation);
    QCOMPARE(geometry->getOrientation(), orientation);
    // The geometry was never given a parent, so the test has to delete it; the orientation goes
    // with it.
    delete geometry;
}

void TestCommonProjectPart::reparentingRunsTheHooks()
{
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 1.0);
    CommonBody* mars = b.addBody("Mars", 1.0);
    auto* probe = new Probe(b.project());
    probe->setName("P");
    earth->addChildEntity(probe);
    probe->setParentPart(mars);
    // Two moves happened, from no parent to earth and from earth to mars. The null in the second
    // list shows that passing the project to the constructor does not make it the parent.
    QCOMPARE(probe->before, QList<CommonProjectPart*>({earth, mars}));
    QCOMPARE(probe->after, QList<CommonProjectPart*>({nullptr, earth}));
    QCOMPARE(probe->getOrbitalBody(), mars);
    QVERIFY(earth->getSatellites().isEmpty());
    probe->setParentPart(nullptr);
    QVERIFY(!probe->getParentPart());
    delete probe; // detached: the caller owns it
    QCOMPARE(Probe::live, 0);
}

void TestCommonProjectPart::cyclesAreRefused()
{
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 1.0);
    CommonBody* moon = b.addBody("Moon", 1.0, earth);
    // The moon is a child of the earth. Accepting this move would leave the two holding each other
    // with no path up to the project.
    QVERIFY_EXCEPTION_THROWN(earth->setParentPart(moon), MyException);
    QVERIFY_EXCEPTION_THROWN(earth->setParentPart(earth), MyException);
    QCOMPARE(moon->getParentPart(), earth);
    QCOMPARE(earth->getParentPart(), b.project());
}

void TestCommonProjectPart::cyclesAreRefusedDeepInATree_data()
{
    QTest::addColumn<int>("moved");     // the part moved, by its place in a chain of 200 parts
    QTest::addColumn<int>("newParent"); // its new parent in that chain, or -1: a part outside it
    QTest::addColumn<bool>("refused");

    // Each part in the chain is the parent of the next. Within it, a move is refused when the new
    // parent's number is above the moved one's, as with 0 under 199, and allowed towards an
    // ancestor, as with 199 under 0.
    QTest::newRow("the top under the bottom") << 0 << 199 << true;
    QTest::newRow("the bottom's parent under the bottom") << 198 << 199 << true;
    QTest::newRow("the top under the middle") << 0 << 100 << true;
    QTest::newRow("the middle under the bottom") << 100 << 199 << true;
    QTest::newRow("the bottom under the top") << 199 << 0 << false;
    QTest::newRow("the middle under the top") << 100 << 0 << false;
    QTest::newRow("the top under a part outside the chain") << 0 << -1 << false;
}

void TestCommonProjectPart::cyclesAreRefusedDeepInATree()
{
    QFETCH(int, moved);
    QFETCH(int, newParent);
    QFETCH(bool, refused);

    // A chain of 200 parts, and beside it one more under the project: a new parent is refused
    // exactly when it lies in the moved part's subtree, however the two walks meet.
    ProjectBuilder b;
    QList<CommonBody*> chain{b.addBody("b0", 1.0)};
    for (int i = 1; i < 200; ++i)
        chain << b.addBody(QStringLiteral("b%1").arg(i), 1.0, chain.last());
    CommonBody* outside = b.addBody("outside", 1.0);
    CommonBody* part = chain.at(moved);
    CommonProjectPart* parent = newParent < 0 ? static_cast<CommonProjectPart*>(outside) : chain.at(newParent);
    CommonProjectPart* before = part->getParentPart();
    if (refused) {
        QVERIFY_EXCEPTION_THROWN(part->setParentPart(parent), MyException);
        QCOMPARE(part->getParentPart(), before);
    } else {
        part->setParentPart(parent);
        QCOMPARE(part->getParentPart(), parent);
    }
}

void TestCommonProjectPart::deletionTakesTheNewestFirstAndItsChildrenNext()
{
    // Declared outside the block, because parts still write to it while the builder is destroyed.
    QStringList deleted;
    {
        ProjectBuilder b;
        CommonBody* earth = b.addBody("Earth", 1.0);
        // a (a1 (a11), a2), then b (b1): the newest first, each part's children right after it.
        auto* a = new Witness(b.project(), "a", &deleted);
        earth->addChildEntity(a);
        auto* a1 = new Witness(b.project(), "a1", &deleted);
        a1->setParentPart(a);
        (new Witness(b.project(), "a11", &deleted))->setParentPart(a1);
        (new Witness(b.project(), "a2", &deleted))->setParentPart(a);
        auto* bee = new Witness(b.project(), "b", &deleted);
        earth->addChildEntity(bee);
        (new Witness(b.project(), "b1", &deleted))->setParentPart(bee);
        // A parent is written before its child, so a1 precedes a11. The list is then cleared,
        // which leaves the teardown of the rest to be seen alone.
        delete a1; // alone, with its child
        QCOMPARE(deleted, QStringList({"a1", "a11"}));
        QCOMPARE(a->getChildParts().size(), 1);
        deleted.clear();
    }
    // The part b was added after a and goes first; b1 follows directly, then a with a2, the one
    // child it has left.
    QCOMPARE(deleted, QStringList({"b", "b1", "a", "a2"}));
}

void TestCommonProjectPart::fullNamesFollowTheTree()
{
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 1.0);
    CommonBody* moon = b.addBody("Moon", 1.0, earth);
    CommonSatellite* s = b.addSatellite("Orbiter", moon);
    // The name runs from the body under the project down to the part, joined by '|'; the project
    // itself does not appear.
    QCOMPARE(ProjectBuilder::mainComponent(s)->getFullName(), QStringLiteral("Earth|Moon|Orbiter|Bus"));
    earth->setName("Terra");
    QCOMPARE(s->getFullName(), QStringLiteral("Terra|Moon|Orbiter"));
    QCOMPARE(s->getShortName(), QStringLiteral("Orbiter"));
}

void TestCommonProjectPart::regionsInsertAtAnIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("order");

    // An index outside the list appends: both -1 and 7 do so, with two regions present.
    QTest::newRow("-1 appends") << -1 << QStringList({"A", "B", "New"});
    QTest::newRow("0 goes first") << 0 << QStringList({"New", "A", "B"});
    QTest::newRow("1 goes between") << 1 << QStringList({"A", "New", "B"});
    QTest::newRow("past the end appends") << 7 << QStringList({"A", "B", "New"});
}

void TestCommonProjectPart::regionsInsertAtAnIndex()
{
    QFETCH(int, index);
    QFETCH(QStringList, order);

    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 1.0);
    b.addROI("A", earth, true, "a.txt");
    b.addROI("B", earth, true, "b.txt");
    // addROI() has to do two things with this region: place it at the index and make the earth its
    // body.
    CommonROI* roi = b.project()->getFactory()->newClosedROI(b.project());
    roi->setName("New");
    earth->addROI(roi, index);
    QStringList names;
    for (const CommonROI* r : earth->getROIs())
        names << r->getShortName();
    QCOMPARE(names, order);
    QCOMPARE(roi->getBody(), earth);
}

QTEST_GUILESS_MAIN(TestCommonProjectPart)
#include "tst_CommonProjectPart.moc"
