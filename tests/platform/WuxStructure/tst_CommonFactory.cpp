/*
 * Checks that loading a project creates its parts through the CommonFactory it is given, and what
 * the factory's methods return when called directly. RecordingFactory notes the calls and returns
 * derived kinds for some of them; initTestCase() loads the sample project through it once. The
 * next three tests only read the recorded calls and the resulting tree, so they depend on that
 * load. The remaining tests make their own factory and project, which keeps their calls out of the
 * shared record.
 */
#include <CommonAltAzCoordinate.h>
#include <CommonAngle.h>
#include <CommonApplication.h>
#include <CommonAxis.h>
#include <CommonAxisAngle.h>
#include <CommonBody.h>
#include <CommonCluster.h>
#include <CommonComponent.h>
#include <CommonDirection.h>
#include <CommonEclipseCircle.h>
#include <CommonEulerAngle.h>
#include <CommonEvent.h>
#include <CommonEventDecoration.h>
#include <CommonEventManager.h>
#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonFactory.h>
#include <CommonFileCcsds.h>
#include <CommonFrame.h>
#include <CommonGeometry.h>
#include <CommonGlobalEventManager.h>
#include <CommonGroundStation.h>
#include <CommonIcon.h>
#include <CommonLatLongAlt.h>
#include <CommonLineStyle.h>
#include <CommonMaskLine.h>
#include <CommonMaskPoint.h>
#include <CommonMaskSurface.h>
#include <CommonOrientation.h>
#include <CommonPOI.h>
#include <CommonProject.h>
#include <CommonProjectTime.h>
#include <CommonProp2d.h>
#include <CommonQuaternion.h>
#include <CommonROI.h>
#include <CommonSatellite.h>
#include <CommonSensorProp.h>
#include <CommonSensorSatellite.h>
#include <CommonSensorStation.h>
#include <CommonSky.h>
#include <CommonStarCatalog.h>
#include <CommonSymbolFile.h>
#include <CommonVisibilityCircle.h>
#include <CommonXmlReader.h>
#include <CyclicTimedTextureLayer.h>
#include <IconProvider.h>
#include <Link.h>
#include <LocalTileMapLayer.h>
#include <MyDuration.h>
#include <MyTime.h>
#include <ProjectEntityHelper.h>
#include <TextureLayer.h>
#include <Visualizer.h>

#include <QtTest>

#include <memory>

namespace {
// ORBISCAN_TEST_DATA has to be defined by the build as a string literal, because it is joined to
// the path at compile time.
const QString kSample = QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml");

// The program's own kinds, as a program derives them (the library part is not the first base).
struct Tag
{
    // The virtual destructor makes Tag polymorphic, so as first base it takes up room in the
    // object and the library part no longer starts at the object's own address. Code that
    // converted pointers without adjusting them would then fail in these tests.
    virtual ~Tag() = default;
};
// The inherited constructors let RecordingFactory build it with the same argument as the library's
// project.
class MyProject : public Tag, public CommonProject
{
public:
    using CommonProject::CommonProject;
};
class MyBody : public Tag, public CommonBody
{
public:
    using CommonBody::CommonBody;
};
class MySatellite : public Tag, public CommonSatellite
{
public:
    using CommonSatellite::CommonSatellite;
};
class MySensor : public virtual CommonSensor
{
public:
    // This call to CommonSensor takes effect only when MySensor is the complete object; as a base
    // of the two classes below it is skipped.
    explicit MySensor(CommonProject* p)
        : CommonSensor(p)
    {
    }
};
// Mirrors the program's layout: the sensor base is virtual and constructed by the most derived.
class MySensorSatellite : public Tag, public virtual CommonSensor, public CommonSensorSatellite, public MySensor
{
public:
    // The most derived class constructs a virtual base, so the project must be handed to
    // CommonSensor at this level. The value MySensor passes to it is ignored.
    explicit MySensorSatellite(CommonProject* p)
        : CommonSensor(p)
        , CommonSensorSatellite(p)
        , MySensor(p)
    {
    }
};
// Has the same virtual sensor base as MySensorSatellite but no Tag, so the tests cover a layout
// with that extra first base and one without.
class MySensorStation : public virtual CommonSensor, public CommonSensorStation, public MySensor
{
public:
    explicit MySensorStation(CommonProject* p)
        : CommonSensor(p)
        , CommonSensorStation(p)
        , MySensor(p)
    {
    }
};
class MyLink : public Tag, public Structure::Visualizers::Link
{
public:
    using Link::Link;
};

// Records every creation call, and creates the program kinds for some of them.
class RecordingFactory : public CommonFactory
{
public:
    // Names of the operations in the order they were called. callsWhileLoading() counts them, so
    // nothing may call the shared factory between the load and that test.
    QStringList calls;
    // Filled by note() only. newProject(), newEventDecoration() and newEvent() receive no project
    // and add nothing, so an index in this list does not match the same index in calls.
    QList<CommonProject*> projectsPassed;
    // One entry per newEventManager() call, in call order, which lets the test compare it with the
    // satellite list index by index.
    QList<IconProvider*> eventEntities;
    // A null entry is kept as it is: it marks a decoration that belongs to no single satellite.
    QList<const IconProvider*> decorationEntities;

