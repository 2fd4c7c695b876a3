/*
 * Sends display commands to a project read from the sample file and checks what the sensors,
 * traces, event icons and cluster icons show afterwards. SampleScene builds the whole chain from
 * file to drawn map, and its lookups by full name give the tests the objects to inspect. The test
 * functions call a project slot, compare the state it leaves, and in several cases run the updater
 * further to see that the state holds while drawing goes on. Test runs have a SampleScene of their
 * own, so they share nothing through the project. The sensor section count is global, and
 * SectionCountGuard resets and restores it around the tests that change it.
 */
#include "Carto/Entities/Cluster.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Events/Event.h"
#include "Carto/Events/EventManager.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"
#include "Carto/Sensors/Sensor.h"
#include "Carto/Sensors/SensorContour3D.h"
#include "Carto/Sensors/SensorSatellite.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/IconItem.h"
#include "Graphics/SensorTrace/SensorTrace.h"
#include "Graphics/WorldScene.h"

#include "MessageLog.h"
#include "ProjectSceneEnd.h"

#include <ChoiceHandler_t.h>
#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonNamedObject.h>
#include <CommonSensorProp.h>
#include <CommonXmlReader.h>
#include <MyException.h>
#include <ProjectEntityHelper.h>
#include <State.h>
#include <StateInstant.h>
#include <StateProp.h>

#include <QGraphicsItemGroup>
#include <QGraphicsView>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using Carto::Project;

namespace {

// The macro must expand to a string literal, as it is joined to the path at compile time.
const QString samplePath = QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml");
const int sampleApplication = 7;
const QString explorer = QStringLiteral("Earth|Explorer");

/*
 * The sample project (every kind of entity, its sensors, cluster and events) read through the
 * program's factory and built into a scene as the controller does it: the projection, the world
 * scene in a view, init, the projection-change refresh and one update at the start time. The
 * reference is the state's, or the one given; the project goes before the updater and the scene.
 */
struct SampleScene
{
    // Declared first and so destroyed last: the reader gets a pointer to it, and the project built
    // through it is gone by then.
    Carto::Factory factory;
    std::unique_ptr<Project> project;
    std::unique_ptr<Carto::Updater> updater;
    std::unique_ptr<Graphics::WorldScene> scene;
    QGraphicsView view;

    // The mode goes to the updater, the projection and init alike, so the three agree on the view
    // being built.
    explicit SampleScene(Carto::UpdatableMode mode = Carto::SurfaceMode, int referenceKind = 2,
                         const QString& reference = QStringLiteral("Earth"))
    {
        CommonXmlReader reader;
        project.reset(dynamic_cast<Project*>(reader.loadProject(samplePath, &factory)));
        // Without a project the constructor stops here and leaves the updater and the scene null.
        // initTestCase checks for this.
        if (!project)
            return;
        project->setApplicationId(sampleApplication);
        // The reference is written into the state of the application set just above, before the
        // projection is created and init runs, so that both work from the reference the test asked
        // for.
        State* state = project->getInitStateInstant()->findState(sampleApplication);
        state->findProp(QStringLiteral("SceneReference"))
            ->setValue(QVariant::fromValue(ChoiceHandler_t(referenceKind, reference)));
        updater.reset(new Carto::Updater(mode));
        scene.reset(new Graphics::WorldScene(project->createProjection(mode)));
        view.setScene(scene.get());
        view.setFixedSize(400, 200);
        project->init(scene.get(), mode, updater.get());
        // Both calls use the start time. The tests then move forward from it, by offsets such as
        // 60 or 120 seconds.
        updater->updateOnProjectionChanged(project->getStartTime());
        updater->update(project->getStartTime());
    }
    // Left to the members' own destruction, in reverse order of declaration, the scene would go
    // first and the project last. The body runs before that, while the three pointers are still
    // held, to end them in the order given above.
    ~SampleScene() { endProjectScene(project, updater, scene); }

