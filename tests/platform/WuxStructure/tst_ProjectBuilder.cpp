/*
 * Builds small projects through ProjectBuilder and checks what comes out of them. Each test
 * function makes its own builder, adds bodies, satellites, stations or points to it, then reads
 * the result back through the project, the entity helper or the returned pointers. The builder
 * owns the project until takeProject hands it over, so the pointers a test holds are good only
 * while that owner lives. No state passes from one test to the next.
 */
#include <CommonBody.h>
#include <CommonComponent.h>
#include <CommonEclipseCircle.h>
#include <CommonEventManager.h>
#include <CommonFactory.h>
#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonGroundStation.h>
#include <CommonIcon.h>
#include <CommonOrientation.h>
#include <CommonPOI.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <CommonProp2d.h>
#include <CommonROI.h>
#include <CommonSatellite.h>
#include <CommonSensorProp.h>
#include <CommonSensorSatellite.h>
#include <CommonSensorStation.h>
#include <CommonSky.h>
#include <CommonStarCatalog.h>
#include <CommonVisibilityCircle.h>
#include <MyException.h>
#include <ProjectBuilder.h>
#include <ProjectEntityHelper.h>
#include <State.h>
#include <StateHelper.h>
#include <StateInstant.h>
#include <StateProp.h>

#include <QVector3D>
#include <QtTest>

#include <memory>

namespace {
// Counts the calls that reach the virtual newSatellite, which shows whether a builder really
// creates its satellites through the factory it was given.
class CountingFactory : public CommonFactory
{
public:
    int satellites = 0;
    CommonSatellite* newSatellite(CommonProject* p) override
    {
        ++satellites;
        // The base class still makes the object, so counting changes nothing in the project built.
        return CommonFactory::newSatellite(p);
    }
};
} // namespace

class TestProjectBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the two by name: the _data function fills the table, then the function without
    // the suffix runs once for each row.
    void entitiesOfSubsystemFour_data();
    void entitiesOfSubsystemFour();
    void partsTheProgramReliesOn();
    void skyAndSun();
    void stationsAndPoints();
    void initialState();
    void ownershipAndFactory();
    void constantGeometry();
};

void TestProjectBuilder::entitiesOfSubsystemFour_data()
{
    QTest::addColumn<QString>("fullName");
    // One number serves twice: as the mask given to the look-up and as the exact type expected
    // back. Each row therefore names a single kind, not a sum such as 80, which would accept both
    // 16 and 64.
    QTest::addColumn<int>("kind");

    QTest::newRow("body") << "Earth" << 2;
    QTest::newRow("child body") << "Earth|Moon" << 2;
    QTest::newRow("satellite") << "Earth|Sat" << 4;
    // "Bus" is not passed by the test. It is the name addSatellite gives the main component when
    // its third argument is left out, as "Antenna" is for the main sensor of a station. Changing
    // either default breaks these rows.
    QTest::newRow("main component") << "Earth|Sat|Bus" << 8;
    QTest::newRow("sub-component") << "Earth|Sat|Bus|Arm" << 8;
    QTest::newRow("satellite sensor") << "Earth|Sat|Bus|Cam" << 16;
    QTest::newRow("station") << "Earth|Kourou" << 32;
    QTest::newRow("main station sensor") << "Earth|Kourou|Antenna" << 64;
    QTest::newRow("further station sensor") << "Earth|Kourou|Radar" << 64;
    QTest::newRow("point of interest") << "Earth|Cities" << 256;
    QTest::newRow("region of interest") << "Earth|Zone" << 128;
}

void TestProjectBuilder::entitiesOfSubsystemFour()
{
    QFETCH(QString, fullName);
    QFETCH(int, kind);

    // The whole project is built again for every row, and it must hold each entity the table
    // names.
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 6378.137);
    b.addBody("Moon", 1737.4, earth);
    CommonSatellite* sat = b.addSatellite("Sat", earth);
    CommonComponent* arm = b.addComponent("Arm", ProjectBuilder::mainComponent(sat));
    Q_UNUSED(arm);
    b.addSatelliteSensor("Cam", ProjectBuilder::mainComponent(sat));
    CommonGroundStation* kourou = b.addGroundStation("Kourou", earth, 5.2, -52.8, 10.0);
    b.addStationSensor("Radar", kourou);
    b.addPOI("Cities", earth, "cities.txt");
    b.addROI("Zone", earth, true, "zone.txt");

    const ProjectEntityHelper helper(b.project());
    CommonNamedObject* found = helper.getNamedObjectByFullName(fullName, kind);
    // Leaves the test at once when nothing is found, so the lines below never use a null pointer;
    // the message names the row's full name.
    QVERIFY2(found, qPrintable(fullName));
    QCOMPARE(int(found->getType()), kind);
    QCOMPARE(found->project(), b.project());
}