    CommonProject* newProject() override
    {
        calls << "newProject";
        // The project keeps a pointer to this factory, as getFactory() shows, so the factory must
        // outlive it.
        return new MyProject(this);
    }
    CommonBody* newBody(CommonProject* p) override
    {
        note("newBody", p);
        return new MyBody(p);
    }
    CommonSatellite* newSatellite(CommonProject* p) override
    {
        note("newSatellite", p);
        return new MySatellite(p);
    }
    CommonSensorSatellite* newSensorSatellite(CommonProject* p) override
    {
        note("newSensorSatellite", p);
        return new MySensorSatellite(p);
    }
    CommonSensorStation* newSensorStation(CommonProject* p) override
    {
        note("newSensorStation", p);
        return new MySensorStation(p);
    }
    // Replaces links only and leaves other types to the library. Both cases are noted before the
    // choice, so the count covers links and other visualizers together.
    Structure::Visualizers::Visualizer* newVisualizer(const Structure::Visualizers::VisualizerType& type,
                                                      CommonProject* p) override
    {
        note("newVisualizer", p);
        if (type.isLink())
            return new MyLink(p);
        return CommonFactory::newVisualizer(type, p);
    }
    CommonEventManager* newEventManager(CommonProject* p, IconProvider* entity) override
    {
        note("newEventManager", p);
        eventEntities << entity;
        return CommonFactory::newEventManager(p, entity);
    }

// Defines an override that notes the call and returns the library's own object. The recorded name
// is made from the method name itself, so the two cannot drift apart, and override makes the
// compiler reject a name or return type that CommonFactory does not have. It fits only operations
// whose sole argument is the project.
#define RECORD(op, Type)                                                                                               \
    Type* op(CommonProject* p) override                                                                                \
    {                                                                                                                  \
        note(#op, p);                                                                                                  \
        return CommonFactory::op(p);                                                                                   \
    }
    RECORD(newProjectTime, CommonProjectTime)
    RECORD(newSky, CommonSky)
    RECORD(newStarCatalog, CommonStarCatalog)
    RECORD(newApplication, CommonApplication)
    RECORD(newSensorProp, CommonSensorProp)
    RECORD(newCluster, CommonCluster)
    RECORD(newLineStyle, CommonLineStyle)
    RECORD(newVisibilityCircle, CommonVisibilityCircle)
    RECORD(newEclipseCircle, CommonEclipseCircle)
    RECORD(newProp2d, CommonProp2d)
    RECORD(newGroundStation, CommonGroundStation)
    RECORD(newPOI, CommonPOI)
    RECORD(newClosedROI, CommonROI)
    RECORD(newOpenROI, CommonROI)
    RECORD(newMaskPoint, CommonMaskPoint)
    RECORD(newMaskLine, CommonMaskLine)
    RECORD(newMaskSurface, CommonMaskSurface)
    RECORD(newIcon, CommonIcon)
    RECORD(newSymbolFile, CommonSymbolFile)
    RECORD(newComponent, CommonComponent)
    RECORD(newFileCcsds, CommonFileCcsds)
    RECORD(newFrame, CommonFrame)
    RECORD(newGlobalEventManager, CommonGlobalEventManager)
    RECORD(newGeometry, CommonGeometry)
    RECORD(newPosition, CommonPosition)
    RECORD(newLatLongAlt, CommonLatLongAlt)
    RECORD(newOrientation, CommonOrientation)
    RECORD(newQuaternion, CommonQuaternion)
    RECORD(newEulerAngle, CommonEulerAngle)
    RECORD(newAxisAngle, CommonAxisAngle)
    RECORD(newAxis, CommonAxis)
    RECORD(newAngle, CommonAngle)
    RECORD(newDirection, CommonDirection)
    RECORD(newAltAzCoordinate, CommonAltAzCoordinate)
#undef RECORD
    CommonEventType* newEventType(const QString& name, CommonEventType* parent, CommonProject* p) override
    {
        note("newEventType", p);
        return CommonFactory::newEventType(name, parent, p);
    }
    // Takes no project, so it writes to calls directly instead of going through note().
    CommonEventDecoration* newEventDecoration(const IconProvider* entity, CommonEventType* type) override
    {
        calls << QStringLiteral("newEventDecoration");
        decorationEntities << entity;
        return CommonFactory::newEventDecoration(entity, type);
    }
    // Recorded so that the test can show that loading the project makes no event: the expected
    // count is zero.
    CommonEvent* newEvent(const MyTime& date, const QString& name, CommonEventType* type, CommonFileCcsds* file,
                          const IconProvider* entity) override
    {
        calls << QStringLiteral("newEvent");
        return CommonFactory::newEvent(date, name, type, file, entity);
    }
    CommonEventTypeManager* newEventTypeManager(CommonProject* p, CommonGlobalEventManager* g) override
    {
        note("newEventTypeManager", p);
        return CommonFactory::newEventTypeManager(p, g);
    }

private:
    // Adds one entry to both lists. The project is stored unchecked, so a wrong or null one shows
    // up later in everyCallGetsTheNewProject().
    void note(const char* op, CommonProject* p)
    {
        calls << QString::fromLatin1(op);
        projectsPassed << p;
    }
};
// Turns an operation name from the test data into the call and returns the result as the common
// base, owned by the caller. An unknown name gives null, which the test reports as a failure, so a
// new row needs a branch in this function too.
CommonProjectPart* create(CommonFactory& f, const QString& op, CommonProject* p)
{
    if (op == "newBody")
        return f.newBody(p);
    if (op == "newSatellite")
        return f.newSatellite(p);
    if (op == "newSensorSatellite")
        return f.newSensorSatellite(p);
    if (op == "newSensorStation")
        return f.newSensorStation(p);
    if (op == "newGroundStation")
        return f.newGroundStation(p);
    if (op == "newPOI")
        return f.newPOI(p);
    if (op == "newClosedROI")
        return f.newClosedROI(p);
    if (op == "newCluster")
        return f.newCluster(p);
    if (op == "newComponent")
        return f.newComponent(p);
    if (op == "newFrame")
        return f.newFrame(p);
    if (op == "newLineStyle")
        return f.newLineStyle(p);
    if (op == "newEclipseCircle")
        return f.newEclipseCircle(p);
    // "newLink" is a name used by this test alone: links come from newVisualizer() with type code
    // 0.
    if (op == "newLink")
        return f.newVisualizer(0, p);
    return nullptr;
}
} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() first and
// cleanupTestCase() last. If the load fails in initTestCase(), the other tests are not run.
class TestCommonFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void callsWhileLoading_data();
    void callsWhileLoading();
    void programKindsInTheTree();
    void everyCallGetsTheNewProject();
    void creationOnlyConstructs_data();
    void creationOnlyConstructs();
    void visualizerTypes();
    void regionsDifferOnlyInTheClosedFlag();
    void layerArguments();

private:
    // Declared before project_ on purpose: members are destroyed in reverse order, so the project
    // goes first while the factory it points to still exists.
    RecordingFactory factory_;
    std::unique_ptr<CommonProject> project_;
};

