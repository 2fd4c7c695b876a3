/*
 * Exercises Carto::Satellite on a map view with Qt Test: its icon, axes and track, the rewriting
 * of geographic positions, altitude, and the warnings given where orbit data stop. Most tests
 * build a SurfaceMap, add satellites under its Earth, give their main components a position, make
 * the Earth the root with initAsReference(), and then drive the updater pass by pass. FiveMinutes
 * and Constellation wrap that sequence around generated orbit files, while SampleSurface follows
 * it on the sample project. The current projection and coordinate system are shared by the whole
 * process, so one test must not leave them set for the next.
 */
#include "Carto/Entities/PlanetographicGrid.h"
#include "Carto/Entities/Satellite.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Component.h"
#include "Carto/Entities/Frame.h"
#include "Carto/Entities/Terminator.h"
#include "Carto/Entities/Track.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Factory.h"
#include "Carto/FramePrefetch.h"
#include "Carto/PassWarnings.h"
#include "Carto/Updater.h"
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/PolarProjection.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/Rotation.h"
#include "Geometry/Translation.h"
#include "Graphics/AxesItem.h"
#include "Graphics/IconItem.h"
#include "Graphics/WorldScene.h"

#include "MessageLog.h"
#include "OrbitData.h"
#include "ThrowsAndTimes.h"
#include "TrackFixture.h"

#include <CommonComponent.h>
#include <CommonEclipseCircle.h>
#include <CommonFileCcsds.h>
#include <CommonFrame.h>
#include <CommonGeometry.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <CommonSensorSatellite.h>
#include <CommonXmlReader.h>
#include <MyException.h>
#include <ProjectBuilder.h>
#include <ProjectEntityHelper.h>

#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace Orbiscan;
using Carto::Satellite;

namespace {

// Kilometres. The same value is given to the Earth body and used by cartesianOnEarth(), so a
// satellite placed at altitude 400 lies at radius 6778.137 and its altitude can be compared with
// 400 directly.
const double earthRadius = 6378.137;

// A satellite sensor of the program's kind as far as the satellite reaches it: a frame that
// can be the root of the tree.
class FakeSensor : public CommonSensorSatellite, public Geometry::ProjectableFrame
{
public:
    // MessageHandler and CommonSensor are virtual bases, so this most derived class has to
    // construct them itself. The arguments that the classes in between would pass to them are
    // ignored.
    explicit FakeSensor(CommonProject* project)
        : MessageHandler(QString())
        , CommonSensor(project)
        , CommonSensorSatellite(project)
    {
    }
    // Links just the inherited translation to the parent. That is enough for the tests, which need
    // the sensor to have a place in the transform tree and to be eligible as its root.
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
};

// An eclipse circle of the program's kind as far as the satellite reaches it.
class FakeEclipse : public CommonEclipseCircle, public Carto::Updatable, public Geometry::Projectable
{
public:
    explicit FakeEclipse(CommonProject* project)
        : MessageHandler(QString())
        , CommonEclipseCircle(project)
    {
    }
    // Counts calls and keeps neither the scene nor the updater, so the fake draws nothing and is
    // not registered for passes. The tests expect a count of 1 for a normal satellite and 0 for
    // one without a main component.
    void init(Graphics::Scene*, Carto::Updater*) override { ++inits; }
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 0; }
    // Records the parent in place of linking to it, which lets a test compare it with the Earth's
    // transform, or see that it was never given.
    void setParentTransform(Geometry::Transform* parent) override { parentTransform = parent; }
    Geometry::SceneCoord getScenePosition() const override { return {}; }
    Geometry::Transform* getTransform() override { return nullptr; }

    // Both fields are read directly by the tests. A parentTransform that is still null means that
    // the satellite did not hang its circle anywhere.
    int inits = 0;
    Geometry::Transform* parentTransform = nullptr;
};

// Replaces two entity kinds with the fakes above. Whatever else the project asks for comes from
// Carto::Factory, so the satellites, components and bodies under test are the real ones.
class TestFactory : public Carto::Factory
{
public:
    CommonSensorSatellite* newSensorSatellite(CommonProject* project) override { return new FakeSensor(project); }
    CommonEclipseCircle* newEclipseCircle(CommonProject* project) override { return new FakeEclipse(project); }
};

// The circular orbit of OrbitData is counted in seconds from its epoch, so a pass at
// secondsAfterEpoch(600) is to be compared with circularPosition(600).
MyTime secondsAfterEpoch(double seconds)
{
    return OrbitData::epoch() + MyDuration(seconds, MyDuration::SECOND);
}

// Gives null when the satellite is null or is not a Carto::Satellite, so a caller that is not sure
// of the factory has to check the result.
Satellite* satelliteOf(CommonSatellite* satellite)
{
    return dynamic_cast<Satellite*>(satellite);
}

// Heading, tooltip and mouse presses belong to this child item and not to the icon itself, so
// tests of those go through here. The type() check makes the static_cast valid. Null comes back
// when the icon has no image child.
Graphics::IconItem::PixmapIconItem* imageOf(Graphics::IconItem* icon)
{
    for (QGraphicsItem* child : icon->childItems()) {
        if (child->type() == Graphics::IconItem::PixmapIconItem::Type)
            return static_cast<Graphics::IconItem::PixmapIconItem*>(child);
    }
    return nullptr;
}

// Keeps the order of childItems(). Callers read entries 0, 1 and 2 as the first, second and third
// axis, so sorting or filtering here would make them compare the wrong ends.
QList<Graphics::AxesItem::AxeItem*> crossesOf(Graphics::AxesItem* axes)
{
    QList<Graphics::AxesItem::AxeItem*> crosses;
    for (QGraphicsItem* child : axes->childItems()) {
        if (auto* cross = dynamic_cast<Graphics::AxesItem::AxeItem*>(child))
            crosses.append(cross);
    }
    return crosses;
}

// Collects the text children in childItems() order. items() compares the whole list at once, so a
// missing, extra or swapped label fails there.
QStringList labelsOf(Graphics::AxesItem* axes)
{
    QStringList labels;
    for (QGraphicsItem* child : axes->childItems()) {
        if (auto* label = dynamic_cast<Graphics::TextItem*>(child))
            labels.append(label->getText());
    }
    return labels;
}

//! Writes an orbit file of \a lines ("<time> <x> <y> <z>") into \a dir and returns its path.
QString writeOrbit(const QTemporaryDir& dir, const QString& name, const QStringList& lines)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A file that cannot be opened gives an empty path, and no exception.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    // Declared after the file and therefore destroyed before it: the buffered text is flushed
    // while the file is still open, and the caller receives the path of a complete file.
    QTextStream out(&file);
    // The span in the header comes from the first and last data lines, so the lines must not be
    // empty and must be in time order. For "2024-01-01T01:00:00 10 20 400000", section(' ', 0, 0)
    // gives "2024-01-01T01:00:00".
    out << "CCSDS_OEM_VERS = 1.0\nCREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = ORBISCAN TESTS\n\n"
           "META_START\nOBJECT_NAME = TEST\nOBJECT_ID = 2024-000A\nCENTER_NAME = EARTH\nREF_FRAME = EME2000\n"
           "TIME_SYSTEM = UTC\nSTART_TIME = "
        << lines.first().section(' ', 0, 0) << "\nSTOP_TIME = " << lines.last().section(' ', 0, 0)
        << "\nINTERPOLATION = LINEAR\nMETA_STOP\n\n";
    for (const QString& line : lines)
        out << line << "\n";
    return path;
}

// Gives the component a new position read from a CCSDS file. A coordinate kind of 0 stands for
// Cartesian x, y, z in kilometres and 1 for latitude, longitude and altitude. The altitude of a
// geographic file is in metres: 400000 for 400 km.
void setFilePosition(CommonComponent* component, CommonProject* project, const QString& path, int coordinates)
{
    auto* position = new CommonPosition(project);
    auto* file = new CommonFileCcsds(project);
    file->setFileInfo(QFileInfo(path));
    position->setFile(file);
    position->setDataKind(CommonValue::FILE);
    position->setCoordinateKind(coordinates);
    component->getGeometry()->setPosition(position);
    component->setPositionInKm(true);
}

// Same as setFilePosition() for a value that does not change with time. With coordinate kind 1 the
// vector is latitude, longitude and altitude, and here the altitude is in kilometres: (10, 20,
// 400).
void setConstantPosition(CommonComponent* component, CommonProject* project, const QVector3D& value, int coordinates)
{
    auto* position = new CommonPosition(project);
    position->setDataKind(CommonValue::CONSTANT);
    position->setConstantValue(QVariant::fromValue(value));
    position->setCoordinateKind(coordinates);
    component->getGeometry()->setPosition(position);
    component->setPositionInKm(true);
}

// The position has no value of its own yet. Values arrive through Updater::slotNewStreamData()
// under the same stream identifier. The coordinate kind is left as constructed, so a test that
// wants a geographic stream sets it afterwards.
void setStreamedPosition(CommonComponent* component, CommonProject* project, const QString& streamId)
{
    auto* position = new CommonPosition(project);
    position->setDataKind(CommonValue::STREAM);
    position->setStreamId(streamId);
    component->getGeometry()->setPosition(position);
    component->setPositionInKm(true);
}

// The Earth's surface view: a spherical Earth that does not turn, the reference of an
// equirectangular map shown in a view, and its satellites.
struct SurfaceMap
{
    // Declared first, destroyed last: the bodies' terminators leave the scene before it goes.
    std::unique_ptr<Geometry::Projection> projection;
    // Members are destroyed in reverse order: the builder first, then the factory, the updater,
    // the view, this scene, and last the projection the scene was built with. Moving a declaration
    // changes that order.
    std::unique_ptr<Graphics::WorldScene> scene;
    QGraphicsView view;
    Carto::Updater updater;
    // Has to be declared before the builder, which is constructed with its address.
    TestFactory factory;
    ProjectBuilder builder{&factory};
    Carto::Body* earth = nullptr;

    // Takes ownership of the map, so callers pass a new projection and do not delete it. The mode
    // goes to the updater, which hands it to the entities it updates.
    explicit SurfaceMap(Geometry::Projection* map = new Geometry::EquirectangularProjection,
                        Carto::UpdatableMode mode = Carto::SurfaceMode)
        : projection(map)
        , scene(new Graphics::WorldScene(map))
        , updater(mode)
    {
        Geometry::setCurrentProjection(map);
        // One day. For a constant position this span is also what setupTrack() uses as the bounds
        // of the track, so the dates expected in setupTrack_data() have to follow a change here.
        builder.setTimeSpan(at("2024-01-01T00:00:00"), at("2024-01-02T00:00:00"));
        earth = dynamic_cast<Carto::Body*>(builder.addBody(QStringLiteral("Earth"), earthRadius));
        // A custom ephemeris with a zero constant position keeps the Earth's centre at the origin.
        // Cartesian positions of satellites can then be compared with expected vectors without
        // moving them first.
        earth->setEphemerisMode(CommonBody::eEphemerisCustom);
        builder.setConstantPosition(earth, QVector3D());
        view.setScene(scene.get());
        view.setFixedSize(400, 200);
        // Scales by about 1.11 on both axes, so 360 scene units cover the 400 pixels of the view's
        // width and 180 units its 200 pixels of height.
        view.scale(200.0 / 360.0 * 2.0, 200.0 / 360.0 * 2.0);
    }
    // The body of a destructor runs before the members are destroyed, so the current projection is
    // cleared while the object it points to still exists.
    ~SurfaceMap()
    {
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }
    SurfaceMap(const SurfaceMap&) = delete;
    SurfaceMap& operator=(const SurfaceMap&) = delete;