void TestProjectBuilder::partsTheProgramReliesOn()
{
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 6378.137);
    CommonSatellite* sat = b.addSatellite("Sat", earth);
    CommonSensorSatellite* cam = b.addSatelliteSensor("Cam", ProjectBuilder::mainComponent(sat));

    QCOMPARE(sat->getOrbitalBody(), earth);
    QVERIFY(sat->getEclipseCircle());
    QCOMPARE(sat->getEclipseCircle()->getParentPart(), sat);
    QVERIFY(sat->getVisibilityCircle());
    QVERIFY(sat->getTrack());
    QVERIFY(sat->getProp2d()->getIcon());
    QVERIFY(sat->getEventManager());
    QCOMPARE(ProjectBuilder::mainComponent(sat)->getSatellite(), sat);
    // The && stops at a missing property object, so getLineStyle is not called on null.
    QVERIFY(cam->getSensorProp() && cam->getSensorProp()->getLineStyle());
    QCOMPARE(cam->getBody(), earth);
    QVERIFY(earth->getVisibilityCircle() && earth->getTrack() && earth->getProp2d()->getIcon());
    QCOMPARE(earth->getRadius(), 6378.137);
    QCOMPARE(ProjectEntityHelper(b.project()).getChildSensorList(sat), QList<CommonSensorSatellite*>({cam}));

    // An empty third argument asks for a satellite without a main component.
    CommonSatellite* bare = b.addSatellite("Bare", earth, QString());
    QVERIFY(!bare->getMainComponent());
    // The parentheses around the braces keep the comma inside one macro argument; the preprocessor
    // does not treat braces as grouping.
    QCOMPARE(b.project()->getSatelliteList(), QList<CommonSatellite*>({sat, bare}));
}

void TestProjectBuilder::skyAndSun()
{
    ProjectBuilder b;
    CommonSky* sky = b.project()->getSky();
    QVERIFY(sky);
    QVERIFY(sky->getSun());
    QCOMPARE(sky->getSun()->getFullName(), QStringLiteral("Sun"));
    QVERIFY(sky->getSun()->getVisibilityCircle());
    QVERIFY(sky->getStarCatalog());
    // The Sun belongs to the sky and is not listed among the project's bodies. Only the Sun-first
    // list puts it in front, so that list has one entry here and two once the Earth is added.
    QVERIFY(b.project()->getBodyList().isEmpty());
    QCOMPARE(b.project()->getBodyListSunFirst(), QList<CommonBody*>({sky->getSun()}));
    CommonBody* earth = b.addBody("Earth", 6378.137);
    QCOMPARE(b.project()->getBodyListSunFirst(), QList<CommonBody*>({sky->getSun(), earth}));

    const MyTime start = MyTime::fromCcsdsString("2026-01-01T00:00:00");
    const MyTime end = MyTime::fromCcsdsString("2026-01-02T00:00:00");
    b.setTimeSpan(start, end, true);
    QCOMPARE(b.project()->getStartTime(), start);
    QCOMPARE(b.project()->getEndTime(), end);
    QVERIFY(b.project()->isRealTime());
}

void TestProjectBuilder::stationsAndPoints()
{
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 6378.137);
    CommonGroundStation* gs = b.addGroundStation("Kourou", earth, 5.2, -52.8, 10.0);
    QCOMPARE(gs->getBody(), earth);
    // QVector3D stores floats, so the expected values are float literals: the double 5.2 and 5.2f
    // are different numbers.
    QCOMPARE(gs->getGeoPosition().value<QVector3D>(), QVector3D(5.2f, -52.8f, 10.0f));
    QVERIFY(gs->getMainSensor());
    QCOMPARE(gs->getMainSensor()->getBody(), earth);
    QVERIFY(gs->getProp2d()->getIcon());
    // The main sensor is reached through getMainSensor alone and is not counted in getSensors.
    QVERIFY(gs->getSensors().isEmpty());
    CommonGroundStation* bare = b.addGroundStation("Bare", earth, 0, 0, 0, QString());
    QVERIFY(!bare->getMainSensor());

    CommonPOI* poi = b.addPOI("Cities", earth, "cities.txt");
    QCOMPARE(poi->getBody(), earth);
    QVERIFY(poi->getIcon());
    QCOMPARE(poi->getDataFile()->getFileInfo().filePath(), QStringLiteral("cities.txt"));
    CommonROI* open = b.addROI("Path", earth, false, "path.txt");
    QVERIFY(!open->getIsClosed());
    QCOMPARE(open->getBody(), earth);
    QCOMPARE(earth->getGroundStations(), QList<CommonGroundStation*>({gs, bare}));
}