void TestCommonFactory::initTestCase()
{
    CommonXmlReader reader;
    // The caller owns the loaded project, and project_ takes it over. The reader is local, so the
    // project must remain usable once the reader is gone.
    project_.reset(reader.loadProject(kSample, &factory_));
    QVERIFY(project_);
}

void TestCommonFactory::cleanupTestCase()
{
    project_.reset();
}

void TestCommonFactory::callsWhileLoading_data()
{
    // The name has to equal the recorded string exactly, since calls are counted by whole-string
    // comparison.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("count");

    // Counted by hand from the sample file; parts it leaves out are created too.
    QTest::newRow("one project") << "newProject" << 1;
    QTest::newRow("one time span") << "newProjectTime" << 1;
    QTest::newRow("one sky") << "newSky" << 1;
    QTest::newRow("star catalogue") << "newStarCatalog" << 1;
    QTest::newRow("applications") << "newApplication" << 2;
    QTest::newRow("sun, Earth, Moon, Mars") << "newBody" << 4;
    QTest::newRow("Probe, Explorer, Relay, Geo, Streamer") << "newSatellite" << 5;
    QTest::newRow("Bus, Arm and the buses of Geo and Streamer") << "newComponent" << 4;
    QTest::newRow("Camera and Spectrometer") << "newSensorSatellite" << 2;
    QTest::newRow("Antenna and Radar") << "newSensorStation" << 2;
    // Two satellite sensors and two station sensors make four property sets.
    QTest::newRow("one property set per sensor") << "newSensorProp" << 4;
    QTest::newRow("Kourou and Svalbard") << "newGroundStation" << 2;
    QTest::newRow("Cities and Landing sites") << "newPOI" << 2;
    QTest::newRow("Amazon is closed") << "newClosedROI" << 1;
    QTest::newRow("Route is open") << "newOpenROI" << 1;
    QTest::newRow("mask point") << "newMaskPoint" << 1;
    QTest::newRow("mask line") << "newMaskLine" << 1;
    QTest::newRow("mask surface") << "newMaskSurface" << 1;
    QTest::newRow("cluster") << "newCluster" << 1;
    QTest::newRow("frames") << "newFrame" << 2;
    QTest::newRow("link and one other visualizer") << "newVisualizer" << 2;
    QTest::newRow("one eclipse circle read, four completed") << "newEclipseCircle" << 5;
    QTest::newRow("visibility circles: 3 read, 6 completed") << "newVisibilityCircle" << 9;
    QTest::newRow("an event manager for every satellite") << "newEventManager" << 5;
    QTest::newRow("global event manager") << "newGlobalEventManager" << 1;
    QTest::newRow("event type manager") << "newEventTypeManager" << 1;
    // Where a row says "completed", the count is the sum of the parts read from the file and those
    // created because the file leaves them out: 9 + 8 = 17 icons.
    QTest::newRow("icons: 9 read, 8 completed") << "newIcon" << 17;
    QTest::newRow("2-D properties: 5 read, 7 completed") << "newProp2d" << 12;
    QTest::newRow("symbol files of the Earth icon and a decoration") << "newSymbolFile" << 2;
    QTest::newRow("data files (event files are read later)") << "newFileCcsds" << 13;
    QTest::newRow("geometries: 8 read, 4 completed") << "newGeometry" << 12;
    QTest::newRow("cartesian positions: 5 read, 6 completed") << "newPosition" << 11;
    // With the 11 cartesian positions this makes 12, the number of geometries above.
    QTest::newRow("geographic position of Geo") << "newLatLongAlt" << 1;
    QTest::newRow("orientations: 8 read, 4 completed") << "newOrientation" << 12;
    QTest::newRow("quaternions: 3 read, 4 identities completed") << "newQuaternion" << 7;
    QTest::newRow("Euler angles") << "newEulerAngle" << 1;
    QTest::newRow("axis of the arm") << "newAxis" << 1;
    QTest::newRow("angle of the arm") << "newAngle" << 1;
    QTest::newRow("axis and angle in one value") << "newAxisAngle" << 1;
    QTest::newRow("direction of the camera") << "newDirection" << 1;
    QTest::newRow("altitude-azimuth of the radar") << "newAltAzCoordinate" << 1;
    QTest::newRow("event types (the root is the manager's)") << "newEventType" << 4;
    QTest::newRow("decorations") << "newEventDecoration" << 2;
    QTest::newRow("no event while reading") << "newEvent" << 0;
}

