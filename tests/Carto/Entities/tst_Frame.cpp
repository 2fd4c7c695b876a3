/*
 * Tests how a frame places a component relative to a centre, either directly under one of the
 * centre's transforms or under a rotation computed from the centre's motion. TwoSatellites
 * supplies a centre on a known circular orbit, a payload to place and a root transform above them.
 * The tests choose the centre and the type, then call linkGeometryOf, which selects the payload's
 * parent. Then updateGeometry, or a path through the chain of transforms, turns the rotation to a
 * given time. Expected axes come from the positions in OrbitData.
 */
#include "Carto/Entities/Frame.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Component.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/RootTransform.h"

#include "OrbitData.h"
#include "ThrowsAndTimes.h"

#include <CommonSatellite.h>
#include <MyException.h>
#include <ProjectBuilder.h>

#include <QtTest>

#include <memory>

using namespace Orbiscan;
using Carto::Component;
using Carto::Frame;

namespace {

// Two satellites of the Earth: "Sat" on the circular orbit, whose main component "Bus" is the
// frame's centre, and "Probe", whose main component "Payload" the frame places.
struct TwoSatellites
{
    // The initialisers run in this order and depend on it: the builder needs the factory, and the
    // satellites need the builder and the Earth. The frame is destroyed before the builder it came
    // from.
    Carto::Factory factory;
    ProjectBuilder builder{&factory};
    CommonBody* earth = builder.addBody(QStringLiteral("Earth"), 6378.137);
    Component* bus = dynamic_cast<Component*>(ProjectBuilder::mainComponent(builder.addSatellite("Sat", earth)));
    Component* payload =
        dynamic_cast<Component*>(ProjectBuilder::mainComponent(builder.addSatellite("Probe", earth, "Payload")));
    std::unique_ptr<Frame> frame{dynamic_cast<Frame*>(factory.newFrame(builder.project()))};
    Geometry::RootTransform top;
    Carto::Updater updater{Carto::SurfaceMode};

    TwoSatellites()
    {
        OrbitData::setCircularOrbit(bus->getGeometry(), builder.project());
        // The bus hangs directly from the root, so its orbital positions are also positions in
        // root coordinates and compare directly with OrbitData.
        bus->setParentTransform(&top);
        top.setAsRoot();
        bus->init(nullptr, &updater);
        // The default centre; a test that needs another one calls setCenter again before linking.
        frame->setCenter(bus);
    }
};

MyTime secondsAfterEpoch(double seconds)
{
    return OrbitData::epoch() + MyDuration(seconds, MyDuration::SECOND);
}

bool near(const QVector3D& a, const QVector3D& b, float tolerance = 1e-3f)
{
    return (a - b).length() <= tolerance;
}

QString text(const QVector3D& v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// Takes the chord from one second before to one second after. On a circle at constant speed that
// chord is parallel to the tangent at the middle, so the direction carries no lead or lag.
QVector3D velocityDirection(double seconds)
{
    return (OrbitData::circularPosition(seconds + 1.0) - OrbitData::circularPosition(seconds - 1.0)).normalized();
}

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void localOrbitalAxes_data();
    void localOrbitalAxes();
    void bodyCentre();
    void invalidCentre_data();
    void invalidCentre();
    void pathUpdateTurnsTheFrame();
    void twoLinkingsShareTheRotation();
    void keptWhenUndefined_data();
    void keptWhenUndefined();
};

// The rows pair each type with the transform that becomes the payload's parent. Only types 2 and 3
// need recomputing over time, so only they are expected in the updater.
void TestFrame::placement_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("registered");
    QTest::newRow("0: the centre's position") << 0 << "position" << false;
    QTest::newRow("1: the centre's own axes") << 1 << "innermost" << false;
    QTest::newRow("2: the frame's rotation") << 2 << "frame" << true;
    QTest::newRow("3: the frame's rotation") << 3 << "frame" << true;
    QTest::newRow("other type: not placed") << 7 << "none" << false;
}

void TestFrame::placement()
{
    QFETCH(int, type);
    QFETCH(QString, parent);
    QFETCH(bool, registered);
    TwoSatellites sats;
    sats.frame->setFrameType(type);
    // Registration happens in init and depends on the type, so the type has to be set first.
    sats.frame->init(nullptr, &sats.updater);
    QCOMPARE(sats.updater.isRegistered(sats.frame.get()), registered);
    QCOMPARE(sats.frame->getUpdateFlags(Carto::SurfaceMode), 1);
    QCOMPARE(sats.frame->getUpdateTrigger(Carto::ZenithMode), Carto::TimeTrigger);
    sats.frame->linkGeometryOf(sats.payload);

    // Stays null for the unknown type: linking then leaves the payload without a parent and does
    // not throw.
    Geometry::Transform* expected = nullptr;
    if (parent == QLatin1String("position"))
        expected = sats.bus->getTransform();
    else if (parent == QLatin1String("innermost"))
        expected = sats.bus->getInnermostTranslation();
    else if (parent == QLatin1String("frame"))
        expected = sats.frame->getRotation();
    QCOMPARE(sats.payload->getTransform()->getParent(), expected);
    if (registered) {
        // The full chain is payload, frame rotation, frame transform, bus. The owner leads from
        // the transform back to the frame, the object that updates it.
        QCOMPARE(sats.frame->getTransform()->getParent(), sats.bus->getTransform());
        QCOMPARE(sats.frame->getTransform()->getOwner(), static_cast<Carto::Updatable*>(sats.frame.get()));
    } else {
        // Types 0 and 1 never turn.
        sats.frame->updateGeometry(secondsAfterEpoch(600));
        QCOMPARE(sats.frame->getRotation()->getQuaternion(), QQuaternion());
    }
}