    // An empty component name makes a satellite without a main component, as
    // withoutMainComponent() needs. Otherwise the component is called "Bus", and appears in
    // warnings as "Earth|C0001|Bus".
    Satellite* addSatellite(const QString& name, const QString& component = QStringLiteral("Bus"))
    {
        return satelliteOf(builder.addSatellite(name, earth, component));
    }

    //! The Earth as the root, its satellites hung under it and initialised.
    void initAsReference()
    {
        // The root is settled before init(), because a satellite decides during its initialisation
        // whether it gets an icon. Satellites added after this call are not covered by it: they
        // need setParentTransform() and init() of their own.
        earth->setReferenceMode(Carto::SurfaceMode);
        earth->setParentTransform(nullptr);
        earth->init(scene.get(), &updater);
    }
};

QVector3D cartesianOnEarth(double latitude, double longitude, double altitude)
{
    const double r = earthRadius + altitude;
    const double lat = latitude * M_PI / 180.0;
    const double lon = longitude * M_PI / 180.0;
    return QVector3D(float(r * std::cos(lat) * std::cos(lon)), float(r * std::cos(lat) * std::sin(lon)),
                     float(r * std::sin(lat)));
}

// The sample project on the Earth's surface view (the Earth the reference), in an updater.
struct SampleSurface
{
    // Declared first so that it outlives the scene, the view and the project. The project comes
    // after the updater and the scene, so it is destroyed while both still exist.
    Geometry::EquirectangularProjection projection;
    std::unique_ptr<Graphics::WorldScene> scene = std::make_unique<Graphics::WorldScene>(&projection);
    QGraphicsView view{scene.get()};
    Carto::Updater updater{Carto::SurfaceMode};
    // The real factory and not TestFactory: the sample project is read with the program's own
    // sensors and eclipse circles.
    Carto::Factory factory;
    std::unique_ptr<CommonProject> project;
    Carto::Body* earth = nullptr;
    QList<Satellite*> satellites;

    // Sets the current projection without a destructor to clear it. TestSatellite::cleanup() does
    // that after the test.
    SampleSurface() { Geometry::setCurrentProjection(&projection); }