void TestCommonFactory::callsWhileLoading()
{
    QFETCH(QString, operation);
    QFETCH(int, count);
    QCOMPARE(factory_.calls.count(operation), count);
}

void TestCommonFactory::programKindsInTheTree()
{
    QVERIFY(dynamic_cast<MyProject*>(project_.get()));
    // The project has to be the first object made, because the parts are created with it as their
    // argument.
    QCOMPARE(factory_.calls.first(), QStringLiteral("newProject"));
    QCOMPARE(project_->getFactory(), &factory_);

    const ProjectEntityHelper helper(project_.get());
    // dynamic_cast succeeds only if the object in the tree is the very one the factory made, not a
    // library object built without asking it.
    for (CommonBody* body : project_->getBodyListSunFirst())
        QVERIFY2(dynamic_cast<MyBody*>(body), qPrintable(body->getFullName()));
    for (CommonSatellite* satellite : project_->getSatelliteList())
        QVERIFY(dynamic_cast<MySatellite*>(satellite));
    // A full name lists the names from the body downwards, joined by a bar: body, satellite,
    // component, sensor.
    QVERIFY(dynamic_cast<MySensorSatellite*>(helper.getAnySensorByFullName("Earth|Explorer|Bus|Camera")));
    CommonSensor* antenna = helper.getAnySensorByFullName("Earth|Kourou|Antenna");
    QVERIFY(dynamic_cast<MySensorStation*>(antenna));
    QCOMPARE(int(antenna->getType()), 64);
    QCOMPARE(int(helper.getAnySensorByFullName("Earth|Explorer|Bus|Camera")->getType()), 16);
    // The sample holds two visualizers, the link first. The second has another type, so
    // newVisualizer() left it to the library and it must not be a MyLink.
    QVERIFY(dynamic_cast<MyLink*>(project_->getVisualizerList().first()));
    QVERIFY(!dynamic_cast<MyLink*>(project_->getVisualizerList().last()));

    // The event managers were made for the satellites, in the tree's order.
    QCOMPARE(factory_.eventEntities.size(), 5);
    // The cast moves the satellite pointer to its IconProvider part, so both sides compare the
    // same base address. The size check above has to come first, as at() needs a valid index.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(factory_.eventEntities.at(i), static_cast<IconProvider*>(project_->getSatelliteList().at(i)));
}