    // The cast gives null for an object that is not a T, so callers check the pointer before they
    // use it.
    template <typename T>
    T* named(const QString& fullName, int mask) const
    {
        const ProjectEntityHelper helper(project.get());
        return dynamic_cast<T*>(helper.getNamedObjectByFullName(fullName, mask));
    }
    // Satellite and station sensors in one list, in the helper's order. sectionCount relies on
    // that order staying put, as it pairs this list with another by index.
    QList<Carto::Sensor*> sensors() const
    {
        const ProjectEntityHelper helper(project.get());
        QList<Carto::Sensor*> found;
        for (CommonNamedObject* object :
             helper.getProjectNamedObjectsList(CommonNamedObject::eSensorSatellite | CommonNamedObject::eSensorStation))
            if (auto* sensor = dynamic_cast<Carto::Sensor*>(object))
                found.append(sensor);
        return found;
    }
};

// The section count is one value for the whole program: each test starts from the default.
struct SectionCountGuard
{
    // Read before the constructor's body runs, so it holds the value from before the 128 is set.
    unsigned before = Carto::sensorSectionCount;
    // Declare the guard before the SampleScene: the sensors are then built with 128, and the old
    // value returns after the scene has gone.
    SectionCountGuard() { Carto::sensorSectionCount = 128; }
    ~SectionCountGuard() { Carto::sensorSectionCount = before; }
};

// Keeps order and repeats, so a warning given twice is found twice. The prefix leaves out
// unrelated messages.
QStringList warningsStartingWith(const MessageLog& log, const QString& prefix)
{
    QStringList found;
    for (const QString& text : log.warnings())
        if (text.startsWith(prefix))
            found.append(text);
    return found;
}

// The names of the types whose events are on the map, among the satellite's events.
QStringList shownEventTypes(Carto::Satellite* satellite)
{
    QStringList shown;
    auto* manager = dynamic_cast<Carto::EventManager*>(satellite->getEventManager());
    for (CommonEvent* event : manager->getAllEvents(0)) {
        auto* icon = dynamic_cast<Carto::Event*>(event);
        // Hidden events and those without a type are passed over. The list has one entry per shown
        // event, so two shown events of one type would give its name twice, and the comparisons
        // would fail.
        if (icon && icon->isVisible() && event->getType())
            shown.append(event->getType()->getTypeName());
    }
    return shown;
}

} // namespace

// Qt Test finds the private slots by name: a function ending in _data supplies the rows, and the
// function of the same name without that ending runs once for each row.
class TestProjectSensorSlots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sectionCount_data();
    void sectionCount();
    void sectionCountKeepsGoingPastABrokenSensor();
    void nadirOptimisation_data();
    void nadirOptimisation();
    void eventsVisible_data();
    void eventsVisible();
    void eventsOfASatelliteWithoutTrack();
    void clusterVisibility_data();
    void clusterVisibility();
};

// When this function fails, Qt Test does not run the test functions, so they can use the sample
// project without checking it again.
void TestProjectSensorSlots::initTestCase()
{
    SampleScene sample;
    QVERIFY(sample.project);
    // A known number of sensors also keeps the loops over them in sectionCount from passing on an
    // empty list.
    QCOMPARE(sample.sensors().size(), 4);
}

void TestProjectSensorSlots::sectionCount_data()
{
    QTest::addColumn<QList<uint>>("counts");
    // The count in force after the last call, once brought within 16 to 4096.
    QTest::addColumn<uint>("stored");
    QTest::addColumn<QStringList>("warnings");
    // Concerns the last count in the row, not the earlier ones.
    QTest::addColumn<bool>("lastRebuilds");
    const QString minimum = QStringLiteral("Geometry section count set to minimum 16");
    const QString maximum = QStringLiteral("Geometry section count set to maximum 4096");
    QTest::newRow("8 raised to the minimum") << QList<uint>{8} << 16u << QStringList{minimum} << true;
    // The first 8 becomes 16 and replaces 128. The second becomes 16 too, which equals the stored
    // count, so the warning comes again but the sections stay.
    QTest::newRow("8 twice: warned again, nothing rebuilt")
        << QList<uint>{8, 8} << 16u << QStringList{minimum, minimum} << false;
    QTest::newRow("0 raised to the minimum") << QList<uint>{0} << 16u << QStringList{minimum} << true;
    QTest::newRow("200 rebuilds every sensor") << QList<uint>{200} << 200u << QStringList() << true;
    // 128 is the count the guard sets before the scene is built.
    QTest::newRow("the current count changes nothing") << QList<uint>{128} << 128u << QStringList() << false;
    // Both ends of the range are accepted as they are, hence no warning.
    QTest::newRow("the bounds themselves") << QList<uint>{16, 4096} << 4096u << QStringList() << true;
    QTest::newRow("5000 capped at the maximum") << QList<uint>{5000} << 4096u << QStringList{maximum} << true;
    // The largest 32-bit unsigned value. Read as a signed number it would be -1 and end at the
    // minimum instead of the maximum.
    QTest::newRow("the largest value a line can carry")
        << QList<uint>{4294967295u} << 4096u << QStringList{maximum} << true;
    // The count goes from 128 to 16, stays at 16, then goes to 200 and to 4096. Three of the four
    // calls warn, and the last one changes the count, so it rebuilds.
    QTest::newRow("8, 8, 200, 5000") << QList<uint>{8, 8, 200, 5000} << 4096u << QStringList{minimum, minimum, maximum}
                                     << true;
}