void TestFrame::localOrbitalAxes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("seconds");
    QTest::newRow("3 (Q, S, W) at the epoch") << 3 << 0.0;
    QTest::newRow("3 (Q, S, W) half an hour on") << 3 << 1800.0;
    QTest::newRow("2 (velocity) at the epoch") << 2 << 0.0;
    QTest::newRow("2 (velocity) half an hour on") << 2 << 1800.0;
}

// Reads the axes by rotating the unit vectors. Both types have z along the orbit normal. Type 3
// has x radial and y along the motion; type 2 has x along the motion and y = z cross x, which
// points inwards.
void TestFrame::localOrbitalAxes()
{
    QFETCH(int, type);
    QFETCH(double, seconds);
    TwoSatellites sats;
    sats.frame->setFrameType(type);
    sats.frame->init(nullptr, &sats.updater);
    sats.frame->linkGeometryOf(sats.payload);
    sats.frame->updateGeometry(secondsAfterEpoch(seconds));

    const QQuaternion q = sats.frame->getRotation()->getQuaternion();
    const QVector3D x = q.rotatedVector(QVector3D(1, 0, 0));
    const QVector3D y = q.rotatedVector(QVector3D(0, 1, 0));
    const QVector3D z = q.rotatedVector(QVector3D(0, 0, 1));
    const QVector3D radial = OrbitData::circularPosition(seconds).normalized();
    const QVector3D along = velocityDirection(seconds);
    // The frame's velocity is the chord of the next ten seconds, 0.3 degree ahead of the tangent.
    const QVector3D chord =
        (OrbitData::circularPosition(seconds + 10.0) - OrbitData::circularPosition(seconds)).normalized();
    // Tight enough to tell the chord from the tangent: 0.3 degree is about 0.005, more than twice
    // this tolerance.
    const float tolerance = 2e-3f;
    QVERIFY2(near(z, OrbitData::orbitNormal(), tolerance), qPrintable(text(z)));
    if (type == 3) {
        QVERIFY2(near(x, radial, tolerance), qPrintable(text(x)));
        QVERIFY2(near(y, along, tolerance), qPrintable(text(y)));
    } else {
        QVERIFY2(near(x, chord, tolerance), qPrintable(text(x)));
        QVERIFY2(near(y, QVector3D::crossProduct(OrbitData::orbitNormal(), chord), tolerance), qPrintable(text(y)));
        // y points (nearly) at the body's centre.
        QVERIFY(QVector3D::dotProduct(y, -radial) > 0.9999f);
    }
}

void TestFrame::bodyCentre()
{
    // A local orbital frame centred on a body reads the body's position the same way.
    TwoSatellites sats;
    auto* moon = dynamic_cast<Carto::Body*>(sats.builder.addBody(QStringLiteral("Moon"), 1737.4, sats.earth));
    QVERIFY(moon);
    moon->setEphemerisMode(CommonBody::eEphemerisCustom);
    OrbitData::setCircularOrbit(moon->getGeometry(), sats.builder.project());
    moon->getGeometry()->getPosition()->loadData(true);
    moon->setParentTransform(&sats.top);
    // Replaces the bus as the centre before linking, so the frame's transform ends up under the
    // moon's. The frame is not initialised here: linking and a direct updateGeometry are enough.
    sats.frame->setCenter(moon);
    sats.frame->setFrameType(3);
    sats.frame->linkGeometryOf(sats.payload);
    sats.frame->updateGeometry(secondsAfterEpoch(600));
    const QVector3D x = sats.frame->getRotation()->getQuaternion().rotatedVector(QVector3D(1, 0, 0));
    QVERIFY2(near(x, OrbitData::circularPosition(600).normalized(), 2e-3f), qPrintable(text(x)));
    QCOMPARE(sats.frame->getTransform()->getParent(), moon->getTransform());
}

void TestFrame::invalidCentre_data()
{
    QTest::addColumn<QString>("centre");
    QTest::newRow("no centre") << "none";
    QTest::newRow("a centre without frame") << "library satellite";
}