    //! Reads the project and finds the Earth and its satellites.
    bool load()
    {
        // Meant to be called once, since the satellites are appended to the list. Loading is kept
        // apart from init() so that a test can change the entities in between, for example to add
        // circles or choose the Earth's ephemeris.
        CommonXmlReader reader;
        project.reset(reader.loadProject(QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml"), &factory));
        if (!project)
            return false;
        earth =
            dynamic_cast<Carto::Body*>(ProjectEntityHelper(project.get()).getBodyByFullName(QStringLiteral("Earth")));
        if (!earth)
            return false;
        // Takes the Earth's direct children that are satellites, in the order of the project, and
        // passes over children of other kinds.
        for (CommonEntity* child : earth->getChildEntities()) {
            if (auto* satellite = dynamic_cast<Satellite*>(child))
                satellites.append(satellite);
        }
        return true;
    }
    //! The Earth as the root, initialised with its satellites.
    void init()
    {
        earth->setReferenceMode(Carto::SurfaceMode);
        earth->setParentTransform(nullptr);
        earth->init(scene.get(), &updater);
    }
    //! A visible track of \a satellite with \a window on both sides.
    std::unique_ptr<Carto::TrackHelper> track(Satellite* satellite, const MyDuration& window)
    {
        // The caller owns the helper, which refers to the satellite and its track. The tests
        // therefore clear their lists of helpers before they reset the project.
        auto helper =
            std::make_unique<Carto::TrackHelper>(satellite, scene.get(), &updater, satellite, satellite->getTrack());
        helper->setVisible(true);
        // The same duration goes before and after the current time, so a window of 20 minutes asks
        // for a track of 40.
        helper->setTrackWindow(window, window);
        return helper;
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data fills
// the table for the test of the same name, which then runs once per row. A new test has to be
// declared among these slots to be run at all.
class TestSatellite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void factoryAndMetaObject();
    void items_data();
    void items();
    void withoutMainComponent();
    void eclipseCircleInitialisedAndHung();
    void holdsSceneReference_data();
    void holdsSceneReference();
    void holdsSceneReferenceIsCached();
    void iconHeading_data();
    void iconHeading();
    void qswAxesOnTheCircularOrbit();
    void inertialAndSatelliteAxes();
    void hiddenAxesAreNotPlaced();
    void hiddenIconIsPlacedWhenShown();
    void visibilitySwitches();
    void setupTrack_data();
    void setupTrack();
    void setupTrackColoursAndIconFilter_data();
    void setupTrackColoursAndIconFilter();
    void streamWindow_data();
    void streamWindow();
    void streamWindowGatheredOnce();
    void streamDataMovesTheTrackBounds();
    void rewrite_data();
    void rewrite();
    void rewriteErrors_data();
    void rewriteErrors();
    void altitude();
    void altitudeThroughAnotherSatellitesFrame();
    void tooltip();
    void geographicSatelliteThroughTheReader();
    void sampleProjectOverADay();
    void tracksOverTicksEqualFreshTracks();
    void unplacedOutsideItsData_data();
    void unplacedOutsideItsData();
    void trackOutsideItsDataKeepsTheDataPart();
    void orbitOfASingleInstant_data();
    void orbitOfASingleInstant();
    void constellationPastItsData_data();
    void constellationPastItsData();
    void constellationSaidAgainWhenNewOnesRunOut();
    void constellationTracksWidenedTogether_data();
    void constellationTracksWidenedTogether();
    void constellationWithoutPlace_data();
    void constellationWithoutPlace();
};

// Runs after each test row, also after a failed one. SampleSurface and
// geographicSatelliteThroughTheReader() set the current projection and leave it set, so this is
// where it is undone for them.
void TestSatellite::cleanup()
{
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void TestSatellite::factoryAndMetaObject()
{
    Carto::Factory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    // Declared after the project and so destroyed before it, which keeps the project alive for as
    // long as the satellite.
    std::unique_ptr<CommonSatellite> created(factory.newSatellite(project.get()));
    Satellite* satellite = satelliteOf(created.get());
    QVERIFY(satellite);
    QCOMPARE(int(satellite->getType()), 4);
    // The class name comes from the meta-object of the most derived class that has Q_OBJECT.
    // Without the macro in Satellite this would give the name of a base class.
    QCOMPARE(QString::fromLatin1(satellite->metaObject()->className()), QStringLiteral("Orbiscan::Carto::Satellite"));
    QVERIFY(satellite->qt_metacast("CommonSatellite") == static_cast<void*>(created.get()));
    // With several base classes, the Trackable part may have another address than the satellite
    // itself. The expected pointer is therefore cast to Trackable first and to void* afterwards.
    // Casting the satellite straight to void* could compare different addresses.
    QVERIFY(satellite->qt_metacast("Trackable") == static_cast<void*>(static_cast<Carto::Trackable*>(satellite)));
    // A satellite starts with its switches off and without graphics items. The items are made by
    // init(), so code that runs before it has to expect null.
    QVERIFY(!satellite->isSubPointVisible() && !satellite->isSatelliteAxesVisible() &&
            !satellite->isInertialAxesVisible() && !satellite->isQSWAxesVisible());
    QVERIFY(!satellite->getIcon() && !satellite->getSatelliteAxes());
    QVERIFY(!satellite->hasGeographicPosition());
}

void TestSatellite::items_data()
{
    QTest::addColumn<bool>("reference");
    QTest::newRow("on the map") << false;
    QTest::newRow("holds the scene reference") << true;
}

// Checks which items init() makes. On the map the satellite gets a hidden icon and three hidden
// sets of axes. When it holds the scene reference it gets the axes but no icon, since the view is
// then centred on the satellite itself.
void TestSatellite::items()
{
    QFETCH(bool, reference);
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("SAT1"));
    setConstantPosition(sat->getMainComponent(), map.builder.project(), QVector3D(7000, 0, 0), 0);
    map.initAsReference();
    if (reference) {
        // Another view: the satellite's own component is the root.
        Satellite* other = map.addSatellite(QStringLiteral("SAT2"));
        other->getMainComponentFrame()->setParentTransform(map.earth->getTransform());
        // The root has to be chosen before init(), because the satellite keeps its first answer to
        // holdsSceneReference(). SAT2 was added after the Earth's initialisation, so it is hung
        // and initialised by hand.
        other->getMainComponentFrame()->setAsRoot(false);
        sat = other;
        sat->init(map.scene.get(), &map.updater);
    }

    QCOMPARE(bool(sat->getIcon()), !reference);
    QVERIFY(map.updater.isRegistered(sat));
    QCOMPARE(sat->getMainComponentFrame()->getCOGMode(), 0);
    if (!reference) {
        Graphics::IconItem* icon = sat->getIcon();
        QCOMPARE(icon->scene(), map.scene.get());
        QCOMPARE(icon->zValue(), 113.0);
        QVERIFY(!icon->isVisible());
        QCOMPARE(icon->getText(), QStringLiteral("SAT1"));
        // The full name joins the parent's name and its own with a bar. The warnings checked
        // further down name satellites in the same form.
        QCOMPARE(icon->getFullName(), QStringLiteral("Earth|SAT1"));
    }
    const QString name = reference ? QStringLiteral("SAT2") : QStringLiteral("SAT1");
    // Each entry pairs a set of axes with the suffixes of its labels in axis order. With the
    // satellite's name in front, the first label of SAT1 is "SAT1_Xsat".
    const QList<QPair<Graphics::AxesItem*, QStringList>> axes{
        {sat->getSatelliteAxes(), {"Xsat", "Ysat", "Zsat"}},
        {sat->getInertialAxes(), {"Xeme2000", "Yeme2000", "Zeme2000"}},
        {sat->getQSWAxes(), {"Q", "S", "W"}}};
    for (const auto& entry : axes) {
        QVERIFY(entry.first);
        QCOMPARE(entry.first->scene(), map.scene.get());
        QCOMPARE(entry.first->zValue(), 113.0);
        QVERIFY(!entry.first->isVisible());
        QStringList expected;
        // The underscore is part of the label, so the name and the suffix stay apart when a
        // satellite's name ends in a letter.
        for (const QString& suffix : entry.second)
            expected << name + QLatin1Char('_') + suffix;
        QCOMPARE(labelsOf(entry.first), expected);
    }
    // The axes of a satellite that holds the reference can still be shown.
    sat->setSatelliteAxesVisible(true);
    QVERIFY(sat->getSatelliteAxes()->isVisible());
}

// A satellite without a main component has no position, so initialising its parent must pass it
// over: no items, no registration, no eclipse circle started. Its getters then have to give
// neutral values, and its setters must do no harm.
void TestSatellite::withoutMainComponent()
{
    SurfaceMap map;
    Satellite* relay = map.addSatellite(QStringLiteral("Relay"), QString());
    QVERIFY(!relay->getMainComponent());
    auto* eclipse = dynamic_cast<FakeEclipse*>(relay->getEclipseCircle());
    QVERIFY(eclipse);
    // Counted before the initialisation, so that items already in the scene do not matter and the
    // check covers just what is added.
    const int itemsBefore = map.scene->items().size();
    map.initAsReference();

    // Only the body's own items: its icon, when it has one, and its grid's curves.
    QCOMPARE(map.scene->items().size(),
             itemsBefore + (map.earth->getIcon() ? 1 : 0) + (map.earth->getPlanetographicGrid() ? 1 : 0));
    // Not registered, so no pass reaches the satellite. This is why updateGraphics() is also
    // called directly below.
    QVERIFY(!map.updater.isRegistered(relay));
    QVERIFY(!relay->getIcon() && !relay->getSatelliteAxes() && !relay->getQSWAxes());
    QCOMPARE(eclipse->inits, 0);
    QVERIFY(!eclipse->parentTransform);
    QVERIFY(!relay->isTrackable());
    QVERIFY(!relay->holdsSceneReference());
    // The neutral values of a satellite without a position: a null transform, the scene's origin
    // and altitude 0. Callers cannot tell that (0, 0) from a real place by the value alone.
    QVERIFY(!relay->getTransform());
    QCOMPARE(relay->getScenePosition(), Geometry::SceneCoord(0.0, 0.0));
    QCOMPARE(relay->getAltitude(), 0.0);
    // Nothing is compared after these four calls. The check is that switching on items that do not
    // exist, and updating them, comes back without an exception.
    relay->setSubPointVisible(true);
    relay->setQSWAxesVisible(true);
    map.updater.update(at("2024-01-01T00:00:00"));
    relay->updateGraphics(at("2024-01-01T00:00:00"));

    // The project makes no terminator for it: one would refuse to start.
    Carto::Terminator* circle = map.earth->createTerminator(relay, relay->getVisibilityCircle(), false);
    // thrownText() runs the function and gives the text of what it throws, or an empty string when
    // nothing is thrown. The start alone is compared, so the rest of the message may change.
    QVERIFY(thrownText([&] { circle->init(map.scene.get(), &map.updater); }).startsWith("Invalid Projectable in "));
    // A terminator that refuses to start must not stay registered either, or the next pass would
    // update an object without a valid satellite.
    QVERIFY(!map.updater.isRegistered(circle));
}

// The satellite starts its eclipse circle itself, exactly once, and hangs it under the body's
// transform and not under its own.
void TestSatellite::eclipseCircleInitialisedAndHung()
{
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    auto* eclipse = dynamic_cast<FakeEclipse*>(sat->getEclipseCircle());
    QVERIFY(eclipse);
    map.initAsReference();
    QCOMPARE(eclipse->inits, 1);
    // initAsReference() touches the Earth alone, so this value shows that the parent was passed on
    // from the Earth to the satellite and from there to its circle.
    QCOMPARE(eclipse->parentTransform, map.earth->getTransform());

    // Without eclipse circle the satellite goes on.
    Satellite* bare = map.addSatellite(QStringLiteral("Bare"));
    bare->setEclipseCircle(nullptr);
    // This satellite came after the Earth's initialisation, so both steps are done by hand. The
    // icon checked below shows that init() ran on with no circle to start.
    bare->setParentTransform(map.earth->getTransform());
    bare->init(map.scene.get(), &map.updater);
    QVERIFY(bare->getIcon());
}

// Each row names the frame that is made the root, and whether the satellite under test then holds
// it. The sub-component row matters because its sensor is not a direct child of the main
// component.
void TestSatellite::holdsSceneReference_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("holds");
    QTest::newRow("main component's position") << "main" << true;
    QTest::newRow("main component's nadir rotation") << "nadir" << true;
    QTest::newRow("sensor of the main component") << "sensor" << true;
    QTest::newRow("sensor of a sub-component") << "sub-sensor" << true;
    QTest::newRow("another satellite") << "other" << false;
}

// A satellite holds the scene reference when the root lies anywhere in its tree of components: in
// the main component's own frame, or in a sensor at any of the depths tried here.
void TestSatellite::holdsSceneReference()
{
    QFETCH(QString, root);
    QFETCH(bool, holds);
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    CommonComponent* arm = map.builder.addComponent(QStringLiteral("Arm"), sat->getMainComponent());
    auto* camera = dynamic_cast<FakeSensor*>(map.builder.addSatelliteSensor("Camera", sat->getMainComponent()));
    auto* spectrometer = dynamic_cast<FakeSensor*>(map.builder.addSatelliteSensor("Spectrometer", arm));
    Satellite* other = map.addSatellite(QStringLiteral("Other"));
    QVERIFY(camera && spectrometer);
    // Hangs the whole tree first. The branches below then pick one frame in it as the root.
    map.earth->setParentTransform(nullptr);

    if (root == QLatin1String("main"))
        sat->getMainComponentFrame()->setReferenceMode(Carto::SkyMode);
    else if (root == QLatin1String("nadir"))
        sat->getMainComponentFrame()->setReferenceMode(Carto::NadirMode);
    else if (root == QLatin1String("sensor"))
        camera->setAsRoot(false);
    else if (root == QLatin1String("sub-sensor"))
        spectrometer->setAsRoot(true);
    else
        other->getMainComponentFrame()->setReferenceMode(Carto::SkyMode);

    // This is the first time the satellite is asked, after the root is chosen. An earlier call
    // would have fixed the answer, as holdsSceneReferenceIsCached() shows.
    QCOMPARE(sat->holdsSceneReference(), holds);
    // The two answers are opposites here, but a satellite without a main component gives false for
    // both.
    QCOMPARE(sat->isTrackable(), !holds);
}

// The first answer is kept for good, even when the root moves into the satellite afterwards. Code
// that asks before the root of a view is chosen therefore gets, and fixes, the wrong answer.
void TestSatellite::holdsSceneReferenceIsCached()
{
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    map.earth->setParentTransform(nullptr);
    QVERIFY(!sat->holdsSceneReference());
    sat->getMainComponentFrame()->setReferenceMode(Carto::SkyMode);
    QVERIFY(!sat->holdsSceneReference());
    QVERIFY(sat->isTrackable());
}

// The rotation is in degrees clockwise from up: 0 for north, 90 for east, 180 for south. The icon
// is turned for geographic positions on the equirectangular map. For Cartesian data, for the other
// projections and for a satellite that stands still, the rotation stays 0.
void TestSatellite::iconHeading_data()
{
    QTest::addColumn<QString>("projection");
    QTest::addColumn<int>("coordinates");
    QTest::addColumn<QString>("motion");
    QTest::addColumn<double>("rotation");
    QTest::newRow("geographic, moving right") << "equirectangular" << 1 << "east" << 90.0;
    QTest::newRow("geographic, moving up") << "equirectangular" << 1 << "north" << 0.0;
    QTest::newRow("geographic, moving down") << "equirectangular" << 1 << "south" << 180.0;
    QTest::newRow("geographic, still") << "equirectangular" << 1 << "still" << 0.0;
    QTest::newRow("cartesian, moving right") << "equirectangular" << 0 << "east" << 0.0;
    QTest::newRow("polar, geographic, moving right") << "polar" << 1 << "east" << 0.0;
    QTest::newRow("azimuthal, geographic, moving right") << "azimuthal" << 1 << "east" << 0.0;
}

// Writes an orbit of five lines that moves in one direction, runs a pass between two lines, and
// compares the rotation of the icon's image with the direction of motion.
void TestSatellite::iconHeading()
{
    QFETCH(QString, projection);
    QFETCH(int, coordinates);
    QFETCH(QString, motion);
    QFETCH(double, rotation);
    Geometry::Projection* map = nullptr;
    if (projection == QLatin1String("polar"))
        map = new Geometry::PolarProjection;
    else if (projection == QLatin1String("azimuthal"))
        map = new Geometry::AzimuthalProjection;
    else
        map = new Geometry::EquirectangularProjection;
    SurfaceMap surface(map);
    QTemporaryDir dir;
    // Ten degrees per minute from (lat 10, lon 20), 400 km up (metres in geographic files).
    QStringList lines;
    // Moving east, the longitudes are 20, 30, 40, 50 and 60 at latitude 10. Moving south, the
    // latitudes are 10, 0, -10, -20 and -30 at longitude 20. None of them reaches a pole or the
    // 180 degree meridian, where the direction on the map would jump.
    for (int minute = 0; minute <= 4; ++minute) {
        const double step = motion == QLatin1String("still") ? 0.0 : 10.0 * minute;
        double latitude = 10.0, longitude = 20.0;
        if (motion == QLatin1String("east"))
            longitude += step;
        else if (motion == QLatin1String("north"))
            latitude += step;
        else if (motion == QLatin1String("south"))
            latitude -= step;
        const QString time = QStringLiteral("2024-01-01T00:0%1:00").arg(minute);
        // The same place is written in two ways: altitude 400000 in metres for the geographic
        // file, and x, y, z worked out from 400 km for the Cartesian one.
        if (coordinates == 1) {
            lines << QStringLiteral("%1 %2 %3 400000").arg(time).arg(latitude).arg(longitude);
        } else {
            const QVector3D p = cartesianOnEarth(latitude, longitude, 400.0);
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(time)
                         .arg(p.x(), 0, 'f', 6)
                         .arg(p.y(), 0, 'f', 6)
                         .arg(p.z(), 0, 'f', 6);
        }
    }
    Satellite* sat = surface.addSatellite(QStringLiteral("Sat"));
    setFilePosition(sat->getMainComponent(), surface.builder.project(), writeOrbit(dir, "orbit.oem", lines),
                    coordinates);
    surface.initAsReference();
    // Still true after the initialisation, although the data have been rewritten as Cartesian by
    // then. The satellite remembers what its position was, and the heading depends on that.
    QCOMPARE(sat->hasGeographicPosition(), coordinates == 1);
    // Has to come before the pass, since a hidden icon is not moved by passes.
    sat->setSubPointVisible(true);

    // Halfway between the second and third lines, so there are data on both sides of the time from
    // which to tell a direction.
    const MyTime t = at("2024-01-01T00:01:30");
    surface.updater.update(t);
    Graphics::IconItem::PixmapIconItem* image = imageOf(sat->getIcon());
    QVERIFY(image);
    QVERIFY2(qAbs(image->rotation() - rotation) < 0.5, qPrintable(QString::number(image->rotation())));
    QCOMPARE(sat->getIcon()->pos(), sat->getScenePosition());
    // Every entity on the path is back at the pass's time.
    const QVector3D expected = sat->getMainComponent()->getGeometry()->getPosition()->getValueAt(t);
    // At ten degrees a minute, one second moves the satellite roughly 20 km. An offset left at a
    // neighbouring instant would thus miss the limit of 1e-3 km by far, except in the row that
    // stands still.
    const auto* translation = dynamic_cast<Geometry::Translation*>(sat->getTransform());
    QVERIFY(translation);
    QVERIFY((translation->getOffset() - expected).length() < 1e-3f);
}

// Checks the three axes that turn with the orbit against directions worked out from the orbit
// itself: Q away from the Earth's centre, W along the normal of the orbit, and S completing the
// set.
void TestSatellite::qswAxesOnTheCircularOrbit()
{
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    OrbitData::setCircularOrbit(sat->getMainComponent()->getGeometry(), map.builder.project());
    map.initAsReference();
    sat->setQSWAxesVisible(true);
    const double seconds = 600.0;
    map.updater.update(secondsAfterEpoch(seconds));

    const QVector3D q = OrbitData::circularPosition(seconds).normalized();
    const QVector3D w = OrbitData::orbitNormal();
    // W x Q gives S, in this order. Swapping the factors would point it backwards along the orbit,
    // which the last check of this test would show.
    const QVector3D s = QVector3D::crossProduct(w, q);
    // The ends of the axes are compared at 1e10 km. The satellite's own 7000 km turn a direction
    // by less than a millionth of a radian at that distance, so the direction alone decides where
    // an end falls on the map.
    const float far = 1.0e10f;
    // The crosses sit off the exact point by this amount, which depends on the view, so it is
    // added to each expected position before comparing.
    const QPointF tolerance = Graphics::AxesItem::pickToleranceOf(&map.view);
    const QList<Graphics::AxesItem::AxeItem*> crosses = crossesOf(sat->getQSWAxes());
    QCOMPARE(crosses.size(), 3);
    const QVector3D ends[3] = {far * q, far * s, far * w};
    for (int i = 0; i < 3; ++i) {
        const QPointF expected = Geometry::Projectable::toScene(ends[i]) + tolerance;
        // The orbit is sampled (a tenth of a degree of the map is plenty).
        QVERIFY2((crosses[i]->scenePos() - expected).manhattanLength() < 0.1,
                 qPrintable(QStringLiteral("axis %1").arg(i)));
    }
    // S goes along the motion: a little later the satellite is further along S.
    const QVector3D later = OrbitData::circularPosition(seconds + 10.0) - OrbitData::circularPosition(seconds);
    // The limit of 0.99 allows about 8 degrees between S and the chord flown in ten seconds. It is
    // there to catch a wrong sign and not to measure precision.
    QVERIFY(QVector3D::dotProduct(later.normalized(), s) > 0.99f);
}

// Compares inertial axes, which ignore the satellite's orientation, with its own axes, which
// follow it. Positions and orientation are constants, so no interpolation is involved and the
// tolerance can be as small as 1e-6.
void TestSatellite::inertialAndSatelliteAxes()
{
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    setConstantPosition(sat->getMainComponent(), map.builder.project(), QVector3D(7000, 0, 0), 0);
    // The satellite's own axes are turned by 90 degrees about z.
    map.builder.setConstantOrientation(sat->getMainComponent(), QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
    map.initAsReference();
    sat->setInertialAxesVisible(true);
    sat->setSatelliteAxesVisible(true);
    map.updater.update(at("2024-01-01T00:00:00"));

    const QPointF tolerance = Graphics::AxesItem::pickToleranceOf(&map.view);
    const float far = 1.0e10f;
    auto sceneOf = [&](const QVector3D& v) { return Geometry::Projectable::toScene(v) + tolerance; };
    const QList<Graphics::AxesItem::AxeItem*> inertial = crossesOf(sat->getInertialAxes());
    QVERIFY((inertial[0]->scenePos() - sceneOf(QVector3D(far, 0, 0))).manhattanLength() < 1e-6);
    QVERIFY((inertial[1]->scenePos() - sceneOf(QVector3D(0, far, 0))).manhattanLength() < 1e-6);
    // A turn of 90 degrees about z takes x to y and y to -x. The first axis therefore ends at (0,
    // far, 0) and the second at (-far, 0, 0). The z axis would look the same with or without the
    // turn.
    const QList<Graphics::AxesItem::AxeItem*> own = crossesOf(sat->getSatelliteAxes());
    QVERIFY((own[0]->scenePos() - sceneOf(QVector3D(0, far, 0))).manhattanLength() < 1e-6);
    QVERIFY((own[1]->scenePos() - sceneOf(QVector3D(-far, 0, 0))).manhattanLength() < 1e-6);
}

// A pass spends no work on axes that are hidden. Unlike the icon, which is placed as soon as it is
// shown, these checks run a pass after the axes are switched on.
void TestSatellite::hiddenAxesAreNotPlaced()
{
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    OrbitData::setCircularOrbit(sat->getMainComponent()->getGeometry(), map.builder.project());
    map.initAsReference();
    const QPointF before = crossesOf(sat->getQSWAxes()).first()->scenePos();
    map.updater.update(secondsAfterEpoch(600.0));
    QCOMPARE(crossesOf(sat->getQSWAxes()).first()->scenePos(), before);
    // Compared with the position read from the QSW axes: neither set has been placed yet, so both
    // first crosses are still where they were made.
    QCOMPARE(crossesOf(sat->getInertialAxes()).first()->scenePos(), before);
    sat->setQSWAxesVisible(true);
    // The same time as the pass before. What changes the position is the switch, which shows that
    // a second pass at an unchanged time still places the axes.
    map.updater.update(secondsAfterEpoch(600.0));
    QVERIFY(crossesOf(sat->getQSWAxes()).first()->scenePos() != before);
}

void TestSatellite::hiddenIconIsPlacedWhenShown()
{
    // The passes leave a hidden icon where it is; shown, it goes where the last pass put the
    // satellite, and the passes move it from then on.
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    OrbitData::setCircularOrbit(sat->getMainComponent()->getGeometry(), map.builder.project());
    map.initAsReference();
    const QPointF before = sat->getIcon()->pos();
    map.updater.update(secondsAfterEpoch(600.0));
    QCOMPARE(sat->getIcon()->pos(), before);
    // The satellite's own position does follow the pass. It is the icon alone that stays behind,
    // and the difference is what showing it has to make up.
    const Geometry::SceneCoord at600 = sat->getScenePosition();
    QVERIFY(at600 != before);
    sat->setSubPointVisible(true);
    // No pass runs between the switch and this check, so setSubPointVisible() has to place the
    // icon itself.
    QCOMPARE(sat->getIcon()->pos(), at600);
    map.updater.update(secondsAfterEpoch(900.0));
    QVERIFY(sat->getScenePosition() != at600);
    QCOMPARE(sat->getIcon()->pos(), sat->getScenePosition());
    // Hidden again, it stays; shown again, it catches up.
    const QPointF at900 = sat->getIcon()->pos();
    sat->setSubPointVisible(false);
    map.updater.update(secondsAfterEpoch(1200.0));
    QCOMPARE(sat->getIcon()->pos(), at900);
    sat->setSubPointVisible(true);
    QCOMPARE(sat->getIcon()->pos(), QPointF(sat->getScenePosition()));
}

// Each switch drives its own item and leaves the others alone. The circles are the exception: they
// share one switch, which sets all those added to the satellite.
void TestSatellite::visibilitySwitches()
{
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    map.initAsReference();
    sat->setSubPointVisible(true);
    QVERIFY(sat->isSubPointVisible() && sat->getIcon()->isVisible());
    sat->setQSWAxesVisible(true);
    sat->setInertialAxesVisible(true);
    QVERIFY(sat->getQSWAxes()->isVisible() && sat->getInertialAxes()->isVisible());
    QVERIFY(!sat->getSatelliteAxes()->isVisible());
    sat->setSubPointVisible(false);
    sat->setQSWAxesVisible(false);
    QVERIFY(!sat->getIcon()->isVisible() && !sat->getQSWAxes()->isVisible());

    // Circles go together, in list order.
    Carto::Terminator* a = map.earth->createTerminator(sat, sat->getVisibilityCircle(), false);
    Carto::Terminator* b = map.earth->createTerminator(sat, sat->getVisibilityCircle(), false);
    sat->addCircle(a);
    sat->addCircle(b);
    // A null circle is dropped and not stored, so the size stays 2 and setCirclesVisible() can go
    // through the list without checking for null.
    sat->addCircle(nullptr);
    QCOMPARE(sat->getCircles().size(), 2);
    sat->setCirclesVisible(true);
    QVERIFY(a->isVisible() && b->isVisible());
    sat->setCirclesVisible(false);
    QVERIFY(!a->isVisible() && !b->isVisible());
}

// One row for each kind of position data, with the bounds that the track should take from it. A
// stream has no data yet, so both of its bounds are at the time origin.
void TestSatellite::setupTrack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<MyTime>("lower");
    QTest::addColumn<MyTime>("upper");
    QTest::addColumn<bool>("stream");
    QTest::addColumn<QString>("error");
    const MyDuration two(2.0, MyDuration::HOUR);
    QTest::newRow("0 constant: the project's span")
        << 0 << at("2024-01-01T00:00:00") << at("2024-01-02T00:00:00") << false << QString();
    QTest::newRow("1 file: the file's dates")
        << 1 << at("2024-01-01T00:00:00") << at("2024-01-01T02:00:00") << false << QString();
    QTest::newRow("2 stream: from the origin") << 2 << MyTime::_origin__ << MyTime::_origin__ << true << QString();
    // The expected text spells out the whole signature of setupTrack(). Renaming the method, or
    // changing its namespace or parameters, means changing this string as well.
    QTest::newRow("3 unknown") << 3 << MyTime() << MyTime() << false
                               << "Case not implemented in virtual void Orbiscan::Carto::Satellite::setupTrack("
                                  "Orbiscan::Carto::Track*, Orbiscan::Carto::Updater*)";
}

// Checks what setupTrack() puts into a new track: bounds that depend on the kind of data, the
// stream mode, a window of two hours and no colours.
void TestSatellite::setupTrack()
{
    QFETCH(int, kind);
    QFETCH(MyTime, lower);
    QFETCH(MyTime, upper);
    QFETCH(bool, stream);
    QFETCH(QString, error);
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    CommonProject* project = map.builder.project();
    if (kind == 1)
        OrbitData::setCircularOrbit(sat->getMainComponent()->getGeometry(), project);
    else if (kind == 2)
        setStreamedPosition(sat->getMainComponent(), project, QStringLiteral("SAT_POS"));
    else
        setConstantPosition(sat->getMainComponent(), project, QVector3D(7000, 0, 0), 0);
    map.initAsReference();
    // Set after the initialisation so that init() meets a kind it knows. For the unknown kind 3,
    // the position is built as a constant first and changed here, just before setupTrack() reads
    // it.
    sat->getMainComponent()->getGeometry()->getPosition()->setDataKind(kind);

    Carto::Track track(sat, sat->getTrack());
    track.init(map.scene.get(), &map.updater);
    QCOMPARE(thrownText([&] { sat->setupTrack(&track, &map.updater); }), error);
    if (error.isEmpty()) {
        QCOMPARE(track.getLowerBound(), lower);
        QCOMPARE(track.getUpperBound(), upper);
        QCOMPARE(track.isStreamMode(), stream);
        QCOMPARE(track.getWindowBefore(), MyDuration(2.0, MyDuration::HOUR));
        // A stream has no data after the current time, so its window reaches backwards only. The
        // other kinds get two hours on both sides.
        QCOMPARE(track.getWindowAfter(), stream ? MyDuration::_zero__ : MyDuration(2.0, MyDuration::HOUR));
        QVERIFY(track.getColours().isEmpty());
    }
    // Has to come before the track goes out of scope, since init() above was given the updater and
    // the scene of this map.
    track.stop(&map.updater);
}

void TestSatellite::setupTrackColoursAndIconFilter_data()
{
    QTest::addColumn<bool>("colours");
    QTest::addColumn<bool>("icon");
    QTest::newRow("colour file, icon") << true << true;
    QTest::newRow("no colour file, icon") << false << true;
    QTest::newRow("colour file, no icon (another satellite is the root)") << true << false;
}

// Two independent parts of setupTrack() are checked: it reads the colour file when the position
// has one, and it puts the track's filter on the icon when there is an icon.
void TestSatellite::setupTrackColoursAndIconFilter()
{
    QFETCH(bool, colours);
    QFETCH(bool, icon);
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    OrbitData::setCircularOrbit(sat->getMainComponent()->getGeometry(), map.builder.project());
    if (colours) {
        auto* file = new CommonFileCcsds(map.builder.project());
        // A colour file that should give two colours, the count compared below. It is attached
        // before the initialisation, like the position it belongs to.
        file->setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/project/data/explorer-colors.txt")));
        sat->getMainComponent()->getGeometry()->getPosition()->setColorFile(file);
    }
    map.earth->setParentTransform(nullptr);
    // Chooses which frame is the root. With the Earth as root the satellite gets an icon. In the
    // other branch the satellite's own main component becomes the root, so there is no icon and
    // setupTrack() has to manage without one.
    if (icon) {
        map.earth->setReferenceMode(Carto::SurfaceMode);
    } else {
        sat->getMainComponentFrame()->setReferenceMode(Carto::SkyMode);
    }
    map.earth->init(map.scene.get(), &map.updater);
    QCOMPARE(bool(sat->getIcon()), icon);

    Carto::Track track(sat, sat->getTrack());
    track.init(map.scene.get(), &map.updater);
    sat->setupTrack(&track, &map.updater);
    QCOMPARE(track.getColours().size(), colours ? 2 : 0);
    if (icon) {
        // A press on the icon's image goes through the track's filter: the image is dragged.
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        // sendEvent() passes the event through the filters installed on the item. Calling the
        // item's handler directly would go round the track's filter, which is what is being
        // checked.
        map.scene->sendEvent(imageOf(sat->getIcon()), &press);
        QVERIFY(map.scene->hasDraggedItems());
    }
    track.stop(&map.updater);
}

// The window of a streamed position has a minimum of two hours: one hour is raised to two, while
// two and five are kept as they are.
void TestSatellite::streamWindow_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<double>("kept");
    QTest::newRow("1 h gives the minimum, 2 h") << 1.0 << 2.0;
    QTest::newRow("2 h stays") << 2.0 << 2.0;
    QTest::newRow("5 h stays") << 5.0 << 5.0;
}

// Sets the same window on a streamed and on a constant position. The first takes it, subject to
// the minimum, and the second keeps the window it had.
void TestSatellite::streamWindow()
{
    QFETCH(double, hours);
    QFETCH(double, kept);
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    setStreamedPosition(sat->getMainComponent(), map.builder.project(), QStringLiteral("SAT_POS"));
    Satellite* fixed = map.addSatellite(QStringLiteral("Fixed"));
    setConstantPosition(fixed->getMainComponent(), map.builder.project(), QVector3D(7000, 0, 0), 0);
    CommonValue* position = sat->getMainComponent()->getGeometry()->getPosition();
    CommonValue* constant = fixed->getMainComponent()->getGeometry()->getPosition();
    const MyDuration untouched = constant->getStreamWindow();

    sat->setStreamWindow(MyDuration(hours, MyDuration::HOUR));
    fixed->setStreamWindow(MyDuration(hours, MyDuration::HOUR));
    QCOMPARE(position->getStreamWindow(), MyDuration(kept, MyDuration::HOUR));
    QCOMPARE(constant->getStreamWindow(), untouched);
}

void TestSatellite::streamWindowGatheredOnce()
{
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    setConstantPosition(sat->getMainComponent(), map.builder.project(), QVector3D(7000, 0, 0), 0);
    CommonValue* position = sat->getMainComponent()->getGeometry()->getPosition();
    const MyDuration before = position->getStreamWindow();
    // This first call gathers the streamed values, and there are none, as the position is still a
    // constant. The list is not built again, so kinds of data have to be settled before the first
    // call of setStreamWindow().
    sat->setStreamWindow(MyDuration(5.0, MyDuration::HOUR));
    // A value that becomes streamed later is not in the list gathered at the first call.
    position->setDataKind(CommonValue::STREAM);
    sat->setStreamWindow(MyDuration(5.0, MyDuration::HOUR));
    QCOMPARE(position->getStreamWindow(), before);
}

// New data under the satellite's stream identifier must reach its track without a pass in between,
// and must be announced by one signal for each value received.
void TestSatellite::streamDataMovesTheTrackBounds()
{
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Streamer"));
    setStreamedPosition(sat->getMainComponent(), map.builder.project(), QStringLiteral("STREAMER_POS"));
    map.initAsReference();
    Carto::TrackHelper helper(sat, map.scene.get(), &map.updater, sat, sat->getTrack());
    Carto::Track* track = helper.getTrack();
    // The helper has already set its track up while being constructed, so the stream mode is known
    // without a call of setupTrack() here.
    QVERIFY(track->isStreamMode());
    QSignalSpy bounds(sat, &Satellite::sigUpdateStreamBoundaries);

    const MyTime t0 = at("2024-01-01T00:00:00");
    const MyTime t1 = at("2024-01-01T00:10:00");
    map.updater.slotNewStreamData(t0, t0, QStringLiteral("STREAMER_POS"), QStringLiteral("7000 0 0"));
    map.updater.slotNewStreamData(t1, t1, QStringLiteral("STREAMER_POS"), QStringLiteral("0 7000 0"));
    QCOMPARE(bounds.size(), 2);
    // The lower bound stays at the first value and the upper one follows the latest, ten minutes
    // later.
    QCOMPARE(track->getLowerBound(), t0);
    QCOMPARE(track->getUpperBound(), t1);
    // Another stream leaves the track alone.
    map.updater.slotNewStreamData(t1, t1, QStringLiteral("OTHER_POS"), QStringLiteral("1 2 3"));
    QCOMPARE(bounds.size(), 2);

    map.updater.update(t1);
    // Taking the origin of the component's frame to the root gives the satellite's position. A
    // pass at t1 must find the second value and not the first.
    QVERIFY((sat->getMainComponentFrame()->getTransform()->toRoot(QVector3D()) - QVector3D(0, 7000, 0)).length() <
            1e-3f);
}

void TestSatellite::rewrite_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("file line (10, 20, 400000 m)") << 1;
    QTest::newRow("constant (10, 20, 400 km)") << 0;
}