void TestProjectSensorSlots::sectionCount()
{
    QFETCH(QList<uint>, counts);
    QFETCH(uint, stored);
    QFETCH(QStringList, warnings);
    QFETCH(bool, lastRebuilds);
    SectionCountGuard guard;
    SampleScene sample;
    const QList<Carto::Sensor*> sensors = sample.sensors();
    auto* camera = sample.named<Carto::SensorSatellite>(QStringLiteral("Earth|Explorer|Bus|Camera"),
                                                        CommonNamedObject::eSensorSatellite);
    QVERIFY(camera && camera->getTrace());
    // A trace being drawn, in both painters, across the change.
    camera->setContourVisible(true);
    camera->setSurfaceVisible(true);
    const MyTime start = sample.project->getStartTime();
    // One update before the optimisation is switched on and one after it, so the trace has drawn
    // in both ways when the count changes.
    sample.updater->update(start + MyDuration(0, 60.0));
    sample.project->slotSetSensorCoverageNadirOptimization(true);
    sample.updater->update(start + MyDuration(0, 120.0));
    MessageLog log;
    QList<Carto::ComputeSection*> computers;
    for (uint count : counts) {
        // Taken afresh before each count, so the comparison below covers the last call alone.
        // Taken once before the loop, the row with 8 twice would look rebuilt because of its first
        // call.
        computers.clear();
        for (Carto::Sensor* sensor : sensors)
            computers.append(sensor->getSectionComputer());
        sample.project->slotSetSensorGeometrySectionCount(count);
    }
    QCOMPARE(Carto::sensorSectionCount, stored);
    QCOMPARE(warningsStartingWith(log, QStringLiteral("Geometry section count")), warnings);
    // Every sensor, of a satellite or of a station, drawn or not, has new sections or keeps its own.
    for (int i = 0; i < sensors.size(); ++i) {
        Carto::Sensor* sensor = sensors.at(i);
        QVERIFY2(sensor->getSectionComputer(), qPrintable(sensor->getFullName()));
        // A rebuild shows as a different computer object, and an unchanged count must leave the
        // same object in place.
        QCOMPARE(sensor->getSectionComputer() != computers.at(i), lastRebuilds);
        QVERIFY(!sensor->getSectionDirections().isEmpty());
    }
    // A lower bound: a sensor may give more directions than the section count.
    if (lastRebuilds)
        QVERIFY(camera->getSectionDirections().size() >= int(stored));
    // The contour follows at the next update; the trace goes on with footprints of the new count.
    const int computations = camera->getContourComputationCount();
    // The counter was read after the slot calls, so just these two updates add to it, one
    // computation each.
    sample.updater->update(start + MyDuration(0, 180.0));
    sample.updater->update(start + MyDuration(0, 240.0));
    QCOMPARE(camera->getContourComputationCount(), computations + 2);
    QVERIFY(camera->getTrace()->isVisible());
}

void TestProjectSensorSlots::sectionCountKeepsGoingPastABrokenSensor()
{
    SectionCountGuard guard;
    SampleScene sample;
    const QString broken = QStringLiteral("Earth|Explorer|Bus|Arm|Spectrometer");
    auto* spectrometer = sample.named<Carto::Sensor>(broken, CommonNamedObject::eSensorSatellite);
    QVERIFY(spectrometer);
    // An aperture type for which building the sections fails, with the message expected below.
    spectrometer->getSensorProp()->setApertureType(7);
    // A copy of the directions from before the call, to show that the failed rebuild left them
    // alone.
    const QVector<QVector3D> kept = spectrometer->getSectionDirections();
    MessageLog log;
    sample.project->slotSetSensorGeometrySectionCount(200);
    QCOMPARE(warningsStartingWith(log, broken), QStringList{broken + QStringLiteral(": Not implemented !")});
    // The new count is stored although one sensor could not follow it.
    QCOMPARE(Carto::sensorSectionCount, 200u);
    QCOMPARE(spectrometer->getSectionDirections(), kept);
    // The sensors after it in the project's order have their new sections all the same.
    auto* radar = sample.named<Carto::Sensor>(QStringLiteral("Earth|Kourou|Radar"), CommonNamedObject::eSensorStation);
    QVERIFY(radar);
    QVERIFY(radar->getSectionDirections().size() >= 200);
}