void TestFrame::invalidCentre()
{
    QFETCH(QString, centre);
    TwoSatellites sats;
    // A satellite made directly from the library class rather than by the factory, so it is not a
    // Carto component and offers no transform to link to.
    CommonSatellite plain(sats.builder.project());
    sats.frame->setCenter(centre == QLatin1String("none") ? nullptr : &plain);
    sats.frame->setFrameType(0);
    QCOMPARE(thrownText([&] { sats.frame->linkGeometryOf(sats.payload); }),
             QStringLiteral("Invalid frame center in linkGeometryOf"));
    // The exception must come before anything is changed: the payload still has no parent.
    QVERIFY(!sats.payload->getTransform()->getParent());
}

void TestFrame::pathUpdateTurnsTheFrame()
{
    TwoSatellites sats;
    sats.frame->setFrameType(3);
    sats.frame->init(nullptr, &sats.updater);
    sats.frame->linkGeometryOf(sats.payload);
    sats.payload->setPositionInKm(true);
    // The offset is constant in the frame's axes, so any movement of the payload around the bus
    // comes from the frame's rotation alone.
    sats.builder.setConstantPosition(sats.payload, QVector3D(0, 100, 0));

    // A path from the payload to the root brings the bus, the frame and the payload to its time.
    Geometry::GeometricalPath path(sats.payload->getTransform());
    // Nothing calls the frame's updateGeometry here; the path has to reach it through the
    // transforms. The second time shows that the rotation is computed again and not kept from the
    // first.
    for (double seconds : {300.0, 2400.0}) {
        path.update(secondsAfterEpoch(seconds));
        const QVector3D radial = OrbitData::circularPosition(seconds).normalized();
        const QVector3D x = sats.frame->getRotation()->getQuaternion().rotatedVector(QVector3D(1, 0, 0));
        QVERIFY2(near(x, radial, 2e-3f), qPrintable(text(x)));
        // 100 km along S, the frame's y: ahead of the bus on its orbit.
        const QVector3D expected = OrbitData::circularPosition(seconds) + 100.0f * velocityDirection(seconds);
        const QVector3D actual = path.getOrigin();
        QVERIFY2(near(actual, expected, 0.5f), qPrintable(text(actual) + " " + text(expected)));
    }
}

// One frame can place several components. They hang from the same rotation object, so a single
// update of the frame turns them together.
void TestFrame::twoLinkingsShareTheRotation()
{
    TwoSatellites sats;
    Component* second = dynamic_cast<Component*>(
        ProjectBuilder::mainComponent(sats.builder.addSatellite("Second", sats.earth, "Antenna")));
    sats.frame->setFrameType(2);
    sats.frame->linkGeometryOf(sats.payload);
    sats.frame->linkGeometryOf(second);
    QCOMPARE(sats.payload->getTransform()->getParent(), sats.frame->getRotation());
    QCOMPARE(second->getTransform()->getParent(), sats.frame->getRotation());
}

// Centres from which no axes can be derived. A constant position gives the same point ten seconds
// later, hence no velocity. The rows with one bad coordinate require every component to be
// checked, not just x.
void TestFrame::keptWhenUndefined_data()
{
    QTest::addColumn<QVector3D>("still");
    QTest::newRow("no motion within ten seconds") << QVector3D(7000, 0, 0);
    QTest::newRow("at the centre") << QVector3D(0, 0, 0);
    QTest::newRow("not finite") << QVector3D(NAN, 0, 0);
    QTest::newRow("y alone not finite") << QVector3D(7000, NAN, 0);
    QTest::newRow("z alone not finite") << QVector3D(7000, 0, NAN);
    QTest::newRow("z alone infinite") << QVector3D(7000, 100, INFINITY);
}

void TestFrame::keptWhenUndefined()
{
    QFETCH(QVector3D, still);
    for (int type : {2, 3}) {
        TwoSatellites sats;
        sats.frame->setFrameType(type);
        sats.frame->linkGeometryOf(sats.payload);
        sats.frame->updateGeometry(secondsAfterEpoch(600));
        const QQuaternion defined = sats.frame->getRotation()->getQuaternion();
        // The kept rotation must differ from the identity, otherwise keeping it could not be told
        // from resetting it.
        QVERIFY(defined != QQuaternion());

        // Replaces the circular orbit of the bus, so the next update finds the undefined case with
        // an earlier rotation already in place.
        sats.builder.setConstantPosition(sats.bus, still);
        sats.frame->updateGeometry(secondsAfterEpoch(700));
        QCOMPARE(sats.frame->getRotation()->getQuaternion(), defined);
        // Kept, not refused: what the frame places keeps its place.
        QVERIFY(sats.frame->getRotation()->isPlaced());

        // A fresh frame on a still centre keeps the identity.
        std::unique_ptr<Frame> fresh(dynamic_cast<Frame*>(sats.factory.newFrame(sats.builder.project())));
        // This frame has never had a defined rotation, so there is nothing to keep but its initial
        // identity, even when the position holds NaN or infinity.
        fresh->setCenter(sats.bus);
        fresh->setFrameType(type);
        fresh->updateGeometry(secondsAfterEpoch(700));
        QCOMPARE(fresh->getRotation()->getQuaternion(), QQuaternion());
    }
}

QTEST_MAIN(TestFrame)
#include "tst_Frame.moc"
