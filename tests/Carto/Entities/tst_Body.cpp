/*
 * Exercises a cartographic body inside a small project built in memory: its reference role,
 * coordinate system, track, streamed data, icon and tooltip. SurfaceMap supplies the projection,
 * scene, view and updater, and StationFactory puts a recording station below the body. A typical
 * test adds bodies, picks the root with setReferenceMode, hands down parent transforms, calls
 * init, and then lets the updater bring the frames to an instant before it looks at icons or
 * positions. The current projection, the current coordinate system and the clock of the curve
 * items are global, so they are put back after use.
 */
#include "Carto/Entities/Body.h"

#include "Carto/Entities/Track.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EllipsoidalCoordSystem.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/PartiallyVisible.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Geometry/Translation.h"
#include "Graphics/AxesItem.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/IconItem.h"
#include "Graphics/WorldScene.h"

#include "Deadline.h"
#include "GeometryFakes.h"
#include "MessageLog.h"
#include "OrbitData.h"
#include "ThrowsAndTimes.h"

#include <CommonComponent.h>
#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonGroundStation.h>
#include <CommonOrientation.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <CommonProjectTime.h>
#include <CommonSatellite.h>
#include <MyException.h>
#include <ProjectBuilder.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextStream>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using Carto::Body;

namespace {

// Time returned by the clock that initTestCase installs. It changes when a test assigns it, so a
// simulated drag takes the same time however fast the machine is.
qint64 testNow = 0;

// A ground station of the program's kind, as far as the body reaches it: it records what the
// body asks of it.
class FakeStation : public CommonGroundStation,
                    public Carto::Updatable,
                    public Geometry::ProjectableFrame,
                    public Geometry::PartiallyVisible
{
public:
    // MessageHandler is a virtual base, so the most derived class has to construct it; the
    // initialiser in CommonGroundStation is skipped for this object.
    explicit FakeStation(CommonProject* project)
        : MessageHandler(QString())
        , CommonGroundStation(project)
    {
    }
    // Counts instead of building anything: scene and updater stay untouched, and the tests can
    // tell whether the body initialised its station exactly once.
    void init(Graphics::Scene*, Carto::Updater*) override { ++inits; }
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 0; }
    // Links the inherited translation to the parent, so that the station really hangs in the
    // body's chain of frames, and keeps the pointer for the tests to compare.
    void setParentTransform(Geometry::Transform* parent) override
    {
        translation_.setParent(parent);
        parentTransform = parent;
    }
    // The count tells a body that forwards the observer (1) from one that holds it back (0), and
    // would also show a repeated call, which the pointer could not.
    void setObserver(Geometry::ProjectableFrame* observer) override
    {
        observer_ = observer;
        ++observerCalls;
    }

    int inits = 0;
    int observerCalls = 0;
    Geometry::Transform* parentTransform = nullptr;

protected:
    Geometry::GeometricalPath* createVisibilityPath() override { return nullptr; }
};

// Makes stations of the recording kind, while bodies still come from Carto::Factory, so that the
// tests work on genuine Carto bodies.
class StationFactory : public Carto::Factory
{
public:
    CommonGroundStation* newGroundStation(CommonProject* project) override { return new FakeStation(project); }
    // Kept of the library's class, so that the body is seen to skip it.
    CommonPOI* newPOI(CommonProject* project) override { return CommonFactory::newPOI(project); }
};

// Gives null when the body is not a Carto body. The factory test checks for that; the other
// callers use the result at once.
Body* bodyOf(CommonBody* body)
{
    return dynamic_cast<Body*>(body);
}

// The surface view of a project: an equirectangular map shown in a view, and the updater.
struct SurfaceMap
{
    // The order of the members matters: the builder takes the address of the factory, and the
    // scene that of the projection. Destruction runs the other way, so the updater and the view go
    // before the scene, and the scene before its projection.
    StationFactory factory;
    ProjectBuilder builder{&factory};
    Geometry::EquirectangularProjection projection;
    Graphics::WorldScene scene{&projection};
    QGraphicsView view;
    std::unique_ptr<Carto::Updater> updater;

    // The mode goes to the updater alone; a test that wants a body in the same role passes the
    // mode to that body as well.
    explicit SurfaceMap(Carto::UpdatableMode mode = Carto::SurfaceMode)
        : updater(new Carto::Updater(mode))
    {
        Geometry::setCurrentProjection(&projection);
        // One day, from 1 to 2 January 2024. setupTrackBySource_data repeats these two times as
        // the expected track bounds, so both places have to change together.
        builder.setTimeSpan(at("2024-01-01T00:00:00"), at("2024-01-02T00:00:00"));
        view.setScene(&scene);
        // At 200 pixels per scene unit, a view of 400 by 200 pixels spans about 2 by 1 units,
        // enough for a point such as (1.5, 0.5) to be on screen and reachable by the mouse.
        view.setFixedSize(400, 200);
        view.scale(200, 200);
    }
    ~SurfaceMap()
    {
        // The bodies go before the scene, as in the program: their grids are in it.
        delete builder.takeProject();
        // Both globals are plain pointers: one to the projection held here, the other possibly to
        // the coordinate system of a body just deleted. Left set, they would dangle into the next
        // test.
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }

    //! A body of the project whose data are its own (customised ephemeris).
    Body* customBody(const QString& name, double radius, CommonBody* parent = nullptr,
                     const QVector3D& position = QVector3D())
    {
        // The customised mode has to be set before init, which turns the default mode into the
        // catalogue one and would then replace the constant position. The project owns the body,
        // so callers must not delete it. With no position given, the body sits at the origin.
        CommonBody* body = builder.addBody(name, radius, parent);
        body->setEphemerisMode(CommonBody::eEphemerisCustom);
        builder.setConstantPosition(body, position);
        return bodyOf(body);
    }
};

// Turns the body's position into a streamed one with no data in it yet. Called after customBody,
// which has given the body a constant position.
void setStreamed(CommonBody* body, const QString& streamId)
{
    CommonPosition* position = body->getGeometry()->getPosition();
    position->setDataKind(CommonValue::STREAM);
    position->setStreamId(streamId);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, feeds each test from the slot
// of the same name ending in _data, and calls cleanup after each row. A new test has to be
// declared here to be run.
class TestBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void factoryAndMetaObject();
    void setReferenceMode_data();
    void setReferenceMode();
    void rolesAfterInit_data();
    void rolesAfterInit();
    void initWithoutScene();
    void coordinateSystem_data();
    void coordinateSystem();
    void ephemerisModes_data();
    void ephemerisModes();
    void childrenReachedThroughTheirInterfaces();
    void setupTrackBySource_data();
    void setupTrackBySource();
    void setupTrackColoursAndIconDrag();
    void streamWindow();
    void streamBoundaries();
    void tooltip();
    void iconFollowsTheBodyWithThePickTolerance();
    void moonSubPoint_data();
    void moonSubPoint();
    void frameOncePerInstantAndPass();
};

void TestBody::initTestCase()
{
    // The clock is shared by the whole program, so it is replaced once for the suite and taken out
    // again in cleanupTestCase. The lambda needs no capture, as testNow has static storage.
    Graphics::CurveItemGroup::setClock([] { return testNow; });
}

void TestBody::cleanupTestCase()
{
    Graphics::CurveItemGroup::setClock({});
}