void TestProjectSensorSlots::nadirOptimisation_data()
{
    // The calls to send, in order. An empty list checks the mode a trace starts with.
    QTest::addColumn<QList<bool>>("switches");
    QTest::addColumn<int>("mode");
    QTest::newRow("never sent") << QList<bool>() << 0;
    QTest::newRow("true: the section painter with cuts") << QList<bool>{true} << 1;
    // A later false does not bring mode 0 back: once switched on, the mode stays for the life of
    // the trace in this test.
    QTest::newRow("true then false: stays on") << QList<bool>{true, false} << 1;
    QTest::newRow("false alone: nothing") << QList<bool>{false} << 0;
    QTest::newRow("true twice") << QList<bool>{true, true} << 1;
}

void TestProjectSensorSlots::nadirOptimisation()
{
    QFETCH(QList<bool>, switches);
    QFETCH(int, mode);
    SampleScene sample;
    auto* camera = sample.named<Carto::SensorSatellite>(QStringLiteral("Earth|Explorer|Bus|Camera"),
                                                        CommonNamedObject::eSensorSatellite);
    auto* spectrometer = sample.named<Carto::SensorSatellite>(QStringLiteral("Earth|Explorer|Bus|Arm|Spectrometer"),
                                                              CommonNamedObject::eSensorSatellite);
    QVERIFY(camera && camera->getTrace());
    // A sensor without a trace is passed over.
    QVERIFY(spectrometer && !spectrometer->getTrace());
    for (bool enabled : switches)
        sample.project->slotSetSensorCoverageNadirOptimization(enabled);
    QCOMPARE(camera->getTrace()->getMode(), mode);
    // The trace goes on drawing in its mode.
    camera->setSurfaceVisible(true);
    // Two updates at different times make the trace draw, after which the mode must still be the
    // same.
    sample.updater->update(sample.project->getStartTime() + MyDuration(0, 60.0));
    sample.updater->update(sample.project->getStartTime() + MyDuration(0, 120.0));
    QCOMPARE(camera->getTrace()->getMode(), mode);
}

void TestProjectSensorSlots::eventsVisible_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("shown");
    // The project file shows AOS and eclipse entries for the satellite.
    const QStringList fromFile{QStringLiteral("AOS"), QStringLiteral("Eclipse entry")};
    // The list replaces the file's choice and does not add to it: AOS and Eclipse entry go, LOS
    // appears.
    QTest::newRow("LOS only") << explorer << QStringList{"LOS"} << QStringList{"LOS"};
    QTest::newRow("two types") << explorer << QStringList{"LOS", "Eclipse entry"}
                               << QStringList{"LOS", "Eclipse entry"};
    QTest::newRow("an empty list hides all") << explorer << QStringList() << QStringList();
    // Type names are matched one by one, so naming the parent leaves nothing shown.
    QTest::newRow("a parent type does not show its sub-types")
        << explorer << QStringList{"Visibility"} << QStringList();
    QTest::newRow("an unknown type") << explorer << QStringList{"Sunrise"} << QStringList();
    // In this row and the next two the name is not a satellite's, and the file's choice must
    // remain.
    QTest::newRow("an unknown name") << "Earth|Nobody" << QStringList{"LOS"} << fromFile;
    QTest::newRow("a body's name") << "Earth" << QStringList{"LOS"} << fromFile;
    QTest::newRow("a station's name") << "Earth|Kourou" << QStringList{"LOS"} << fromFile;
}