// Initialising a satellite with a geographic position turns its data into Cartesian ones in
// memory. The file on disk must stay as it was, and the satellite must still know that its
// position was geographic.
void TestSatellite::rewrite()
{
    QFETCH(int, kind);
    SurfaceMap map;
    QTemporaryDir dir;
    const QString path = writeOrbit(dir, QStringLiteral("geo.oem"),
                                    {"2024-01-01T00:00:00 10 20 400000", "2024-01-01T01:00:00 10 20 400000"});
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // A copy of the file's content before the satellite touches it, compared byte by byte after
    // the rewriting.
    const QByteArray bytes = original.readAll();
    original.close();

    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    if (kind == 1)
        setFilePosition(sat->getMainComponent(), map.builder.project(), path, 1);
    else
        setConstantPosition(sat->getMainComponent(), map.builder.project(), QVector3D(10, 20, 400), 1);
    map.initAsReference();
    map.updater.update(at("2024-01-01T00:30:00"));

    CommonPosition* position = sat->getMainComponent()->getGeometry()->getPosition();
    // Worked out by the Earth's own coordinate system, with the altitude in kilometres. Both rows
    // must give this vector, although the file states 400000 metres and the constant 400 km.
    const QVector3D expected = map.earth->getCoordSystem()->toCartesian(Geometry::GeoPosition(10, 20, 400));
    const QVector3D got = position->getValueAt(at("2024-01-01T00:30:00"));
    QVERIFY2((got - expected).length() < 1e-2f,
             qPrintable(QStringLiteral("%1 %2 %3").arg(got.x()).arg(got.y()).arg(got.z())));
    // The data are Cartesian from here on, while hasGeographicPosition() stays true. The two
    // answer different questions, and the icon's heading relies on the second.
    QCOMPARE(position->getCoordinateKind(), 0);
    QVERIFY(sat->hasGeographicPosition());
    QCOMPARE(sat->getMainComponentFrame()->getTransform()->getParent(),
             static_cast<Geometry::Transform*>(map.earth->getInnermostTranslation()));
    QVERIFY(qAbs(sat->getAltitude() - 400.0) < 1e-2);
    if (kind == 1) {
        QCOMPARE(position->getFile()->getOpenMode(), 0x30000000u);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), bytes);
    }
    // Rewritten once: a second rewrite refuses, the data stay.
    QCOMPARE(thrownText([&] { sat->convertGeographicData(); }),
             QStringLiteral("Cannot convert non cartesian coordinates"));
}

