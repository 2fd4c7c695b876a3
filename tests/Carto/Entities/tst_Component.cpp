/*
 * Checks the chain of transforms that a spacecraft component builds, and what it hands on to its
 * sensors and sub-components. Spacecraft supplies a bus with a panel and a camera; a test hangs
 * the bus under a parent transform, may make it the reference of a view, runs init() with an
 * updater and then updates the geometry at chosen instants. The results are read from the
 * transforms, in km, and compared with a known orbit or a constant position. Making the bus the
 * reference also sets the global coordinate system, which is cleared after each test. The last
 * test counts how often position data are read during one pass of the updater.
 */
#include "Carto/Entities/Component.h"

#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/Projectable.h"
#include "Geometry/RootTransform.h"
#include "Geometry/Rotation.h"
#include "Geometry/Translation.h"

#include "GeometryFakes.h"
#include "OrbitData.h"

#include <CommonSatellite.h>
#include <CommonSensorSatellite.h>
#include <ProjectBuilder.h>

#include <QtTest>

#include <cmath>

using namespace Orbiscan;
using Carto::Component;

namespace {

// A satellite sensor of the program's kind, as far as the component reaches it.
class FakeSensor : public CommonSensorSatellite, public Carto::Updatable, public Geometry::Projectable
{
public:
    // MessageHandler and CommonSensor are virtual bases, so this class, as the most derived one,
    // has to construct them itself; the calls made by CommonSensorSatellite are ignored.
    explicit FakeSensor(CommonProject* project)
        : MessageHandler(QString())
        , CommonSensor(project)
        , CommonSensorSatellite(project)
    {
    }
    // Counts the call and registers the sensor, so that childrenByMode() can check both. The scene
    // is not used, which lets the tests pass null.
    void init(Graphics::Scene*, Carto::Updater* updater) override
    {
        ++inits;
        updater->registerUpdatable(this);
    }
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 1; }
    // Only remembers the parent, for centreOfGravity() to compare.
    void setParentTransform(Geometry::Transform* parent) override { parentTransform = parent; }
    Geometry::SceneCoord getScenePosition() const override { return {}; }
    Geometry::Transform* getTransform() override { return nullptr; }

    int inits = 0;
    Geometry::Transform* parentTransform = nullptr;
};

// Makes the builder produce the fake sensor; without this factory the cast for the camera in
// Spacecraft would give null.
class SensorFactory : public Carto::Factory
{
public:
    CommonSensorSatellite* newSensorSatellite(CommonProject* project) override { return new FakeSensor(project); }
};

// A satellite whose main component "Bus" carries a sub-component "Panel" and a sensor "Camera".
struct Spacecraft
{
    // Each initialiser below uses members declared above it, from the factory to the camera, so
    // the order of these lines must be kept.
    SensorFactory factory;
    ProjectBuilder builder{&factory};
    CommonBody* earth = builder.addBody(QStringLiteral("Earth"), 6378.137);
    CommonSatellite* satellite = builder.addSatellite(QStringLiteral("Sat"), earth);
    // The casts give null when an object is of another kind; nadirRootAndAxes() checks the three
    // pointers.
    Component* bus = dynamic_cast<Component*>(ProjectBuilder::mainComponent(satellite));
    Component* panel = dynamic_cast<Component*>(builder.addComponent(QStringLiteral("Panel"), bus));
    FakeSensor* camera = dynamic_cast<FakeSensor*>(builder.addSatelliteSensor(QStringLiteral("Camera"), bus));
    Geometry::RootTransform top;

    //! Hangs the bus under a root of its own.
    void hangUnderRoot()
    {
        bus->setParentTransform(&top);
        top.setAsRoot();
    }
};

// Gives NaN for a null node or one that is not a translation. NaN equals nothing, so a wrong kind
// of node fails a comparison and cannot pass for a zero offset.
QVector3D offsetOf(Geometry::Transform* node)
{
    auto* translation = dynamic_cast<Geometry::Translation*>(node);
    return translation ? translation->getOffset() : QVector3D(NAN, NAN, NAN);
}

// Measures the distance between the points, with the tolerance itself included. A NaN in either
// point gives false.
bool near(const QVector3D& a, const QVector3D& b, float tolerance)
{
    return (a - b).length() <= tolerance;
}

// Used to show the actual vector when a check fails.
QString text(const QVector3D& v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

} // namespace

class TestComponent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed one, so a
    // coordinate system left by one test never reaches the next.
    void cleanup();

    void nadirRootAndAxes();
    void nadirKeptWhenUndefined_data();
    void nadirKeptWhenUndefined();
    void referenceInOtherModes_data();
    void referenceInOtherModes();
    void positionUnit_data();
    void positionUnit();
    void centreOfGravity();
    void childrenByMode_data();
    void childrenByMode();
    void frameKeptForThePass_data();
    void frameKeptForThePass();
};