void TestProjectSensorSlots::eventsVisible()
{
    QFETCH(QString, name);
    QFETCH(QStringList, types);
    QFETCH(QStringList, shown);
    SampleScene sample;
    auto* satellite = sample.named<Carto::Satellite>(explorer, CommonNamedObject::eSatellite);
    QVERIFY(satellite && satellite->isTrackable());
    // The starting point, without which the rows expecting the file's choice would prove nothing.
    QCOMPARE(shownEventTypes(satellite), (QStringList{"AOS", "Eclipse entry"}));
    sample.project->slotSetEventsVisible(name, types);
    // Checked before any further update: the slot itself must change the icons.
    QCOMPARE(shownEventTypes(satellite), shown);
    // Later windows read the same choice.
    sample.updater->update(sample.project->getStartTime() + MyDuration(0, 600.0));
    QCOMPARE(shownEventTypes(satellite), shown);
}

void TestProjectSensorSlots::eventsOfASatelliteWithoutTrack()
{
    // Seen from the satellite, it has no track: its choice of events stays as the file has it.
    SampleScene sample(Carto::SkyMode, 3, explorer);
    auto* satellite = sample.named<Carto::Satellite>(explorer, CommonNamedObject::eSatellite);
    QVERIFY(satellite && !satellite->isTrackable());
    // The types keep their visibility by the satellite's place in this list. indexOf gives -1 for
    // an absent satellite, which the next check stops.
    const int index = sample.project->getSatelliteList().indexOf(satellite);
    QVERIFY(index >= 0);
    CommonEventTypeManager* types = sample.project->getEventTypeManager();
    sample.project->slotSetEventsVisible(explorer, {QStringLiteral("LOS")});
    // Read from the types and not from event icons as in the other test. Had the slot acted, LOS
    // would be shown and AOS hidden.
    QCOMPARE(types->findType(QStringLiteral("LOS"))->getAppVisibility(index, 0), int(CommonEventType::eHidden));
    QCOMPARE(types->findType(QStringLiteral("AOS"))->getAppVisibility(index, 0), int(CommonEventType::eShown));
}

void TestProjectSensorSlots::clusterVisibility_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("groupShown");
    // The icons in the order of the object names: piece-1, piece-2.
    QTest::addColumn<QList<bool>>("icons");
    const QString debris = QStringLiteral("Earth|Debris");
    // Plain "none" hides the group itself, whereas a "none except" rule keeps the group shown and
    // hides the icons it does not name.
    QTest::newRow("none") << debris << "none" << false << QList<bool>{false, false};
    QTest::newRow("all") << debris << "all" << true << QList<bool>{true, true};
    QTest::newRow("all except one") << debris << "all except piece-1" << true << QList<bool>{false, true};
    QTest::newRow("none except one") << debris << "none except piece-2" << true << QList<bool>{false, true};
    // The order of the names in the rule does not matter.
    QTest::newRow("none except both") << debris << "none except piece-2, piece-1" << true << QList<bool>{true, true};
    // The expected values are the state set before the call. A "none" wrongly applied would hide
    // the group, so groupShown tells the two apart.
    QTest::newRow("an unknown name") << "Earth|Rubble"
                                     << "none" << true << QList<bool>{false, false};
    QTest::newRow("a satellite's name") << explorer << "none" << true << QList<bool>{false, false};
}

void TestProjectSensorSlots::clusterVisibility()
{
    QFETCH(QString, name);
    QFETCH(QString, rule);
    QFETCH(bool, groupShown);
    QFETCH(QList<bool>, icons);
    SampleScene sample;
    auto* cluster = dynamic_cast<Carto::Cluster*>(
        ProjectEntityHelper(sample.project.get()).getClusterByFullName(QStringLiteral("Earth|Debris")));
    QVERIFY(cluster && cluster->getIconGroup());
    QCOMPARE(cluster->getIcons().size(), 2);
    // A known state first: every icon hidden, the group shown.
    cluster->setVisibilityRule(QStringLiteral("none except nothing"));
    sample.project->slotChangeClusterVisibility(name, rule);
    QCOMPARE(cluster->getIconGroup()->isVisible(), groupShown);
    QList<bool> iconsShown;
    // Visibility is asked relative to the group, so an icon's own setting can be read even while
    // the group is hidden.
    for (Graphics::IconItem* icon : cluster->getIcons())
        iconsShown.append(icon->isVisibleTo(cluster->getIconGroup()));
    QCOMPARE(iconsShown, icons);
}

// Supplies a main that creates the QApplication, which the QGraphicsView in SampleScene needs.
QTEST_MAIN(TestProjectSensorSlots)
#include "tst_ProjectSensorSlots.moc"
