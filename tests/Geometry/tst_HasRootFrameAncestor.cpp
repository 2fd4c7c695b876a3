/*
 * Checks whether one of the ancestors of a project part is the frame that holds the root of the
 * transform tree. Each row builds the same small project, sets the root on one frame and asks
 * about one part. Parts and transforms form two separate trees, linked by setParentPart() and
 * setParentTransform(), and the test has to keep both in step.
 */
#include "GeometryFakes.h"

#include "Geometry/HasRootFrameAncestor.h"
#include "Geometry/RootTransform.h"

#include <CommonProjectPart.h>

#include <QtTest>

using namespace Orbiscan::Geometry;

namespace {

// A part without a frame of its own: it can ask the question but can never hold the root.
class PlainPart : public CommonProjectPart
{
public:
    PlainPart()
        : CommonProjectPart(nullptr)
    {
    }
};

// Part and frame in one object, so the same node stands in both trees and can be found as an
// ancestor holding the root.
class FramePart : public CommonProjectPart, public GeometryFakes::Frame
{
public:
    FramePart()
        : CommonProjectPart(nullptr)
    {
    }
};

} // namespace

class TestHasRootFrameAncestor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ancestors_data();
    void ancestors();
    void nullPart();
};

void TestHasRootFrameAncestor::ancestors_data()
{
    QTest::addColumn<QString>("rootAt"); // "satellite", "sensor", "none"
    QTest::addColumn<QString>("part");   // "mask", "sensor", "station mask"
    QTest::addColumn<bool>("expected");

    // Project tree: body <- satellite <- sensor <- mask, and body <- station <- station mask.
    QTest::newRow("grandparent is the scene reference") << "satellite"
                                                        << "mask" << true;
    QTest::newRow("parent is the scene reference") << "sensor"
                                                   << "mask" << true;
    QTest::newRow("part of another branch") << "satellite"
                                            << "station mask" << false;
    QTest::newRow("the part itself is not its own ancestor") << "sensor"
                                                             << "sensor" << false;
    QTest::newRow("no frame holds the root") << "none"
                                             << "mask" << false;
}

void TestHasRootFrameAncestor::ancestors()
{
    QFETCH(QString, rootAt);
    QFETCH(QString, part);
    QFETCH(bool, expected);

    // Parents are declared before their children, so the children are destroyed first.
    RootTransform top;
    FramePart body;
    FramePart satellite;
    FramePart sensor;
    PlainPart mask;
    FramePart station;
    PlainPart stationMask;
    body.setParentTransform(&top);
    satellite.setParentTransform(body.getRotation());
    sensor.setParentTransform(satellite.getRotation());
    station.setParentTransform(body.getRotation());
    satellite.setParentPart(&body);
    sensor.setParentPart(&satellite);
    mask.setParentPart(&sensor);
    station.setParentPart(&body);
    stationMask.setParentPart(&station);

    if (rootAt == "satellite") {
        satellite.setAsRoot(false);
    } else if (rootAt == "sensor") {
        sensor.setAsRoot(true);
    } else {
        // Here the root is on a transform that belongs to no part, so climbing the parts cannot
        // find it.
        top.setAsRoot();
    }
    // The casts are needed because the conditional operator finds no common type for pointers to
    // PlainPart and FramePart.
    const CommonProjectPart* subject = part == "mask"     ? static_cast<CommonProjectPart*>(&mask)
                                       : part == "sensor" ? static_cast<CommonProjectPart*>(&sensor)
                                                          : static_cast<CommonProjectPart*>(&stationMask);
    QCOMPARE(hasRootFrameAncestor(subject), expected);
}

void TestHasRootFrameAncestor::nullPart()
{
    // A null part has no ancestors, so the answer is false and the call must not fail.
    QVERIFY(!hasRootFrameAncestor(nullptr));
}

QTEST_GUILESS_MAIN(TestHasRootFrameAncestor)
#include "tst_HasRootFrameAncestor.moc"