void TestCommonFactory::everyCallGetsTheNewProject()
{
    // Without this check an empty list would let the loop below pass without comparing anything.
    QVERIFY(!factory_.projectsPassed.isEmpty());
    for (CommonProject* passed : factory_.projectsPassed)
        QCOMPARE(passed, project_.get());
    // The decorations: one for every satellite, one for Explorer.
    QCOMPARE(factory_.decorationEntities.size(), 2);
    // The decoration for every satellite is created first and with a null entity. The cast gives
    // both sides of QCOMPARE the same type.
    QCOMPARE(factory_.decorationEntities.at(0), static_cast<const IconProvider*>(nullptr));
    QCOMPARE(
        factory_.decorationEntities.at(1),
        static_cast<const IconProvider*>(ProjectEntityHelper(project_.get()).getSatelliteByFullName("Earth|Explorer")));
}

void TestCommonFactory::creationOnlyConstructs_data()
{
    QTest::addColumn<QString>("operation");
    // These names are looked up by create(), which has one branch for each of them.
    const QStringList ops{"newBody",          "newSatellite", "newSensorSatellite", "newSensorStation",
                          "newGroundStation", "newPOI",       "newClosedROI",       "newCluster",
                          "newComponent",     "newFrame",     "newLineStyle",       "newEclipseCircle",
                          "newLink"};
    for (const QString& op : ops)
        QTest::newRow(qPrintable(op)) << op;
}

// A created part knows its project but is not yet in the tree: it has no parent, and the project's
// children and its visualizer and body lists stay as they were. Attaching it is left to whoever
// asked for it.
void TestCommonFactory::creationOnlyConstructs()
{
    QFETCH(QString, operation);
    CommonFactory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    // Compared with the count before the call rather than with zero, so the test makes no
    // assumption about the parts a new project already has.
    const int childrenBefore = project->getChildParts().size();
    // The part has no parent to delete it, so the test owns it. Declared after project, it is
    // destroyed while the project still exists.
    std::unique_ptr<CommonProjectPart> part(create(factory, operation, project.get()));
    QVERIFY(part);
    QCOMPARE(part->project(), project.get());
    QVERIFY(!part->getParentPart());
    QCOMPARE(project->getChildParts().size(), childrenBefore);
    QVERIFY(project->getVisualizerList().isEmpty());
    QVERIFY(project->getBodyList().isEmpty());
}