void TestBody::cleanup()
{
    // Also runs when a row ended early at a failed check, so that one failure does not hand its
    // globals to the next row. After a SurfaceMap, whose destructor does the same, it changes
    // nothing.
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void TestBody::factoryAndMetaObject()
{
    Carto::Factory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    // Declared after the project, so that the body is deleted while its project still exists.
    std::unique_ptr<CommonBody> created(factory.newBody(project.get()));
    Body* body = bodyOf(created.get());
    QVERIFY(body);
    QVERIFY(body->getName().isEmpty());
    QCOMPARE(QString::fromLatin1(body->metaObject()->className()), QStringLiteral("Orbiscan::Carto::Body"));
    // With several base classes, each base part may sit at its own address. The expected side is
    // therefore cast to that base before it becomes a void pointer; comparing with the plain body
    // pointer could fail for a correct cast.
    QVERIFY(body->qt_metacast("CommonBody") == static_cast<void*>(created.get()));
    QVERIFY(body->qt_metacast("SceneReference") == static_cast<void*>(static_cast<Carto::SceneReference*>(body)));
    QVERIFY(body->qt_metacast("VisibilityCircleContainer") ==
            static_cast<void*>(static_cast<Carto::VisibilityCircleContainer*>(body)));
    QVERIFY(body->qt_metacast("Updatable") == static_cast<void*>(static_cast<Carto::Updatable*>(body)));
    QVERIFY(body->qt_metacast("Trackable") == static_cast<void*>(static_cast<Carto::Trackable*>(body)));
    QVERIFY(body->qt_metacast("Geometry::ProjectableCOG") ==
            static_cast<void*>(static_cast<Geometry::ProjectableCOG*>(body)));
    const Body::SurfaceSwitches& s = body->switches();
    QVERIFY(!s.pois && !s.poiLabels && !s.regions && !s.regionLabels && !s.regionContours && !s.regionFills &&
            !s.stations && !s.stationLabels && !s.stationSensorContours && !s.stationSensorSurfaces);
    // Before a reference is chosen and init has run, the body has neither coordinate system nor
    // icon. Code that asks a fresh body for them has to cope with null.
    QVERIFY(!body->hasReferenceStation());
    QVERIFY(!body->getCoordSystem());
    QVERIFY(!body->getIcon());
}

void TestBody::setReferenceMode_data()
{
    // The ephemeris numbers are 0 for default, 1 for catalogue and 2 for customised. The Earth is
    // refused because of the view mode, even with customised data, whereas the unknown body is
    // refused because of its ephemeris: 0 and 1 fail, 2 passes.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ephemeris");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");

    const QString unknown = QStringLiteral("On a body which is not a solar system planet, ephemeris should be "
                                           "customized to have a proper display of positions.");
    QTest::newRow("catalogue Earth, surface") << "Earth" << 1 << 0 << QString();
    QTest::newRow("Earth, sky view") << "Earth" << 1 << 2 << "Invalid reference mode for Body";
    QTest::newRow("Earth, zenith view") << "Earth" << 2 << 4 << "Invalid reference mode for Body";
    QTest::newRow("unknown body, catalogue ephemeris") << "Vulcan" << 1 << 0 << unknown;
    QTest::newRow("unknown body, default ephemeris") << "Vulcan" << 0 << 0 << unknown;
    QTest::newRow("unknown body, customised ephemeris") << "Vulcan" << 2 << 0 << QString();
}

void TestBody::setReferenceMode()
{
    QFETCH(QString, name);
    QFETCH(int, ephemeris);
    QFETCH(int, mode);
    QFETCH(QString, error);
    SurfaceMap map;
    Body* body = bodyOf(map.builder.addBody(name, 6378.137));
    body->setEphemerisMode(ephemeris);
    // An empty text means that nothing was thrown. The two checks after it require a refused call
    // to leave the body as it was: for Vulcan with ephemeris 0, the message comes back and neither
    // the body nor its innermost translation is a root.
    QCOMPARE(thrownText([&] { body->setReferenceMode(static_cast<Carto::UpdatableMode>(mode)); }), error);
    QCOMPARE(body->isRoot(), error.isEmpty());
    QCOMPARE(body->getInnermostTranslation()->isRoot(), error.isEmpty());
}

void TestBody::rolesAfterInit_data()
{
    // The rows set the role of the body against the view mode. The icon, being trackable and
    // passing on the observer go together: they hold for a body beside the root, not for the
    // reference or for the body that carries the reference station.
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("trackable");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("observerCalls");

    QTest::newRow("surface reference") << "reference" << 0 << false << false << 3 << 0;
    QTest::newRow("other body of the surface view") << "other" << 0 << true << true << 3 << 1;
    QTest::newRow("body of the zenith view's station") << "station" << 4 << false << false << 1 << 0;
    QTest::newRow("other body of the zenith view") << "other" << 4 << true << true << 3 << 1;
}

void TestBody::rolesAfterInit()
{
    QFETCH(QString, role);
    QFETCH(int, mode);
    QFETCH(bool, icon);
    QFETCH(bool, trackable);
    QFETCH(int, flags);
    QFETCH(int, observerCalls);
    const auto viewMode = static_cast<Carto::UpdatableMode>(mode);
    SurfaceMap map(viewMode);
    Body* body = map.customBody(QStringLiteral("Earth"), 6378.137);
    auto* station = dynamic_cast<FakeStation*>(
        map.builder.addGroundStation(QStringLiteral("Kourou"), body, 5.2, -52.8, 10.0, QString()));
    QVERIFY(station);
    // Done before the role is set up, since the role decides what stands above the body: nothing,
    // or the separate root used in the last branch.
    body->setParentTransform(nullptr);
    Geometry::RootTransform top;
    if (role == QLatin1String("reference")) {
        body->setReferenceMode(viewMode);
    } else if (role == QLatin1String("station")) {
        // The station becomes the root instead of its body. The body is then expected to report a
        // reference station and to answer 1 instead of 3 for its update flags.
        station->setAsRoot(false);
    } else {
        // Another body's frame is the root: this one hangs beside it.
        body->getTransform()->setParent(&top);
        top.setAsRoot();
    }
    body->init(&map.scene, map.updater.get());

    QCOMPARE(bool(body->getIcon()), icon);
    QCOMPARE(body->isTrackable(), trackable);
    QCOMPARE(body->getUpdateFlags(viewMode), flags);
    QCOMPARE(body->hasReferenceStation(), role == QLatin1String("station"));
    QVERIFY(map.updater->isRegistered(body));
    QVERIFY(body->getCoordSystem());
    // A body that is not the surface reference still gets a coordinate system of its own, but must
    // leave the global one alone; otherwise the last body initialised would decide how positions
    // are read.
    QCOMPARE(Geometry::currentCoordSystem == body->getCoordSystem(), role == QLatin1String("reference"));
    QCOMPARE(station->inits, 1);
    QCOMPARE(station->parentTransform, static_cast<Geometry::Transform*>(body->getInnermostTranslation()));

    GeometryFakes::Frame observer;
    // The station counts the calls that reach it: 1 for a body beside the root, 0 for the other
    // two roles.
    body->setChildrenObserver(&observer, viewMode);
    QCOMPARE(station->observerCalls, observerCalls);
    // The value 5 is a mode the body does not accept. Both functions must throw for it, so a mode
    // added later has to be handled in each of them.
    QCOMPARE(thrownText([&] { body->setChildrenObserver(&observer, static_cast<Carto::UpdatableMode>(5)); }),
             QStringLiteral("Invalid UpdatableMode for Body"));
    QCOMPARE(thrownText([&] { body->getUpdateFlags(static_cast<Carto::UpdatableMode>(5)); }),
             QStringLiteral("Invalid UpdatableMode for Body"));

    if (icon) {
        Graphics::IconItem* item = body->getIcon();
        // Init creates the icon hidden, and setIconVisible is what brings it on screen.
        QVERIFY(!item->isVisible());
        QCOMPARE(item->zValue(), 112.0);
        QCOMPARE(item->getText(), QStringLiteral("Earth"));
        QCOMPARE(item->getFullName(), body->getFullName());
        QCOMPARE(item->scene(), &map.scene);
        body->setIconVisible(true);
        QVERIFY(item->isVisible());
    } else {
        // Without an icon, the call must be accepted and must not create one, so that callers need
        // not ask for the role first.
        body->setIconVisible(true);
        QVERIFY(!body->getIcon());
    }
}

void TestBody::initWithoutScene()
{
    SurfaceMap map;
    Body* body = map.customBody(QStringLiteral("Earth"), 6378.137);
    // The scene is checked before anything is built or registered. A failed init must leave no
    // coordinate system, and no entry in the updater that would later call a half-made body.
    QCOMPARE(thrownText([&] { body->init(nullptr, map.updater.get()); }), QStringLiteral("Invalid scene in init"));
    QVERIFY(!body->getCoordSystem());
    QVERIFY(!map.updater->isRegistered(body));
}

void TestBody::coordinateSystem_data()
{
    QTest::addColumn<bool>("ellipsoid");
    QTest::addColumn<double>("polarAltitude");
    // The pole lies on the surface of the sphere, 21.385 km below that radius on the ellipsoid.
    QTest::newRow("sphere") << false << 0.0;
    // The factor gives a polar radius of 6378.137 × 0.99664719 = 6356.752 km, so the point at
    // 6378.137 km on the axis is 21.385 km above the ellipsoid.
    QTest::newRow("ellipsoid") << true << 6378.137 * (1.0 - 0.9966471893352525);
}

void TestBody::coordinateSystem()
{
    QFETCH(bool, ellipsoid);
    QFETCH(double, polarAltitude);
    SurfaceMap map;
    Body* body = map.customBody(QStringLiteral("Earth"), 6378.137);
    // Has to come before init, which creates the coordinate system of the chosen shape.
    body->setEllipsoid(ellipsoid);
    body->setReferenceMode(Carto::SurfaceMode);
    body->init(&map.scene, map.updater.get());
    Geometry::CoordSystem* coords = body->getCoordSystem();
    QCOMPARE(bool(dynamic_cast<Geometry::EllipsoidalCoordSystem*>(coords)), ellipsoid);
    QCOMPARE(bool(dynamic_cast<Geometry::SphericalCoordSystem*>(coords)), !ellipsoid);
    // The Z axis points to the north pole, and the Y axis, used further down, to longitude 90. The
    // vector holds floats, which near 6378 are about 0.0005 apart, hence a tolerance of 0.01 km on
    // the altitude.
    const Geometry::GeoPosition pole = coords->toGeographic(QVector3D(0.0f, 0.0f, 6378.137f));
    QVERIFY2(qAbs(pole.latitude - 90.0) < 1e-4, qPrintable(QString::number(pole.latitude, 'f', 8)));
    QVERIFY2(qAbs(pole.altitude - polarAltitude) < 1e-2, qPrintable(QString::number(pole.altitude)));
    QVERIFY(qAbs(coords->toGeographic(QVector3D(0.0f, 6378.137f, 0.0f)).longitude - 90.0) < 1e-4);
}

void TestBody::ephemerisModes_data()
{
    // The modes are 0 for default, 1 for catalogue and 2 for customised. Where the mode is 0,
    // modeAfter tells whether init switched it: 1 for a normal body, still 0 for one without
    // geometry.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withoutGeometry");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("catalogue");

    QTest::newRow("default: switched to the catalogue, one message") << "Moon" << 0 << false << 1 << 1 << true;
    QTest::newRow("catalogue") << "Moon" << 1 << false << 1 << 0 << true;
    QTest::newRow("customised: the project's own data") << "Moon" << 2 << false << 2 << 0 << false;
    QTest::newRow("kind 1 loads nothing") << "Moon" << 0 << true << 0 << 0 << false;
}

void TestBody::ephemerisModes()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, withoutGeometry);
    QFETCH(int, modeAfter);
    QFETCH(int, messages);
    QFETCH(bool, catalogue);
    SurfaceMap map;
    Body* earth = map.customBody(QStringLiteral("Earth"), 6378.137);
    earth->setReferenceMode(Carto::SurfaceMode);
    Body* moon = bodyOf(map.builder.addBody(name, 1737.4, earth));
    // At 1000 km this position is far below the 300,000 km used as the limit at the end, so the
    // length alone shows whether init replaced the project's data with the catalogue's.
    map.builder.setConstantPosition(moon, QVector3D(1000.0f, 0.0f, 0.0f));
    moon->setEphemerisMode(mode);
    if (withoutGeometry)
        moon->setBodyType(CommonNamedObject::eBodyWithoutGeometry);
    // The Earth comes last, because its call passes its own transform on to its child bodies; the
    // Moon thus ends up with the Earth as parent rather than null.
    moon->setParentTransform(nullptr);
    earth->setParentTransform(nullptr);

    // Opened after the set-up, so that the comparison covers the messages of the two init calls.
    // The customised Earth must add none of its own.
    MessageLog log;
    earth->init(&map.scene, map.updater.get());
    moon->init(&map.scene, map.updater.get());
    const QStringList expected =
        messages ? QStringList{QStringLiteral("Warning: Orbiscan doesn't handle default ephemeris mode, switching to "
                                              "catalog mode for body: Moon.")}
                 : QStringList{};
    QCOMPARE(log.warnings(), expected);
    QCOMPARE(moon->getEphemerisMode(), modeAfter);

    moon->updateGeometry(at("2024-01-01T00:00:00"));
    const QVector3D position = moon->getGeometry()->getPosition()->getValueAt(at("2024-01-01T00:00:00"));
    // The catalogue puts the Moon some 360,000 to 410,000 km from the Earth.
    QCOMPARE(position.length() > 300000.0f, catalogue);
    // Holds in all four rows, so the kind of orientation does not depend on where the position
    // comes from.
    QCOMPARE(moon->getGeometry()->getOrientation()->getKind(), int(CommonOrientation::QUATERNION));
}