// The kinds are 0 for a constant, 1 for a file and 2 for a stream. An empty error does not mean
// success here: it stands for a message of the file's own, whose text is not compared.
void TestSatellite::rewriteErrors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("coordinates");
    QTest::addColumn<QString>("error");
    QTest::newRow("cartesian") << 0 << 0 << "Cannot convert non cartesian coordinates";
    QTest::newRow("geographic stream") << 2 << 1 << "Geographic coordinates not handled in STREAM mode";
    QTest::newRow("geographic, missing file") << 1 << 1 << "";
}

// A rewrite that fails must leave the position as it found it, with its coordinate kind unchanged,
// whichever reason it fails for.
void TestSatellite::rewriteErrors()
{
    QFETCH(int, kind);
    QFETCH(int, coordinates);
    QFETCH(QString, error);
    SurfaceMap map;
    map.initAsReference();
    // Added after the Earth's initialisation, which would rewrite it at once.
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    CommonProject* project = map.builder.project();
    if (kind == 2) {
        setStreamedPosition(sat->getMainComponent(), project, QStringLiteral("SAT_POS"));
        sat->getMainComponent()->getGeometry()->getPosition()->setCoordinateKind(coordinates);
    } else if (kind == 1) {
        setFilePosition(sat->getMainComponent(), project, QStringLiteral("/nonexistent/geo.oem"), coordinates);
    } else {
        setConstantPosition(sat->getMainComponent(), project, QVector3D(10, 20, 400), coordinates);
    }
    // The satellite is hung but not initialised, because init() would do the rewriting itself. The
    // direct call of convertGeographicData() below then meets untouched data.
    sat->setParentTransform(map.earth->getTransform());
    CommonPosition* position = sat->getMainComponent()->getGeometry()->getPosition();
    const QString text = thrownText([&] { sat->convertGeographicData(); });
    if (error.isEmpty()) {
        // The file's own error goes on; the file reads again and the position stays geographic.
        QVERIFY(!text.isEmpty());
        QCOMPARE(position->getFile()->getOpenMode(), 0x30000000u);
    } else {
        QCOMPARE(text, error);
    }
    // Checked for each of the rows. Had the kind changed to 0 after a failure, latitudes and
    // longitudes would be read as kilometres from then on.
    QCOMPARE(position->getCoordinateKind(), coordinates);
    if (kind == 2) {
        // The initialisation stops there.
        QCOMPARE(thrownText([&] { sat->init(map.scene.get(), &map.updater); }), error);
        // The error came before the items were made, so the satellite is left without an icon and
        // not half drawn.
        QVERIFY(!sat->getIcon());
    }
}

void TestSatellite::altitude()
{
    SurfaceMap map;
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    // The position is built from an altitude of 400 km, so getAltitude() has to undo exactly this
    // conversion. The latitude and longitude are arbitrary, away from the axes so that all three
    // coordinates count.
    setConstantPosition(sat->getMainComponent(), map.builder.project(), cartesianOnEarth(30, 40, 400), 0);
    map.initAsReference();
    map.updater.update(at("2024-01-01T00:00:00"));
    QVERIFY2(qAbs(sat->getAltitude() - 400.0) < 1e-2, qPrintable(QString::number(sat->getAltitude())));
}

// The follower's position is given in a frame that turns with the leader, and its altitude must
// still be measured from the Earth. That needs the whole chain of transforms and not just the
// follower's own offset.
void TestSatellite::altitudeThroughAnotherSatellitesFrame()
{
    SurfaceMap map;
    Satellite* leader = map.addSatellite(QStringLiteral("Leader"));
    OrbitData::setCircularOrbit(leader->getMainComponent()->getGeometry(), map.builder.project());
    Satellite* follower = map.addSatellite(QStringLiteral("Follower"));
    auto* qsw = dynamic_cast<Carto::Frame*>(map.factory.newFrame(map.builder.project()));
    // Declared after the map and so destroyed before it. The follower's geometry still points at
    // the frame, which is why it is set back to null at the end of the test.
    std::unique_ptr<Carto::Frame> owned(qsw);
    qsw->setCenter(leader->getMainComponent());
    qsw->setFrameType(CommonFrame::eQsw);
    // 10 km further out than the leader, along its radial axis.
    setConstantPosition(follower->getMainComponent(), map.builder.project(), QVector3D(10, 0, 0), 0);
    follower->getMainComponent()->getGeometry()->setFrame(qsw);
    map.initAsReference();
    const double seconds = 900.0;
    map.updater.update(secondsAfterEpoch(seconds));
    Geometry::GeometricalPath path(follower->getTransform(), map.earth->getInnermostTranslation());
    // Brings the entities between the follower and the Earth to the time of the pass before the
    // altitudes are read.
    path.update(secondsAfterEpoch(seconds));

    // The leader is at radius 7000 and the offset of 10 km is radial, so the follower is at 7010:
    // altitudes of 621.863 and 631.863 km. An offset of 10 km in a direction across the radius
    // would add less than 0.01 km.
    QVERIFY2(qAbs(follower->getAltitude() - (7010.0 - earthRadius)) < 1e-2,
             qPrintable(QString::number(follower->getAltitude())));
    QVERIFY(qAbs(leader->getAltitude() - (7000.0 - earthRadius)) < 1e-2);
    follower->getMainComponent()->getGeometry()->setFrame(nullptr);
}