// The plain integers convert to VisualizerType. Code 0 gives a link and code 1 another kind, which
// must keep its code; a derived factory may replace the first and pass the second on.
void TestCommonFactory::visualizerTypes()
{
    CommonFactory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    std::unique_ptr<Structure::Visualizers::Visualizer> link(factory.newVisualizer(0, project.get()));
    auto* asLink = dynamic_cast<Structure::Visualizers::Link*>(link.get());
    QVERIFY(asLink);
    QVERIFY(asLink->getLineStyle()); // a run-time link can be styled at once
    // Both ends stay empty until someone sets them, so code that gets a new link must be ready for
    // null entities.
    QVERIFY(!asLink->getFirstEntity() && !asLink->getSecondEntity());

    std::unique_ptr<Structure::Visualizers::Visualizer> other(factory.newVisualizer(1, project.get()));
    QVERIFY(other);
    QVERIFY(!dynamic_cast<Structure::Visualizers::Link*>(other.get()));
    QCOMPARE(other->getVisualizerType().getCode(), 1);

    // A derived factory that leaves other types to the library gets the library's answer.
    RecordingFactory recording;
    std::unique_ptr<Structure::Visualizers::Visualizer> viaDerived(recording.newVisualizer(1, project.get()));
    // typeid on a dereferenced polymorphic pointer gives the type of the actual object, so this
    // compares the classes behind the two Visualizer pointers.
    QCOMPARE(typeid(*viaDerived), typeid(*other));
    std::unique_ptr<Structure::Visualizers::Visualizer> derivedLink(recording.newVisualizer(0, project.get()));
    QVERIFY(dynamic_cast<MyLink*>(derivedLink.get()));
}

// Closed and open regions share one class and one type code, so getIsClosed() is what tells them
// apart.
void TestCommonFactory::regionsDifferOnlyInTheClosedFlag()
{
    CommonFactory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    std::unique_ptr<CommonROI> closed(factory.newClosedROI(project.get()));
    std::unique_ptr<CommonROI> open(factory.newOpenROI(project.get()));
    QVERIFY(closed->getIsClosed());
    QVERIFY(!open->getIsClosed());
    QCOMPARE(typeid(*closed), typeid(*open));
    QCOMPARE(int(closed->getType()), 128);
    QCOMPARE(int(open->getType()), 128);
}

// Passes a different value for each argument and reads it back through its getter, which would
// reveal swapped or dropped arguments. The one-day period comes back as 86400 seconds.
void TestCommonFactory::layerArguments()
{
    CommonFactory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    const MyTime start = MyTime::fromCcsdsString("2026-01-01T00:00:00");
    std::unique_ptr<Structure::Layers::CyclicTimedTextureLayer> cyclic(
        factory.newCyclicTimedTextureLayer(project.get(), "Daily", start, MyDuration(1.0, MyDuration::DAY)));
    QCOMPARE(cyclic->getShortName(), QStringLiteral("Daily"));
    QCOMPARE(cyclic->getCycleStart(), start);
    QCOMPARE(cyclic->getCyclePeriod().toSeconds(), 86400.0);
    QCOMPARE(cyclic->getLayerType(), 3);
    std::unique_ptr<Structure::Layers::TextureLayer> texture(
        factory.newTextureLayer(project.get(), "Clouds", "clouds.png"));
    // Only the stored path is compared; the test puts no such image in place.
    QCOMPARE(texture->getTexturePath(), QStringLiteral("clouds.png"));
    std::unique_ptr<Structure::Layers::LocalTileMapLayer> tiles(
        factory.newLocalTileMapLayer(project.get(), "Tiles", "tiles/x"));
    QCOMPARE(tiles->getTileMapPath(), QStringLiteral("tiles/x"));
    // The projection is not among the arguments of the call, so its name stays empty.
    QVERIFY(tiles->getProjectionName().isEmpty());
}

// Runs with a QCoreApplication only, so loading the sample and creating these parts must work
// without a GUI application.
QTEST_GUILESS_MAIN(TestCommonFactory)
#include "tst_CommonFactory.moc"