void TestBody::childrenReachedThroughTheirInterfaces()
{
    SurfaceMap map;
    Body* earth = map.customBody(QStringLiteral("Earth"), 6378.137);
    Body* moon = map.customBody(QStringLiteral("Moon"), 1737.4, earth, QVector3D(384000.0f, 0.0f, 0.0f));
    // A satellite and a point of interest of the library's class are skipped.
    map.builder.addSatellite(QStringLiteral("Sat"), earth);
    map.builder.addPOI(QStringLiteral("Cities"), earth, QStringLiteral(ORBISCAN_TEST_DATA "/project/data/cities.txt"));
    auto* station = dynamic_cast<FakeStation*>(
        map.builder.addGroundStation(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0, QString()));

    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    // One call on the Earth reaches both kinds of children, with different frames: a child body
    // gets the transform, a station the innermost translation.
    QCOMPARE(moon->getTransform()->getParent(), earth->getTransform());
    QCOMPARE(station->parentTransform, static_cast<Geometry::Transform*>(earth->getInnermostTranslation()));

    MessageLog log;
    earth->init(&map.scene, map.updater.get());
    // The skipped children must not be reported, as having them in a project is normal.
    QCOMPARE(log.warnings(), QStringList());
    QCOMPARE(station->inits, 1);
    // The project initialises every body itself.
    QVERIFY(!moon->getCoordSystem());
}