void TestComponent::cleanup()
{
    Geometry::setCurrentCoordSystem(nullptr);
}

// In the nadir view a rotation below the bus's transform becomes the root. Its x axis must point
// at the centre of the Earth and its z axis along the orbit's normal, at two places on the orbit.
void TestComponent::nadirRootAndAxes()
{
    Spacecraft craft;
    QVERIFY(craft.bus && craft.panel && craft.camera);
    OrbitData::setCircularOrbit(craft.bus->getGeometry(), craft.builder.project());
    craft.bus->setParentTransform(&craft.top);
    craft.bus->setReferenceMode(Carto::NadirMode);
    Geometry::Rotation* nadir = craft.bus->getNadirRotation();
    QVERIFY(nadir);
    QVERIFY(nadir->isRoot());
    // The rotation hangs under the bus's own transform, so it moves along with the satellite.
    QCOMPARE(nadir->getParent(), craft.bus->getTransform());
    QVERIFY(craft.bus->isRoot());
    QVERIFY(Geometry::currentCoordSystem);

    Carto::Updater updater(Carto::NadirMode);
    craft.bus->init(nullptr, &updater);
    QVERIFY(craft.bus->isPositionInKm());
    // Starts as the identity: the first round thus proves that the rotation has been set, and the
    // second that it follows the orbit.
    QQuaternion previous;
    for (double seconds : {600.0, 1800.0}) {
        craft.bus->updateGeometry(OrbitData::epoch() + MyDuration(seconds, MyDuration::SECOND));
        const QQuaternion q = nadir->getQuaternion();
        // The Earth's centre is the origin, so straight down is the position vector reversed.
        const QVector3D down = -OrbitData::circularPosition(seconds).normalized();
        QVERIFY2(near(q.rotatedVector(QVector3D(1, 0, 0)), down, 1e-3f),
                 qPrintable(text(q.rotatedVector(QVector3D(1, 0, 0)))));
        // z is (-r) x (-v): along the orbit's angular momentum.
        QVERIFY(near(q.rotatedVector(QVector3D(0, 0, 1)), OrbitData::orbitNormal(), 1e-3f));
        QVERIFY(!qFuzzyCompare(q, previous));
        previous = q;
    }
    // The root frame sees the centre of the Earth straight ahead along x.
    const QVector3D centre = craft.top.toRoot(QVector3D(0, 0, 0));
    QVERIFY2(near(centre.normalized(), QVector3D(1, 0, 0), 1e-3f), qPrintable(text(centre)));
}

// In each row one of the axes has no direction: there is no velocity, no way down, or a value that
// would spread NaN through the quaternion.
void TestComponent::nadirKeptWhenUndefined_data()
{
    QTest::addColumn<QVector3D>("still");
    QTest::newRow("no motion within ten seconds") << QVector3D(7000000, 0, 0);
    QTest::newRow("at the centre") << QVector3D(0, 0, 0);
    QTest::newRow("not finite") << QVector3D(NAN, 0, 0);
}

// Covers both cases of undefined axes. Before any orientation is known the rotation stays the
// identity, and afterwards it keeps the last one that was defined.
void TestComponent::nadirKeptWhenUndefined()
{
    QFETCH(QVector3D, still);
    Spacecraft craft;
    craft.builder.setConstantPosition(craft.bus, still);
    craft.bus->setParentTransform(&craft.top);
    craft.bus->setReferenceMode(Carto::NadirMode);
    Carto::Updater updater(Carto::NadirMode);
    craft.bus->init(nullptr, &updater);
    craft.bus->updateGeometry(OrbitData::epoch());
    QCOMPARE(craft.bus->getNadirRotation()->getQuaternion(), QQuaternion());

    // Once defined, the orientation holds when the axes are undefined again.
    OrbitData::setCircularOrbit(craft.bus->getGeometry(), craft.builder.project());
    // The orbit replaces the position after init() has run, so the test loads the data itself.
    craft.bus->getGeometry()->getPosition()->loadData(true);
    craft.bus->updateGeometry(OrbitData::epoch() + MyDuration(600.0, MyDuration::SECOND));
    const QQuaternion defined = craft.bus->getNadirRotation()->getQuaternion();
    // Without this check, the last comparison could pass with an orientation that had never
    // changed.
    QVERIFY(defined != QQuaternion());
    craft.builder.setConstantPosition(craft.bus, still);
    craft.bus->updateGeometry(OrbitData::epoch());
    QCOMPARE(craft.bus->getNadirRotation()->getQuaternion(), defined);
}