void TestSatellite::tooltip()
{
    SurfaceMap map;
    // The name contains the characters that have a meaning in HTML, so the expected text below
    // shows whether they are escaped.
    Satellite* sat = map.addSatellite(QStringLiteral("Sat <1> & co"));
    setConstantPosition(sat->getMainComponent(), map.builder.project(), cartesianOnEarth(0, 90, 400), 0);
    map.initAsReference();
    map.updater.update(at("2024-01-01T00:00:00"));
    // The tooltip is written on request and not by the passes, so the test emits the signal that
    // asks for it. The text is compared in full, spaces and tags included, and any change of
    // format has to be repeated here.
    emit sat->getIcon()->sigUpdateTooltipRequested();
    QCOMPARE(imageOf(sat->getIcon())->toolTip(),
             QString::fromUtf8("<pre><center><b><font color=\"green\">Sat &lt;1&gt; &amp; co</font></b><center><i>(WUX "
                               "approximate coordinates)</i><br>Latitude  : <b>0.0000°</b><br>Longitude : "
                               "<b>90.0000°</b><br>Altitude  : <b>400.00</b> km</pre>"));
}

// Follows a geographic position all the way from the project file: read by the XML reader,
// rewritten at initialisation, placed by a pass, and turned back into latitude, longitude and
// altitude.
void TestSatellite::geographicSatelliteThroughTheReader()
{
    Geometry::EquirectangularProjection projection;
    Geometry::setCurrentProjection(&projection);
    Graphics::WorldScene scene(&projection);
    // The reference body's grid takes the scene's view.
    QGraphicsView view(&scene);
    Carto::Factory factory;
    CommonXmlReader reader;
    std::unique_ptr<CommonProject> project(
        reader.loadProject(QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml"), &factory));
    QVERIFY(project);
    auto* earth =
        dynamic_cast<Carto::Body*>(ProjectEntityHelper(project.get()).getBodyByFullName(QStringLiteral("Earth")));
    auto* geo = dynamic_cast<Satellite*>(
        ProjectEntityHelper(project.get()).getSatelliteByFullName(QStringLiteral("Earth|Geo")));
    QVERIFY(earth && geo);
    QVERIFY(geo->getMainComponent()->isPositionInKm());
    Carto::Updater updater(Carto::SurfaceMode);
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    earth->init(&scene, &updater);
    updater.update(at("2026-03-20T06:00:00"));

    QVERIFY(geo->hasGeographicPosition());
    // The tolerance is wider than elsewhere in this file. At about 42000 km from the centre,
    // neighbouring floats are some 0.004 km apart, eight times as far as for a low orbit.
    QVERIFY2(qAbs(geo->getAltitude() - 35786.0) < 0.05, qPrintable(QString::number(geo->getAltitude(), 'f', 3)));
    const Geometry::GeoPosition sub =
        earth->getCoordSystem()->toGeographic(geo->getTransform()->toRoot(QVector3D(0.0f, 0.0f, 0.0f)));
    // The point below the satellite is on the equator at 5 degrees west, hence the plus sign in
    // front of 5.0.
    QVERIFY(qAbs(sub.latitude) < 1e-3 && qAbs(sub.longitude + 5.0) < 1e-3);
    // The updater was declared after the project and would be destroyed first. Resetting the
    // project here lets its entities go while the updater and the scene still exist.
    project.reset();
}

// Runs the sample project with everything switched on for a day of passes. Few values are compared
// at the end: the main point is that satellites with file, constant and streamed positions get
// through it together.
void TestSatellite::sampleProjectOverADay()
{
    SampleSurface map;
    QVERIFY(map.load());
    QList<Satellite*>& satellites = map.satellites;
    QCOMPARE(satellites.size(), 4);
    for (Satellite* satellite : satellites) {
        // Satellites without a main component are left out, since a terminator made for one of
        // them refuses to start.
        if (satellite->getMainComponent())
            satellite->addCircle(map.earth->createTerminator(satellite, satellite->getVisibilityCircle(), false));
    }
    map.init();

    std::vector<std::unique_ptr<Carto::TrackHelper>> tracks;
    for (Satellite* satellite : satellites) {
        satellite->setSubPointVisible(true);
        satellite->setCirclesVisible(true);
        // One of the four satellites cannot be tracked, which leaves the three tracks counted
        // below.
        if (!satellite->isTrackable())
            continue;
        satellite->setSatelliteAxesVisible(true);
        satellite->setInertialAxesVisible(true);
        satellite->setQSWAxesVisible(true);
        tracks.push_back(map.track(satellite, MyDuration(1.0, MyDuration::HOUR)));
    }
    QCOMPARE(int(tracks.size()), 3);

    const MyTime start = at("2026-03-20T00:00:00");
    // 49 passes half an hour apart: step 48 is 86400 seconds after the start, so both ends of the
    // day are included.
    for (int step = 0; step <= 48; ++step) {
        const MyTime t = start + MyDuration(step * 1800.0, MyDuration::SECOND);
        // The streamed satellite gets its value for time t before the pass at t. The values go
        // round a circle of 7000 km by 0.1 radian a step, 4.8 radians in all.
        map.updater.slotNewStreamData(
            t, t, QStringLiteral("STREAMER_POS"),
            QStringLiteral("%1 %2 0").arg(7000.0 * std::cos(step * 0.1)).arg(7000.0 * std::sin(step * 0.1)));
        map.updater.update(t);
        for (Satellite* satellite : satellites) {
            if (satellite->getIcon())
                emit satellite->getIcon()->sigUpdateTooltipRequested();
        }
    }
    auto* explorer = dynamic_cast<Satellite*>(
        ProjectEntityHelper(map.project.get()).getSatelliteByFullName(QStringLiteral("Earth|Explorer")));
    QVERIFY(explorer && explorer->getAltitude() > 100.0);
    QVERIFY(!imageOf(explorer->getIcon())->toolTip().isEmpty());
    // The tracks refer to the satellites, so they go first and the project after them.
    tracks.clear();
    map.project.reset();
}

// The tracks of the sample project's satellites (a data file with a colour change, a constant
// geographic position) on the turning catalogue Earth, after ticks of six seconds mid-window as
// the clock runs: each keeps what it sampled before, and draws exactly what a track drawn
// afresh at the last tick draws; the frames on their paths hold the current time again.
void TestSatellite::tracksOverTicksEqualFreshTracks()
{
    SampleSurface map;
    QVERIFY(map.load());
    // Set between load() and init(), so the Earth is initialised with the turning ephemeris and
    // the tracks are drawn over a ground that moves from tick to tick.
    map.earth->setEphemerisMode(CommonBody::eEphemerisCatalog);
    map.init();
    const MyDuration window(20.0, MyDuration::MINUTE);
    std::vector<std::unique_ptr<Carto::TrackHelper>> ticked;
    QList<Satellite*> tracked;
    // The streamed satellite's track samples afresh at every pass; the others are compared.
    for (Satellite* satellite : qAsConst(map.satellites)) {
        if (!satellite->isTrackable())
            continue;
        // Whether a track is streamed is known once its helper exists, so the helper is made first
        // and dropped again if it is.
        ticked.push_back(map.track(satellite, window));
        if (ticked.back()->getTrack()->isStreamMode())
            ticked.pop_back();
        else
            tracked << satellite;
    }
    QCOMPARE(tracked.size(), 2);

    // Thirty ticks of six seconds run from 00:50:00 to 00:52:54, and leave t at 00:53:00 for the
    // pass that draws both sets of tracks.
    MyTime t = at("2026-03-20T00:50:00");
    for (int tick = 0; tick < 30; ++tick) {
        map.updater.update(t);
        t += MyDuration(6.0, MyDuration::SECOND);
    }
    // Made after the ticks, so these tracks hold no earlier samples. The pass below is the first
    // for them and the thirty-first for the others, at the same time.
    std::vector<std::unique_ptr<Carto::TrackHelper>> fresh;
    for (Satellite* satellite : qAsConst(tracked))
        fresh.push_back(map.track(satellite, window));
    map.updater.update(t);

    for (int i = 0; i < tracked.size(); ++i) {
        const QString name = tracked.at(i)->getName();
        const QList<Carto::Track::Piece>& expected = fresh.at(size_t(i))->getTrack()->getSampledPieces();
        const QList<Carto::Track::Piece>& actual = ticked.at(size_t(i))->getTrack()->getSampledPieces();
        // Two empty tracks would compare as equal, so the expected one must have something in it.
        QVERIFY2(!expected.isEmpty(), qPrintable(name));
        const QString difference = TrackFixtures::firstDifference(actual, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(name + QStringLiteral(": ") + difference));
    }
    // What the passes left is where the data put the satellites at the current time.
    QList<Geometry::SceneCoord> left;
    // Read before anything else is updated. Moving the geometry first would overwrite the state
    // that the passes left and hide a frame still set to a sampled instant.
    for (Satellite* satellite : qAsConst(tracked))
        left << satellite->getScenePosition();
    map.earth->updateGeometry(t);
    for (int i = 0; i < tracked.size(); ++i) {
        dynamic_cast<Carto::Component*>(tracked.at(i)->getMainComponent())->updateGeometry(t);
        const Geometry::SceneCoord now = tracked.at(i)->getScenePosition();
        // Compared without a tolerance: the same data evaluated at the same time must give the
        // same numbers. The Earth is updated before the components, since their positions on the
        // map depend on how far it has turned.
        QVERIFY2(left.at(i).x() == now.x() && left.at(i).y() == now.y(), qPrintable(tracked.at(i)->getName()));
    }
    fresh.clear();
    ticked.clear();
    map.project.reset();
}

namespace {

// A satellite on a circle of radius 7000 km in the equatorial plane, a line a minute from 00:01
// to 00:05 of 1 January 2024 (the file's span), its icon and axes switched on.
struct FiveMinutes
{
    // Destroyed last, after the directory with the orbit file. The satellite belongs to the map's
    // project and is not deleted here.
    SurfaceMap map;
    QTemporaryDir dir;
    Satellite* sat = nullptr;

    FiveMinutes()
    {
        QStringList lines;
        for (int minute = 1; minute <= 5; ++minute) {
            // A tenth of a radian per minute: the line of 00:03 is at 0.3 radian, which is about
            // (6687.355, 2068.641, 0).
            const double a = minute * 0.1;
            lines << QStringLiteral("2024-01-01T00:0%1:00 %2 %3 0")
                         .arg(minute)
                         .arg(7000.0 * std::cos(a), 0, 'f', 6)
                         .arg(7000.0 * std::sin(a), 0, 'f', 6);
        }
        sat = map.addSatellite(QStringLiteral("Sat"));
        setFilePosition(sat->getMainComponent(), map.builder.project(), writeOrbit(dir, "orbit.oem", lines), 0);
        map.initAsReference();
        // Both switches stay on for the whole test, so whether the icon and the axes are visible
        // depends on the data alone.
        sat->setSubPointVisible(true);
        sat->setInertialAxesVisible(true);
    }
};

} // namespace

void TestSatellite::unplacedOutsideItsData_data()
{
    QTest::addColumn<QStringList>("times");   // the passes, in order
    QTest::addColumn<QList<bool>>("placed");  // drawn after each
    QTest::addColumn<QList<int>>("warnings"); // the "no orbit data" warnings so far, after each
    // Both ends of the span belong to it: the satellite is still drawn at 00:05:00 and no longer
    // at 00:05:01.
    QTest::newRow("within: the first line, between lines, the last line")
        << QStringList{"2024-01-01T00:01:00", "2024-01-01T00:02:30", "2024-01-01T00:05:00"}
        << QList<bool>{true, true, true} << QList<int>{0, 0, 0};
    QTest::newRow("after the last line, said once however long it lasts")
        << QStringList{"2024-01-01T00:04:00", "2024-01-01T00:05:01", "2024-01-02T00:00:00", "2024-01-02T06:00:00"}
        << QList<bool>{true, false, false, false} << QList<int>{0, 1, 1, 1};
    // The counts are running totals. The start is reported at 00:00:00 and not again at 00:00:30,
    // the end at 00:09:00 and not again at 00:10:00, although the satellite was drawn in between.
    QTest::newRow("before the first line, then within, then after: each end said once")
        << QStringList{"2024-01-01T00:00:00", "2024-01-01T00:03:00", "2024-01-01T00:00:30",
                       "2024-01-01T00:09:00", "2024-01-01T00:03:00", "2024-01-01T00:10:00"}
        << QList<bool>{false, true, false, false, true, false} << QList<int>{1, 1, 1, 2, 2, 2};
}

// Beyond the ends of its position file the data would hold the nearest end's value in the
// inertial frame, where the satellite is not: it has no place there, and is drawn again once
// the time comes back within the file.
void TestSatellite::unplacedOutsideItsData()
{
    QFETCH(QStringList, times);
    QFETCH(QList<bool>, placed);
    QFETCH(QList<int>, warnings);
    FiveMinutes f;
    // Made after the fixture, so that messages from the setup are not in the log. The log keeps
    // adding up from pass to pass, and the counts in the rows do the same.
    MessageLog log;
    for (int i = 0; i < times.size(); ++i) {
        f.map.updater.update(at(qPrintable(times[i])));
        const QString step = times[i];
        QVERIFY2(f.sat->hasPlace() == placed[i], qPrintable(step));
        QVERIFY2(f.sat->getIcon()->isVisible() == placed[i], qPrintable(step));
        QVERIFY2(f.sat->getInertialAxes()->isVisible() == placed[i], qPrintable(step));
        // The switches are the broker's: they stay as set.
        QVERIFY(f.sat->isSubPointVisible() && f.sat->isInertialAxesVisible());
        QStringList said;
        for (const QString& warning : log.warnings())
            if (warning.startsWith(QLatin1String("No orbit data for Earth|Sat at ")))
                said << warning;
        QVERIFY2(said.size() == warnings[i], qPrintable(step + QStringLiteral(": ") + said.join(QLatin1Char('\n'))));
        // The warning names both ends of the file's span, whichever side the time is on.
        if (!placed[i] && said.size() > 0)
            QVERIFY2(
                said.last().endsWith(QLatin1String(
                    "(its position file runs from 2024-01-01T00:01:00.000Z to 2024-01-01T00:05:00.000Z): not drawn.")),
                qPrintable(said.last()));
        if (placed[i])
            QCOMPARE(f.sat->getIcon()->pos(), f.sat->getScenePosition());
    }
    // Nothing else was said: no "no place" warning of the data themselves.
    for (const QString& warning : log.warnings())
        QVERIFY2(!warning.contains(QLatin1String("has no place on the map")), qPrintable(warning));
}

// Past the end of the data the satellite is not drawn, while its track still draws the part of
// its window that has data, and nothing beyond it.
void TestSatellite::trackOutsideItsDataKeepsTheDataPart()
{
    FiveMinutes f;
    Carto::TrackHelper helper(f.sat, f.map.scene.get(), &f.map.updater, f.sat, f.sat->getTrack());
    helper.setVisible(true);
    // At 00:08 the window runs from 23:58 to 00:18. The data cover just 00:01 to 00:05 of it, so
    // the window goes past them on both sides.
    helper.setTrackWindow(MyDuration(10.0, MyDuration::MINUTE), MyDuration(10.0, MyDuration::MINUTE));
    const MyTime first = at("2024-01-01T00:01:00");
    const MyTime last = at("2024-01-01T00:05:00");
    f.map.updater.update(at("2024-01-01T00:08:00"));
    QVERIFY(!f.sat->hasPlace());
    int drawn = 0;
    for (const Carto::Track::Piece& piece : helper.getTrack()->getSampledPieces()) {
        for (const MyTime& instant : piece.instants) {
            // No sampled instant may lie outside the file, not even slightly, but the first and
            // last lines themselves are allowed.
            QVERIFY2(!(instant < first) && !(last < instant), qPrintable(instant.toString()));
            ++drawn;
        }
    }
    // At least two points, the fewest that make a line. Without this check a track with nothing in
    // it would pass the loop above.
    QVERIFY2(drawn >= 2, qPrintable(QString::number(drawn)));
}

void TestSatellite::orbitOfASingleInstant_data()
{
    QTest::addColumn<bool>("usableSpan"); // one instant of usable span in a file of five lines, or a file of one line
    QTest::addColumn<int>("satellites");  // the others go round the circular test orbit
    QTest::newRow("a file of one line") << false << 1;
    QTest::newRow("a usable span of one instant") << true << 1;
    // With this many satellites the updater reads orbit data ahead of the passes, while the first
    // two rows leave it to the satellite's own pass. The results have to be the same.
    QTest::newRow("a file of one line, read ahead") << false << Carto::FramePrefetch::minimumComponents + 44;
    QTest::newRow("a usable span of one instant, read ahead") << true << Carto::FramePrefetch::minimumComponents + 44;
}

// An orbit file whose usable span is a single instant places its satellite at that instant only:
// before and after it the satellite is not drawn and says so, once for each side, whether its
// data are read by its pass or ahead of it.
void TestSatellite::orbitOfASingleInstant()
{
    QFETCH(bool, usableSpan);
    QFETCH(int, satellites);
    SurfaceMap map;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instant.oem"));
    {
        // The enclosing block closes the stream and the file before the path is handed to the
        // satellite. writeOrbit() is not used because it cannot write a usable span that differs
        // from the file's.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        out << "CCSDS_OEM_VERS = 2.0\nCREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = ORBISCAN TESTS\n\n"
               "META_START\nOBJECT_NAME = TEST\nOBJECT_ID = 2024-000A\nCENTER_NAME = EARTH\nREF_FRAME = EME2000\n"
               "TIME_SYSTEM = UTC\n";
        if (usableSpan)
            out << "START_TIME = 2024-01-01T00:28:00\nUSEABLE_START_TIME = 2024-01-01T00:30:00\n"
                   "USEABLE_STOP_TIME = 2024-01-01T00:30:00\nSTOP_TIME = 2024-01-01T00:32:00\n";
        else
            out << "START_TIME = 2024-01-01T00:30:00\nSTOP_TIME = 2024-01-01T00:30:00\n";
        out << "INTERPOLATION = LINEAR\nMETA_STOP\n\n";
        // Five lines from 00:28 to 00:32, or just the one of 00:30. Minute 28 gives (7020, 28, 0),
        // minute 30 gives (7000, 30, 0) and minute 32 gives (6980, 32, 0), so the position tells
        // which line was used.
        for (int minute = usableSpan ? 28 : 30; minute <= (usableSpan ? 32 : 30); ++minute)
            out << QStringLiteral("2024-01-01T00:%1:00 %2 %3 0\n")
                       .arg(minute)
                       .arg(7000 - 10 * (minute - 30))
                       .arg(minute);
    }
    Satellite* sat = map.addSatellite(QStringLiteral("Sat"));
    setFilePosition(sat->getMainComponent(), map.builder.project(), path, 0);
    QList<Satellite*> others;
    // Starts at 1 because the satellite under test is already counted, so the total equals the
    // number in the row.
    for (int i = 1; i < satellites; ++i) {
        others << map.addSatellite(QStringLiteral("Other%1").arg(i));
        OrbitData::setCircularOrbit(others.last()->getMainComponent()->getGeometry(), map.builder.project());
    }
    map.initAsReference();
    sat->setSubPointVisible(true);
    MessageLog log;
    struct Step
    {
        const char* time;
        bool placed;
        int warnings; // said so far
    };
    // One second before and one second after the instant are already outside, and each side adds
    // one warning. The last two steps go outside again, an hour later and then earlier, and must
    // add none.
    for (const Step& step : {Step{"2024-01-01T00:29:59", false, 1}, Step{"2024-01-01T00:30:00", true, 1},
                             Step{"2024-01-01T00:30:01", false, 2}, Step{"2024-01-01T00:30:00", true, 2},
                             Step{"2024-01-01T01:30:00", false, 2}, Step{"2024-01-01T00:10:00", false, 2}}) {
        map.updater.update(at(step.time));
        const QString which = QString::fromLatin1(step.time);
        QVERIFY2(sat->hasPlace() == step.placed, qPrintable(which));
        QVERIFY2(sat->getIcon()->isVisible() == step.placed, qPrintable(which));
        if (step.placed) {
            const auto* translation =
                static_cast<const Geometry::Translation*>(satelliteOf(sat)->getMainComponentFrame()->getTransform());
            // These are the values of the 00:30 line. In the file of five lines, a mixture with a
            // neighbour would shift both x and y.
            QCOMPARE(translation->getOffset(), QVector3D(7000.0f, 30.0f, 0.0f));
            QCOMPARE(sat->getIcon()->pos(), sat->getScenePosition());
        }
        QStringList said;
        for (const QString& warning : log.warnings())
            if (warning.startsWith(QLatin1String("No orbit data for Earth|Sat at ")))
                said << warning;
        QVERIFY2(said.size() == step.warnings, qPrintable(which + QStringLiteral(": ") + said.join(QLatin1Char('\n'))));
        // The missing data of one satellite must not affect the rest. The times of all the steps
        // lie within the two hours that the file of the circular orbit covers.
        for (Satellite* other : others)
            QVERIFY2(other->hasPlace(), qPrintable(which + QStringLiteral(" ") + other->getName()));
    }
    // Counts warnings of any kind, so it also fails on a message that the filter in the loop would
    // have left out.
    QCOMPARE(log.warnings().size(), 2);
    QVERIFY2(
        log.warnings().first().startsWith(QLatin1String("No orbit data for Earth|Sat at 2024-01-01T00:29:59.000Z ")),
        qPrintable(log.warnings().first()));
    QVERIFY2(
        log.warnings().last().startsWith(QLatin1String("No orbit data for Earth|Sat at 2024-01-01T00:30:01.000Z ")),
        qPrintable(log.warnings().last()));
    // Makes sure that the rows with many satellites did use the reading ahead: more than half of
    // the satellites' data must have come that way.
    if (satellites > Carto::FramePrefetch::minimumComponents)
        QVERIFY(map.updater.readAheadCount() > satellites / 2);
}

namespace {

// Satellites C0001, C0002... of the Earth's surface view, each with its orbit file from 00:01 of
// 1 January 2024 to the minute given, a line every \a step minutes (the same file read by each).
struct Constellation
{
    SurfaceMap map;
    QTemporaryDir dir;
    QList<Satellite*> satellites;

    //! \a lastMinutes: the last minute of each satellite's file, in turn; \a scale: of the orbit's radius.
    explicit Constellation(int count, const QVector<int>& lastMinutes = {5}, int step = 1, double scale = 1.0)
    {
        // One file for each different last minute, shared by the satellites that use it. Even ten
        // thousand satellites thus need a single file when they all end together.
        QMap<int, QString> files;
        for (int last : lastMinutes) {
            QStringList lines;
            // Minutes are counted from midnight and may pass into the next day: 1441 becomes day
            // 2, hour 0, minute 1. With a step of 10, the minutes 1, 11, 21 and so on do reach
            // 1441, so the last line is written.
            for (int minute = 1; minute <= last; minute += step)
                lines << QStringLiteral("2024-01-%1T%2:%3:00 %4 %5 0")
                             .arg(1 + minute / 1440, 2, 10, QLatin1Char('0'))
                             .arg(minute / 60 % 24, 2, 10, QLatin1Char('0'))
                             .arg(minute % 60, 2, 10, QLatin1Char('0'))
                             .arg(scale * 7000.0 * std::cos(minute * 0.1), 0, 'g', 12)
                             .arg(scale * 7000.0 * std::sin(minute * 0.1), 0, 'g', 12);
            files[last] = writeOrbit(dir, QStringLiteral("orbit-%1.oem").arg(last), lines);
        }
        for (int i = 0; i < count; ++i) {
            Satellite* sat = map.addSatellite(QStringLiteral("C%1").arg(i + 1, 4, 10, QLatin1Char('0')));
            setFilePosition(sat->getMainComponent(), map.builder.project(),
                            files.value(lastMinutes[i % lastMinutes.size()]), 0);
            satellites << sat;
        }
        map.initAsReference();
        // The scene polishes the new items once its events are handled; unpolished, every item
        // deleted at the end would be looked for among all the others.
        QCoreApplication::processEvents();
    }
};

//! \a line (with %1) for each of C0001 to C<count>, in turn.
QStringList eachOf(const QString& line, int count)
{
    // Fills in the number with four digits, as the constructor of Constellation does for the
    // names, so the lines match the satellites one by one.
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << line.arg(i, 4, 10, QLatin1Char('0'));
    return lines;
}

// The prefix stops before "for", so it catches both the line of a single satellite and the line
// that stands for many.
QStringList noOrbitData(const MessageLog& log)
{
    QStringList said;
    for (const QString& warning : log.warnings())
        if (warning.startsWith(QLatin1String("No orbit data ")))
            said << warning;
    return said;
}

} // namespace

void TestSatellite::constellationPastItsData_data()
{
    QTest::addColumn<int>("satellites");
    QTest::addColumn<QStringList>("past"); // what is said past the files' end
    const QString own =
        QStringLiteral("No orbit data for Earth|C%1 at 2024-01-01T00:06:00.000Z (its position file runs "
                       "from 2024-01-01T00:01:00.000Z to 2024-01-01T00:05:00.000Z): not drawn.");
    // The line for many names the first three satellites and counts the others, so the second
    // number is the total less three: 3 for six satellites and 9997 for ten thousand.
    const QString many = QStringLiteral("No orbit data at 2024-01-01T00:06:00.000Z for %1 satellites (Earth|C0001, "
                                        "Earth|C0002, Earth|C0003 and %2 more; their position files end at "
                                        "2024-01-01T00:05:00.000Z): not drawn.");
    QTest::newRow("one: its own line") << 1 << eachOf(own, 1);
    // Five and six are the two sides of the limit between a line each and one line for all.
    QTest::newRow("five, a handful: a line each") << 5 << eachOf(own, 5);
    QTest::newRow("six: one line") << 6 << QStringList{many.arg(6).arg(3)};
    QTest::newRow("ten thousand: one line") << 10000 << QStringList{many.arg(10000).arg(9997)};
}

// A constellation past the end of its orbit files: a handful of satellites say so each, more say
// it on one line, with their number, the first names and the end their files share; then
// nothing while they stay without data, nor when they come back to it and leave it again.
void TestSatellite::constellationPastItsData()
{
    QFETCH(int, satellites);
    QFETCH(QStringList, past);
    Constellation c(satellites);
    MessageLog log;
    // Within the files' span, so nothing may be said yet. It also gives the satellites a place
    // that they then lose.
    c.map.updater.update(at("2024-01-01T00:04:00"));
    QCOMPARE(noOrbitData(log), QStringList());
    c.map.updater.update(at("2024-01-01T00:06:00"));
    QCOMPARE(noOrbitData(log), past);
    for (Satellite* sat : qAsConst(c.satellites))
        QVERIFY(!sat->hasPlace());
    // Two more times without data, then one back within the files, then one past their end again.
    // None of them may add a line.
    for (const char* time :
         {"2024-01-01T00:06:01", "2024-01-01T02:00:00", "2024-01-01T00:03:00", "2024-01-01T00:07:00"})
        c.map.updater.update(at(time));
    QCOMPARE(noOrbitData(log), past);
    // Before the files' start: the other end, said the same way.
    c.map.updater.update(at("2024-01-01T00:00:30"));
    // Leaves out the lines already checked, so that what remains is about the start of the files.
    const QStringList before = noOrbitData(log).mid(past.size());
    if (satellites <= Carto::PassWarnings::handful) {
        QCOMPARE(before.size(), satellites);
        QVERIFY2(before.last().startsWith(QStringLiteral("No orbit data for Earth|C%1 at 2024-01-01T00:00:30.000Z ")
                                              .arg(satellites, 4, 10, QLatin1Char('0'))),
                 qPrintable(before.last()));
    } else {
        QCOMPARE(before,
                 QStringList{QStringLiteral("No orbit data at 2024-01-01T00:00:30.000Z for %1 satellites "
                                            "(Earth|C0001, Earth|C0002, Earth|C0003 and %2 more; their position "
                                            "files start at 2024-01-01T00:01:00.000Z): not drawn.")
                                 .arg(satellites)
                                 .arg(satellites - 3)});
    }
    // All that was logged is about missing orbit data, so the satellites gave no other warning on
    // the way.
    QCOMPARE(log.warnings().size(), noOrbitData(log).size());
}

// Files that end at different times: the line for many says no common end, and comes again once
// a satellite that had not said it runs out of data too, with all of those now without data.
void TestSatellite::constellationSaidAgainWhenNewOnesRunOut()
{
    // Ten satellites have files to 00:03 and ten to 00:05, in turn. At 00:04 the odd-numbered ones
    // are out of data, which is why the expected names are C0001, C0003 and C0005.
    Constellation c(20, {3, 5});
    MessageLog log;
    c.map.updater.update(at("2024-01-01T00:04:00"));
    QCOMPARE(noOrbitData(log),
             QStringList{QStringLiteral("No orbit data at 2024-01-01T00:04:00.000Z for 10 satellites (Earth|C0001, "
                                        "Earth|C0003, Earth|C0005 and 7 more; their position files end at "
                                        "2024-01-01T00:03:00.000Z): not drawn.")});
    // The same ten satellites are still without data, so the number of lines stays at 1.
    c.map.updater.update(at("2024-01-01T00:04:30"));
    QCOMPARE(noOrbitData(log).size(), 1);
    c.map.updater.update(at("2024-01-01T00:06:00"));
    QCOMPARE(noOrbitData(log).size(), 2);
    // The ten that are new cause the line, but it counts all twenty. Their files end at 00:03 and
    // at 00:05, so no end is given.
    QCOMPARE(noOrbitData(log).last(),
             QStringLiteral("No orbit data at 2024-01-01T00:06:00.000Z for 20 satellites (Earth|C0001, Earth|C0002, "
                            "Earth|C0003 and 17 more): not drawn."));
    // Fewer of them, then all again: nothing new to say.
    c.map.updater.update(at("2024-01-01T00:04:00"));
    c.map.updater.update(at("2024-01-01T00:06:00"));
    QCOMPARE(noOrbitData(log).size(), 2);
}

void TestSatellite::constellationTracksWidenedTogether_data()
{
    QTest::addColumn<int>("satellites");
    QTest::newRow("one track") << 1;
    QTest::newRow("five tracks, a handful") << 5;
    QTest::newRow("six tracks") << 6;
}

// The tracks of a constellation that widen their step in one pass (a long window at a fine
// resolution) say so on a line each while they are a handful, else once for all of them.
void TestSatellite::constellationTracksWidenedTogether()
{
    QFETCH(int, satellites);
    // A line every ten minutes over the day: windows of half a day both sides at one second.
    Constellation c(satellites, {1441}, 10);
    std::vector<std::unique_ptr<Carto::TrackHelper>> tracks;
    for (Satellite* sat : qAsConst(c.satellites)) {
        // The window asks for a whole day at one point a second, more than the 20000 points that a
        // track may have, so each track has to widen its step.
        tracks.push_back(
            std::make_unique<Carto::TrackHelper>(sat, c.map.scene.get(), &c.map.updater, sat, sat->getTrack()));
        tracks.back()->setVisible(true);
        tracks.back()->setTrackWindow(MyDuration(12.0, MyDuration::HOUR), MyDuration(12.0, MyDuration::HOUR));
    }
    // The resolution is shared by all tracks. It is put back to 100 straight after the passes and
    // before the checks, because a failed check leaves the function at once.
    Carto::Track::setSamplingResolution(1);
    MessageLog log;
    c.map.updater.update(at("2024-01-01T12:00:00"));
    // A second pass ten seconds later, while the tracks are still widened. The expected lists have
    // no room for a second warning about it.
    c.map.updater.update(at("2024-01-01T12:00:10"));
    Carto::Track::setSamplingResolution(100);
    const QStringList said = log.warnings();
    // The window covers 86400 s, but the data begin at 00:01, which leaves 86340 s. Shared among
    // 20000 points this gives a step of 4.317 s.
    const QString own = QStringLiteral("Warning: a track stretch of 86340 s at a step of 1 s is sampled every 4.317 s, "
                                       "20000 points at most per track.");
    if (satellites <= Carto::PassWarnings::handful) {
        // The line does not name its track, so for a handful the same text is expected once for
        // each of them.
        QCOMPARE(said, QStringList(QVector<QString>(satellites, own).toList()));
    } else {
        QCOMPARE(said, QStringList{QStringLiteral("Warning: a track stretch of 86340 s at a step of 1 s is sampled "
                                                  "every 4.317 s, 20000 points at most per track (6 tracks: "
                                                  "Earth|C0001, Earth|C0002, Earth|C0003 and 3 more).")});
    }
    tracks.clear();
}

// The warning is about the main component and not the satellite, hence the "|Bus" at the end of
// the names. The time in it is that of the first pass.
void TestSatellite::constellationWithoutPlace_data()
{
    QTest::addColumn<int>("satellites");
    QTest::addColumn<QStringList>("said");
    const QString own =
        QStringLiteral("Warning: Earth|C%1|Bus has no place on the map at 2024-01-01T00:03:00.000Z: its "
                       "position or orientation is not a finite number within range. It is not drawn "
                       "while so.");
    QTest::newRow("one") << 1 << eachOf(own, 1);
    QTest::newRow("five, a handful") << 5 << eachOf(own, 5);
    QTest::newRow("six")
        << 6
        << QStringList{QStringLiteral(
               "Warning: 6 entities have no place on the map at 2024-01-01T00:03:00.000Z (Earth|C0001|Bus, "
               "Earth|C0002|Bus, Earth|C0003|Bus and 3 more): their positions or orientations are not "
               "finite numbers within range. They are not drawn while so.")};
}

// Orbit files of values past single precision: a handful of components say they have no
// place each, more say it on one line; once, however long it lasts.
void TestSatellite::constellationWithoutPlace()
{
    QFETCH(int, satellites);
    QFETCH(QStringList, said);
    // The radius becomes 7e303. That fits in a double, so the file can be read, but it is far
    // beyond the 3.4e38 or so that a float can hold.
    Constellation c(satellites, {5}, 1, 1e300);
    MessageLog log;
    // The time is within the data at all three passes, so missing orbit data are not the cause
    // here. The warning comes with the first pass and is not repeated by the other two.
    for (const char* time : {"2024-01-01T00:03:00", "2024-01-01T00:04:00", "2024-01-01T00:02:00"})
        c.map.updater.update(at(time));
    for (Satellite* sat : qAsConst(c.satellites))
        QVERIFY(!sat->hasPlace());
    // Compares the whole log, so an additional warning of another kind would fail as well.
    QCOMPARE(log.warnings(), said);
}

// Provides main() with the Qt application object that the views and scenes need. The moc file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestSatellite)
#include "tst_Satellite.moc"