void TestBody::setupTrackBySource_data()
{
    // The kinds are 0 for constant, 1 for file, 2 for stream, and 3 for one that setupTrack
    // refuses. In that last row the test stops after the error, so the remaining columns are not
    // read.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("streamMode");
    QTest::addColumn<MyTime>("lower");
    QTest::addColumn<MyTime>("upper");
    QTest::addColumn<double>("afterHours");

    const MyTime start = at("2024-01-01T00:00:00");
    const MyTime end = at("2024-01-02T00:00:00");
    QTest::newRow("constant: the project's span") << 0 << QString() << false << start << end << 1.0;
    QTest::newRow("file: the project's span") << 1 << QString() << false << start << end << 1.0;
    QTest::newRow("stream: origin bounds, nothing after")
        << 2 << QString() << true << MyTime::_origin__ << MyTime::_origin__ << 0.0;
    // The text includes the full signature of setupTrack, so a change to its name, parameters or
    // namespaces changes the message expected here.
    QTest::newRow("other kind")
        << 3
        << "Case not implemented in virtual void Orbiscan::Carto::Body::setupTrack(Orbiscan::Carto::Track*, "
           "Orbiscan::Carto::Updater*)"
        << false << MyTime::_origin__ << MyTime::_origin__ << 0.0;
}