void TestComponent::referenceInOtherModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("surface") << int(Carto::SurfaceMode);
    QTest::newRow("sensor") << int(Carto::SensorMode);
    QTest::newRow("sky") << int(Carto::SkyMode);
}

// In these views there is no extra rotation: the component's own transform is the root.
void TestComponent::referenceInOtherModes()
{
    QFETCH(int, mode);
    Spacecraft craft;
    craft.bus->setParentTransform(&craft.top);
    craft.bus->setReferenceMode(static_cast<Carto::UpdatableMode>(mode));
    QVERIFY(!craft.bus->getNadirRotation());
    QVERIFY(craft.bus->getTransform()->isRoot());
    QVERIFY(craft.bus->isRoot());
    // A purely directional sky: any distance along a direction gives the same place.
    Geometry::CoordSystem* sky = Geometry::currentCoordSystem;
    QVERIFY(sky);
    // The point (0, 1, 1) is as high as it is far along y, which gives latitude 45 and longitude
    // 90. A thousand times farther out, both stay the same.
    const Geometry::GeoPosition nearPoint = sky->toGeographic(QVector3D(0, 1, 1));
    const Geometry::GeoPosition farPoint = sky->toGeographic(QVector3D(0, 1000, 1000));
    QVERIFY(qAbs(nearPoint.latitude - 45.0) < 1e-4 && qAbs(farPoint.latitude - 45.0) < 1e-4);
    QVERIFY(qAbs(nearPoint.longitude - 90.0) < 1e-4 && qAbs(farPoint.longitude - 90.0) < 1e-4);
}

void TestComponent::positionUnit_data()
{
    QTest::addColumn<bool>("inKm");
    QTest::addColumn<QVector3D>("offset");
    QTest::newRow("metres: 1000 m is 1 km") << false << QVector3D(1, 0, 0);
    QTest::newRow("already in km") << true << QVector3D(1000, 0, 0);
}

// The same number, 1000, is read once as metres and once as km; the transform always holds km.
void TestComponent::positionUnit()
{
    QFETCH(bool, inKm);
    QFETCH(QVector3D, offset);
    Spacecraft craft;
    craft.builder.setConstantPosition(craft.panel, QVector3D(1000, 0, 0));
    craft.panel->setPositionInKm(inKm);
    craft.hangUnderRoot();
    // The panel hangs from the innermost translation of the bus, so it follows the bus in both
    // place and turn. The cast is there because QCOMPARE wants two values of one type.
    QCOMPARE(craft.panel->getTransform()->getParent(),
             static_cast<Geometry::Transform*>(craft.bus->getInnermostTranslation()));
    craft.panel->updateGeometry(OrbitData::epoch());
    QCOMPARE(offsetOf(craft.panel->getTransform()), offset);
    // The bus stands at the root's origin: the panel's origin is that far along x.
    QVERIFY(near(craft.panel->getTransform()->toRoot(QVector3D()), offset, 1e-4f));
}

// The centre of gravity is given in metres, so 500 becomes 0.5 km.
void TestComponent::centreOfGravity()
{
    Spacecraft craft;
    craft.bus->setCenterOfGravity(QVector3D(500, 0, 0));
    craft.builder.setConstantOrientation(craft.bus, QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
    craft.hangUnderRoot();
    Carto::Updater updater(Carto::SurfaceMode);
    craft.bus->init(nullptr, &updater);
    QCOMPARE(craft.bus->getCentreOfGravity(), QVector3D(0.5f, 0.0f, 0.0f));
    craft.bus->updateGeometry(OrbitData::epoch());
    // The turn pivots about the centre of gravity, which stays in place.
    Geometry::Transform* own = craft.bus->getInnermostTranslation();
    // With the centre c = (0.5, 0, 0), the origin lies at (-0.5, 0, 0) from it. A quarter turn
    // about z makes that (0, -0.5, 0), and adding c again gives (0.5, -0.5, 0).
    QVERIFY(near(own->toRoot(QVector3D(0.5f, 0, 0)), QVector3D(0.5f, 0, 0), 1e-5f));
    QVERIFY(near(own->toRoot(QVector3D(0, 0, 0)), QVector3D(0.5f, -0.5f, 0), 1e-5f));
    // The camera hangs below the turn and the shift, so it takes part in both.
    QCOMPARE(craft.camera->parentTransform, own);
}

void TestComponent::childrenByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("children");
    QTest::newRow("surface view") << int(Carto::SurfaceMode) << true;
    QTest::newRow("nadir view") << int(Carto::NadirMode) << true;
    QTest::newRow("zenith view: neither sensors nor sub-components") << int(Carto::ZenithMode) << false;
}