void TestProjectBuilder::initialState()
{
    ProjectBuilder b;
    b.setInitialStateProperty(5, "MinStarCount", 10);
    b.setInitialStateProperty(5, "MaxStarCount", 20);
    // Three calls but two names: the last overwrites 10 with 15, so the state ends with two
    // properties.
    b.setInitialStateProperty(5, "MinStarCount", 15); // replaces
    const State* state = b.project()->getInitStateInstant()->findState(5);
    QVERIFY(state);
    QCOMPARE(state->getProps().size(), 2);
    QCOMPARE(Structure::StateHelper(b.project(), 5).getStateProperty("MinStarCount").toInt(), 15);
    QVERIFY(b.project()->findApplication(5));
}

void TestProjectBuilder::ownershipAndFactory()
{
    // Declared before the project, so it is destroyed after it; the project keeps a pointer to
    // this factory.
    CountingFactory factory;
    std::unique_ptr<CommonProject> project;
    {
        ProjectBuilder b(&factory);
        b.addSatellite("Sat", b.addBody("Earth", 1.0));
        project.reset(b.takeProject());
        // Once the project is taken the builder holds none, so its end at the closing brace leaves
        // the project alive for the checks below.
        QVERIFY(!b.project());
    }
    QCOMPARE(factory.satellites, 1);
    QCOMPARE(project->getFactory(), &factory);
    QCOMPARE(project->getSatelliteList().size(), 1); // the builder did not delete it

    // Without a factory the builder uses the library's, which outlives every project.
    std::unique_ptr<CommonProject> own;
    {
        ProjectBuilder b;
        own.reset(b.takeProject());
    }
    QVERIFY(own->getFactory());
    // The body is never attached to the project, so it needs an owner of its own. Being declared
    // after the project, it is deleted first.
    std::unique_ptr<CommonBody> body(own->getFactory()->newBody(own.get()));
    QVERIFY(body);
}

void TestProjectBuilder::constantGeometry()
{
    ProjectBuilder b;
    CommonBody* earth = b.addBody("Earth", 6378.137);
    CommonBody* moon = b.addBody("Moon", 1737.4, earth);
    CommonSatellite* sat = b.addSatellite("Sat", earth);
    CommonComponent* arm = b.addComponent("Arm", ProjectBuilder::mainComponent(sat));
    CommonSensorSatellite* cam = b.addSatelliteSensor("Cam", ProjectBuilder::mainComponent(sat));
    // An arbitrary instant: constant values must be the same at any time.
    const MyTime t = MyTime::fromCcsdsString("2026-03-20T00:00:00");

    // Before: at rest at the parent's origin, with its axes.
    QCOMPARE(moon->getGeometry()->getPosition()->getValueAt(t), QVector3D());
    QCOMPARE(cam->getGeometry()->getOrientation()->getValueAt(t), QQuaternion());

    b.setConstantPosition(moon, QVector3D(384400, 0, 0));
    b.setConstantPosition(arm, QVector3D(1000, 0, 0)); // a component without a geometry yet
    // A turn of 90 degrees about z takes the x axis (1, 0, 0) to the y axis (0, 1, 0).
    const QQuaternion quarterTurn = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    b.setConstantOrientation(cam, quarterTurn);
    QCOMPARE(moon->getGeometry()->getPosition()->getValueAt(t), QVector3D(384400, 0, 0));
    QCOMPARE(arm->getGeometry()->getPosition()->getValueAt(t), QVector3D(1000, 0, 0));
    CommonOrientation* o = cam->getGeometry()->getOrientation();
    QCOMPARE(o->getKind(), 1);
    // Compares the rotated vector by distance, since float sines and cosines leave a small
    // rounding error that an exact comparison might reject.
    QVERIFY((o->getValueAt(t).rotatedVector(QVector3D(1, 0, 0)) - QVector3D(0, 1, 0)).length() < 1e-6f);
    // A satellite is refused a constant position, unlike the body and the component above, and the
    // refusal must come as a MyException.
    QVERIFY_EXCEPTION_THROWN(b.setConstantPosition(sat, QVector3D()), MyException);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestProjectBuilder)
#include "tst_ProjectBuilder.moc"