void TestBody::setupTrackBySource()
{
    QFETCH(int, kind);
    QFETCH(QString, error);
    QFETCH(bool, streamMode);
    QFETCH(MyTime, lower);
    QFETCH(MyTime, upper);
    QFETCH(double, afterHours);
    SurfaceMap map;
    Body* earth = map.customBody(QStringLiteral("Earth"), 6378.137);
    Body* moon = map.customBody(QStringLiteral("Moon"), 1737.4, earth, QVector3D(384000.0f, 0.0f, 0.0f));
    CommonPosition* position = moon->getGeometry()->getPosition();
    if (kind == 1) {
        auto* file = new CommonFileCcsds(map.builder.project());
        file->setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/circular_lagrange.oem")));
        position->setFile(file);
    }
    position->setDataKind(kind);
    // Set for each kind, so that the datum sent at the end carries a matching id in the constant
    // and file rows too. There the body must ignore it because of its kind, not because of a
    // foreign id.
    position->setStreamId(QStringLiteral("MoonPosition"));
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    earth->init(&map.scene, map.updater.get());
    moon->init(&map.scene, map.updater.get());

    // The track is made and initialised by hand, so that setupTrack can be called on its own and
    // its exception caught here.
    Carto::Track track(moon, moon->getTrack());
    track.init(&map.scene, map.updater.get());
    QCOMPARE(thrownText([&] { moon->setupTrack(&track, map.updater.get()); }), error);
    if (!error.isEmpty())
        return;
    QCOMPARE(track.isStreamMode(), streamMode);
    QCOMPARE(track.getLowerBound(), lower);
    QCOMPARE(track.getUpperBound(), upper);
    // The hour before the current time is common to the three kinds. A stream has no hour after
    // it, as its data have not arrived yet.
    QCOMPARE(track.getWindowBefore(), MyDuration(1.0, MyDuration::HOUR));
    QCOMPARE(track.getWindowAfter(), MyDuration(afterHours, MyDuration::HOUR));

    // A streamed body hears of every datum of its stream.
    QSignalSpy bounds(moon, &Body::sigUpdateStreamBoundaries);
    map.updater->slotNewStreamData(at("2024-01-01T00:00:00"), at("2024-01-01T00:00:00"), QStringLiteral("MoonPosition"),
                                   QStringLiteral("384000 0 0"));
    QCOMPARE(bounds.size(), streamMode ? 1 : 0);
}