// The bus registers itself in all the listed modes; its camera and panel join only where the row
// says so.
void TestComponent::childrenByMode()
{
    QFETCH(int, mode);
    QFETCH(bool, children);
    Spacecraft craft;
    craft.hangUnderRoot();
    Carto::Updater updater(static_cast<Carto::UpdatableMode>(mode));
    craft.bus->init(nullptr, &updater);
    QVERIFY(updater.isRegistered(craft.bus));
    QCOMPARE(craft.bus->getUpdateFlags(static_cast<Carto::UpdatableMode>(mode)), 1);
    QCOMPARE(craft.bus->getUpdateTrigger(static_cast<Carto::UpdatableMode>(mode)), Carto::TimeTrigger);
    // An exact count, so initialising the sensor twice would fail as well.
    QCOMPARE(craft.camera->inits, children ? 1 : 0);
    QCOMPARE(updater.isRegistered(craft.camera), children);
    QCOMPARE(updater.isRegistered(craft.panel), children);
}

// The bus is updated four times in a pass: once by the updater and three times by the track. The
// surface view reads three times, because the last instant is the one the pass began with. The
// nadir view's twelve come to three for each call.
void TestComponent::frameKeptForThePass_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("reads");
    // The updater's pass at t, then a track's instants t - 1 h, t + 1 h and t again.
    QTest::newRow("surface view: each instant read once in the pass") << int(Carto::SurfaceMode) << 3;
    // The nadir rotation reads the position ten seconds on as well, at every call.
    QTest::newRow("nadir view: read at every call") << int(Carto::NadirMode) << 12;
}

// A satellite's track brings its main component to other instants and back to the current time
// in the graphics pass: the frame there is the one the data give, and what the pass already
// read is not read again.
void TestComponent::frameKeptForThePass()
{
    QFETCH(int, mode);
    QFETCH(int, reads);
    Spacecraft craft;
    // This kind of position counts its reads.
    auto* position =
        OrbitData::setCircularOrbit<OrbitData::CountingPosition>(craft.bus->getGeometry(), craft.builder.project());
    craft.bus->setParentTransform(&craft.top);
    craft.top.setAsRoot();
    const auto viewMode = static_cast<Carto::UpdatableMode>(mode);
    // In the surface view the bus is not made the reference, so it has no nadir rotation and the
    // lambda below gives the identity.
    if (viewMode == Carto::NadirMode)
        craft.bus->setReferenceMode(viewMode);
    Carto::Updater updater(viewMode);
    craft.bus->init(nullptr, &updater);

    // Every instant within the orbit file's two hours: beyond them there is nothing to read.
    const MyTime t = OrbitData::epoch() + MyDuration(3600.0, MyDuration::SECOND);
    const QList<MyTime> instants{t - MyDuration(1.0, MyDuration::HOUR), t + MyDuration(1.0, MyDuration::HOUR), t};
    auto nadir = [&]() {
        return craft.bus->getNadirRotation() ? craft.bus->getNadirRotation()->getQuaternion() : QQuaternion();
    };
    // The expected frames come from plain updates outside a pass, before the updater runs.
    QList<QPair<QVector3D, QQuaternion>> expected;
    for (const MyTime& instant : instants) {
        craft.bus->updateGeometry(instant);
        expected << qMakePair(offsetOf(craft.bus->getTransform()), nadir());
    }
    QList<QPair<QVector3D, QQuaternion>> seen;
    GeometryFakes::GraphicsPassProbe track;
    // The probe does this work when the updater reaches the graphics pass, as a track would. It
    // ends on the current time, so the bus is left where the pass had put it.
    track.work = [&](const MyTime&) {
        for (const MyTime& instant : instants) {
            craft.bus->updateGeometry(instant);
            seen << qMakePair(offsetOf(craft.bus->getTransform()), nadir());
        }
    };
    updater.registerUpdatable(&track);
    // Drops the reads made for the expected frames.
    position->reads = 0;
    updater.update(t);
    QCOMPARE(position->reads, reads);
    // What the pass kept must give exactly the same frames as fresh reads.
    QCOMPARE(seen, expected);

    // The next pass reads its instants again.
    position->reads = 0;
    // The same count again shows that kept readings last for one pass only; if they lasted longer,
    // the surface view would read less here.
    updater.update(t);
    QCOMPARE(position->reads, reads);
}

QTEST_MAIN(TestComponent)
#include "tst_Component.moc"