void TestBody::setupTrackColoursAndIconDrag()
{
    SurfaceMap map;
    Body* earth = map.customBody(QStringLiteral("Earth"), 6378.137);
    Body* moon = map.customBody(QStringLiteral("Moon"), 1737.4, earth, QVector3D(384000.0f, 0.0f, 0.0f));
    // The colours are a file of their own, apart from the one with the positions, and hang on the
    // position value.
    auto* colours = new CommonFileCcsds(map.builder.project());
    colours->setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/project/data/explorer-colors.txt")));
    // A body that moves, so that its track has segments to drag along.
    CommonPosition* orbit = moon->getGeometry()->getPosition();
    auto* file = new CommonFileCcsds(map.builder.project());
    file->setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/circular_lagrange.oem")));
    orbit->setFile(file);
    orbit->setDataKind(CommonValue::FILE);
    orbit->setColorFile(colours);
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    earth->init(&map.scene, map.updater.get());
    moon->init(&map.scene, map.updater.get());

    Carto::TrackHelper helper(moon, &map.scene, map.updater.get(), moon, moon->getTrack());
    // The two colours are already there although the test has not called setupTrack itself:
    // building the helper is enough.
    QCOMPARE(helper.getTrack()->getColours().size(), 2);

    // Dragging the icon drags along the track: one time request.
    helper.setVisible(true);
    moon->setIconVisible(true);
    // The icon needs a position before the mouse can aim at it, so the update comes before the
    // view is shown and the point is computed.
    map.updater->update(at("2024-01-01T01:00:00"));
    QVERIFY(!moon->getIcon()->getPixmap().isNull());
    map.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map.view, Deadline::generousMs));
    QSignalSpy requests(map.updater.get(), &Carto::Updater::sigSetVisualizationTime);
    // From here on, this point hides the time function of the same name, so times have to be built
    // above this line.
    const QPoint at = map.view.mapFromScene(moon->getIcon()->sceneBoundingRect().center());
    // Sends straight to the viewport, where a graphics view receives its mouse events. A move
    // names no button as its cause, and the last argument is the state after the event: left
    // during press and move, none on release.
    auto send = [&](QEvent::Type type, const QPoint& where, Qt::MouseButtons buttons) {
        QMouseEvent event(type, where, map.view.viewport()->mapToGlobal(where),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(map.view.viewport(), &event);
    };
    // The clock advances by 500 between press and move, set by hand. Press, a move of two pixels
    // and release at the same point must give one request in total, not one per event.
    testNow = 1000;
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    testNow = 1500;
    send(QEvent::MouseMove, at + QPoint(2, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(2, 0), Qt::NoButton);
    QCOMPARE(requests.size(), 1);
}

void TestBody::streamWindow()
{
    SurfaceMap map;
    Body* earth = map.customBody(QStringLiteral("Earth"), 6378.137);
    Body* moon = map.customBody(QStringLiteral("Moon"), 1737.4, earth);
    setStreamed(moon, QStringLiteral("MoonPosition"));
    CommonValue* position = moon->getGeometry()->getPosition();

    // Thirty minutes come out as one hour, while three hours are kept, so a caller cannot narrow
    // the window of a streamed position below an hour.
    moon->setStreamWindow(MyDuration(30.0, MyDuration::MINUTE));
    QCOMPARE(position->getStreamWindow(), MyDuration(1.0, MyDuration::HOUR));
    moon->setStreamWindow(MyDuration(3.0, MyDuration::HOUR));
    QCOMPARE(position->getStreamWindow(), MyDuration(3.0, MyDuration::HOUR));
}

void TestBody::streamBoundaries()
{
    SurfaceMap map;
    Body* earth = map.customBody(QStringLiteral("Earth"), 6378.137);
    Body* moon = map.customBody(QStringLiteral("Moon"), 1737.4, earth);
    setStreamed(moon, QStringLiteral("MoonPosition"));
    QSignalSpy bounds(moon, &Body::sigUpdateStreamBoundaries);
    // Called directly, without init or an updater: reporting the span needs just the body and its
    // position value.
    moon->updateStreamData();
    QCOMPARE(bounds.size(), 0); // nothing streamed yet: no span to report

    CommonValue* position = moon->getGeometry()->getPosition();
    position->addStreamData(at("2024-01-01T00:00:00"), at("2024-01-01T00:00:00"), QStringLiteral("1 0 0"));
    position->addStreamData(at("2024-01-01T00:10:00"), at("2024-01-01T00:10:00"), QStringLiteral("2 0 0"));
    // Two data give one signal, carrying the earliest and the latest time, here 00:00 and 00:10.
    moon->updateStreamData();
    QCOMPARE(bounds.size(), 1);
    QCOMPARE(bounds.first().at(0).value<MyTime>(), at("2024-01-01T00:00:00"));
    QCOMPARE(bounds.first().at(1).value<MyTime>(), at("2024-01-01T00:10:00"));
}

void TestBody::tooltip()
{
    SurfaceMap map;
    Body* earth = map.customBody(QStringLiteral("Earth"), 6378.137);
    // The name holds characters that are special in HTML, since the tooltip is rich text:
    // unescaped, the part after the < could be taken for a tag. The position on the Y axis gives
    // latitude 0 and longitude 90.
    Body* moon = map.customBody(QStringLiteral("Ph<obos & co"), 11.0, earth, QVector3D(0.0f, 10000.0f, 0.0f));
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    earth->init(&map.scene, map.updater.get());
    moon->init(&map.scene, map.updater.get());
    map.updater->update(at("2024-01-01T00:00:00"));

    Graphics::IconItem* icon = moon->getIcon();
    QGraphicsItem* image = nullptr;
    // The tooltip belongs to the child item that shows the image, not to the icon itself, so that
    // child is looked up by its type.
    for (QGraphicsItem* child : icon->childItems()) {
        if (child->type() == Graphics::IconItem::PixmapIconItem::Type)
            image = child;
    }
    QVERIFY(image);
    // Stands in for the mouse resting on the icon. The text is made on request, from the frames
    // left by the last update, so the update has to come first.
    emit icon->sigUpdateTooltipRequested();
    QCOMPARE(image->toolTip(),
             QStringLiteral("<pre><center><b><font color=\"red\">Ph&lt;obos &amp; co</font></b></center><i>(WUX "
                            "approximate coordinates)</i><br>Latitude  : <b>0.0000°</b><br>Longitude : "
                            "<b>90.0000°</b></pre>"));
}

void TestBody::iconFollowsTheBodyWithThePickTolerance()
{
    SurfaceMap map;
    Body* earth = map.customBody(QStringLiteral("Earth"), 6378.137);
    Body* moon = map.customBody(QStringLiteral("Moon"), 1737.4, earth, QVector3D(0.0f, 10000.0f, 0.0f));
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    earth->init(&map.scene, map.updater.get());
    moon->init(&map.scene, map.updater.get());
    moon->setIconVisible(true);

    // Attached after init, so the count covers one update, which must ask for the texture once.
    QSignalSpy textures(earth, &Body::sigUpdateTexture);
    map.updater->update(at("2024-01-01T00:00:00"));
    QCOMPARE(textures.size(), 1);
    const QPointF tolerance = Graphics::AxesItem::pickToleranceOf(&map.view);
    QVERIFY(tolerance.x() > 0.0);
    // Longitude 90 on the equator, then the tolerance.
    const QPointF expected = QPointF(1.5, 0.5) + tolerance;
    QVERIFY2(qAbs(moon->getIcon()->pos().x() - expected.x()) < 1e-6,
             qPrintable(QStringLiteral("%1 %2").arg(moon->getIcon()->pos().x()).arg(expected.x())));
    QVERIFY(qAbs(moon->getIcon()->pos().y() - expected.y()) < 1e-6);

    // Without a view, no shift.
    map.view.setScene(nullptr);
    // The instant is the same as before, yet the icon has to move back to 1.5: an unchanged time
    // must not make the body skip its icon.
    map.updater->update(at("2024-01-01T00:00:00"));
    QVERIFY(qAbs(moon->getIcon()->pos().x() - 1.5) < 1e-6);
}

void TestBody::moonSubPoint_data()
{
    // Reference sub-points from astronomy-engine (tests/data/ephemeris/moon_subpoints.js).
    QTest::addColumn<MyTime>("time");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QFile file(QStringLiteral(ORBISCAN_TEST_DATA "/ephemeris/moon_subpoints.txt"));
    // If the file cannot be opened the check fails here, instead of leaving a test that passes
    // with no rows.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Each line holds the time, the latitude and the longitude, in degrees, in that order;
        // repeated blanks are allowed. The time also names the row.
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QTest::newRow(qPrintable(parts.at(0)))
            << MyTime::fromCcsdsString(parts.at(0)) << parts.at(1).toDouble() << parts.at(2).toDouble();
    }
}

void TestBody::moonSubPoint()
{
    QFETCH(MyTime, time);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    SurfaceMap map;
    Body* earth = bodyOf(map.builder.addBody(QStringLiteral("Earth"), 6378.137));
    Body* moon = bodyOf(map.builder.addBody(QStringLiteral("Moon"), 1737.4, earth));
    // Both bodies use the catalogue: the result depends on the Earth's orientation as well as on
    // the Moon's position.
    earth->setEphemerisMode(CommonBody::eEphemerisCatalog);
    moon->setEphemerisMode(CommonBody::eEphemerisCatalog);
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    earth->init(&map.scene, map.updater.get());
    moon->init(&map.scene, map.updater.get());
    map.updater->update(time);

    emit moon->getIcon()->sigUpdateTooltipRequested();
    // The Moon's centre is taken to the root frame, that of the Earth, and read in the Earth's
    // coordinate system. Its latitude and longitude are then those of the point below the Moon.
    const Geometry::GeoPosition geo =
        Geometry::currentCoordSystem->toGeographic(moon->getTransform()->toRoot(QVector3D(0.0f, 0.0f, 0.0f)));
    double dLon = geo.longitude - longitude;
    // Brings the difference into the range from -180 to 180. With 179.98 against -179.99, the raw
    // 359.97 becomes -0.03 and passes, although the two lie on either side of the date line.
    dLon -= 360.0 * std::round(dLon / 360.0);
    QVERIFY2(qAbs(geo.latitude - latitude) < 0.05, qPrintable(QString::number(geo.latitude, 'f', 4)));
    QVERIFY2(qAbs(dLon) < 0.05, qPrintable(QString::number(geo.longitude, 'f', 4)));
}

// Every track of the body's satellites brings the body's frame to the same instants in the
// updater's graphics pass: each instant is read from the data once in a pass, and each call
// leaves the frame the data give at its instant.
void TestBody::frameOncePerInstantAndPass()
{
    SurfaceMap map;
    Body* earth = map.customBody(QStringLiteral("Earth"), 6378.137);
    auto* position =
        OrbitData::setCircularOrbit<OrbitData::CountingPosition>(earth->getGeometry(), map.builder.project());
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    earth->init(&map.scene, map.updater.get());

    const MyTime t = OrbitData::epoch() + MyDuration(7200.0, MyDuration::SECOND);
    // One hour before, one hour after, then the current time last, so that each round leaves the
    // frame at t for whatever is drawn next.
    const QList<MyTime> instants{t - MyDuration(1.0, MyDuration::HOUR), t + MyDuration(1.0, MyDuration::HOUR), t};
    auto offset = [earth]() { return dynamic_cast<Geometry::Translation*>(earth->getTransform())->getOffset(); };
    QList<QVector3D> expected;
    // The reference offsets come from direct calls outside the updater, each of which reads the
    // data.
    for (const MyTime& instant : instants) {
        earth->updateGeometry(instant);
        expected << offset();
    }
    // Outside a pass every call reads.
    QCOMPARE(position->reads, 3);

    QList<QVector3D> seen;
    GeometryFakes::GraphicsPassProbe tracks;
    tracks.work = [&](const MyTime&) {
        // Three rounds stand for three tracks asking for the same instants. With the updater's own
        // call that makes ten requests, of which three may reach the data.
        for (int track = 0; track < 3; ++track) {
            for (const MyTime& instant : instants) {
                earth->updateGeometry(instant);
                seen << offset();
            }
        }
    };
    map.updater->registerUpdatable(&tracks);
    position->reads = 0;
    map.updater->update(t);
    // The updater's own pass at t, then the two window ends once each.
    QCOMPARE(position->reads, 3);
    // A call answered without reading must still set the frame; otherwise later rounds would see
    // the offset of a previous instant. All nine offsets are compared in order.
    QCOMPARE(seen, expected + expected + expected);

    position->reads = 0;
    // The same time again must read three times again: what was kept belongs to one pass, so data
    // changed between passes are picked up.
    map.updater->update(t);
    QCOMPARE(position->reads, 3);
    // The updater outlives the probe, which goes out of scope first, so it has to be taken off the
    // list here.
    map.updater->unregisterUpdatable(&tracks);
}

// Creates the QApplication that the views and pixmaps of these tests need.
QTEST_MAIN(TestBody)
#include "tst_Body.moc"
