/*
 * Checks Carto::Project from outside: the map projection it makes for each view mode, the scene
 * reference it picks by kind and name, the typed values it reads from the initial state, and its
 * Qt signals and slots. The tests assemble a small project with ProjectBuilder, put properties
 * into the initial state under one application id, take the finished Project out and question it.
 * Data tables supply inputs with the expected result or the exact error text, and thrownText turns
 * a thrown exception into a string that can be compared. Geometry::currentProjection is global
 * state shared between tests, so cleanup deletes the projection in force and clears the global
 * after each run. The id given to the builder must match the one set on the project, or the
 * properties are not found.
 */
#include "App/TimeLoop.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"
#include "Carto/SceneReference.h"
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/Projection.h"
#include "Geometry/ReverseLongitudeProjectionDecorator.h"

#include "MessageLog.h"
#include "ThrowsAndTimes.h"

#include <ChoiceHandler_t.h>
#include <CommonBody.h>
#include <CommonComponent.h>
#include <CommonGroundStation.h>
#include <CommonSatellite.h>
#include <CommonSensorSatellite.h>
#include <CommonSensorStation.h>
#include <CommonSky.h>
#include <CommonXmlReader.h>
#include <MyException.h>
#include <ProjectBuilder.h>
#include <State.h>
#include <StateInstant.h>

#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using Carto::Project;

namespace {

// Used twice for each project: as the key under which the builder stores state properties, and as
// the id that takeProject sets on the project. The value has no meaning beyond being the same in
// both places; missingStateIsCreatedOnce uses applicationId + 1, that is 8, to stand for another
// application.
const int applicationId = 7;

// Entities that can serve as scene reference, as the program's body, component, sensor and
// station classes do; they record the mode they were given.
template <typename Base>
class Reference : public Base, public Carto::SceneReference
{
public:
    explicit Reference(CommonProject* project)
        : Base(project)
    {
    }
    // The mode is ignored. The tests ask which entity was chosen, not what mode it was put in, and
    // the override is there so that the class can be instantiated.
    void setReferenceMode(Carto::UpdatableMode) override {}
};

// Written out instead of using the Reference template because CommonSensor is a virtual base here:
// the most derived class has to construct it, and Reference passes the project to its direct base
// alone.
class ReferenceSensorSatellite : public CommonSensorSatellite, public Carto::SceneReference
{
public:
    explicit ReferenceSensorSatellite(CommonProject* project)
        : CommonSensor(project)
        , CommonSensorSatellite(project)
    {
    }
    void setReferenceMode(Carto::UpdatableMode) override {}
};

// The station counterpart of ReferenceSensorSatellite, with the same duty to construct the virtual
// base CommonSensor itself. The type is still distinct from a satellite sensor, which lets the
// tests show that a station sensor is refused as a sensor reference.
class ReferenceSensorStation : public CommonSensorStation, public Carto::SceneReference
{
public:
    explicit ReferenceSensorStation(CommonProject* project)
        : CommonSensor(project)
        , CommonSensorStation(project)
    {
    }
    void setReferenceMode(Carto::UpdatableMode) override {}
};

// Makes the entities that the project may return as scene reference also implement SceneReference.
// Satellites are not overridden, which fits the expected results: a satellite is represented by
// its main component, and the component is what this factory equips.
class ReferenceFactory : public Carto::Factory
{
public:
    CommonBody* newBody(CommonProject* project) override { return new Reference<CommonBody>(project); }
    CommonComponent* newComponent(CommonProject* project) override { return new Reference<CommonComponent>(project); }
    CommonSensorSatellite* newSensorSatellite(CommonProject* project) override
    {
        return new ReferenceSensorSatellite(project);
    }
    CommonSensorStation* newSensorStation(CommonProject* project) override
    {
        return new ReferenceSensorStation(project);
    }
    CommonGroundStation* newGroundStation(CommonProject* project) override
    {
        return new Reference<CommonGroundStation>(project);
    }
};

// SceneReference and CommonNamedObject are separate bases of the same entity, so this is a
// sideways cast that needs the run-time type. A null reference, or an object without a name base,
// gives the fixed text instead of a crash, and the comparison then fails with something readable.
QString fullNameOf(Carto::SceneReference* reference)
{
    auto* named = dynamic_cast<CommonNamedObject*>(reference);
    return named ? named->getFullName() : QStringLiteral("(not a named object)");
}

// Runs f and answers the text of the MyException it throws, or an empty text.
} // namespace

// Qt Test runs the private slots in declaration order. A slot whose name ends in _data fills the
// table for the slot of the same name, which then runs once for each row.
class TestProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Called by Qt Test after each test function, and for table-driven ones after each row, also
    // when a check has failed and the function returned early.
    void cleanup();

    void createProjection_data();
    void createProjection();
    void zenithProjection_data();
    void zenithProjection();
    void createProjectionFailures_data();
    void createProjectionFailures();

    void getSceneReference_data();
    void getSceneReference();

    void initialStateValue_data();
    void initialStateValue();
    void nullValuePointer_data();
    void nullValuePointer();
    void missingStateIsCreatedOnce();

    void sampleProjectLoadsAsProject();
    void metaObject();
    void timeTypesCrossQueuedConnections();
    void wiringFromTimeLoop_data();
    void wiringFromTimeLoop();

private:
    //! A project built through \a factory by a builder; this application's state is made.
    static std::unique_ptr<Project> takeProject(ProjectBuilder& builder);
    //! A project of the given variant, its "SceneReference" set to (kind, name).
    static std::unique_ptr<Project> referenceProject(ReferenceFactory* factory, const QString& variant, int kind,
                                                     const QString& name);

    // Declared before project_, and so destroyed after it: a project refers to the factory that
    // built it.
    Carto::Factory factory_;
    // Held as a member instead of a local so that cleanup still reaches the project and its
    // projection when a failed QVERIFY leaves the test function halfway.
    std::unique_ptr<Project> project_;
};

std::unique_ptr<Project> TestProject::takeProject(ProjectBuilder& builder)
{
    // The base pointer owns the project until the cast has succeeded. If the builder yields
    // another kind of project, it is destroyed on return and the caller gets null, which the tests
    // catch with QVERIFY.
    std::unique_ptr<CommonProject> common(builder.takeProject());
    auto* project = dynamic_cast<Project*>(common.get());
    if (!project)
        return nullptr;
    // Both pointers refer to the same object, so ownership has to leave the first before the
    // second takes it, or the project would be deleted twice.
    common.release();
    // Must come before any read of the initial state: the id selects the state in which properties
    // are looked up.
    project->setApplicationId(applicationId);
    return std::unique_ptr<Project>(project);
}

void TestProject::cleanup()
{
    // The project leaves its projection to the scene; here nothing else keeps it.
    if (project_) {
        // Fetched before the reset, since the project can no longer be asked afterwards. It is
        // null when no projection was created, and deleting null does nothing.
        Geometry::Projection* inForce = project_->getProjection();
        project_.reset();
        // Deleted after the project, so the project never holds a dangling pointer while it is
        // being destroyed. For a mirrored view this is the decorator, not the projection that
        // createProjection returned.
        delete inForce;
    }
    // The global would otherwise still point at the projection just deleted, or at a local of the
    // finished test as in createProjectionFailures, and the next test would start with it.
    Geometry::setCurrentProjection(nullptr);
}

// Crosses four view modes with three projection names, 12 rows, and adds one for Azimuthal. Mode
// 4, the zenith view, takes its projection from other properties and has its own test.
void TestProject::createProjection_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mirrored");
    const QStringList names{QStringLiteral("Equirectangular"), QStringLiteral("Mercator"), QStringLiteral("Polar")};
    const char* modes[] = {"surface", "sensor", "sky", "nadir"};
    // The index doubles as the value cast to Carto::UpdatableMode, so the order of the modes array
    // has to follow the numbers of that enumeration. Mode 0, the surface view, is the one expected
    // without mirroring.
    for (int mode = 0; mode < 4; ++mode) {
        for (const QString& name : names) {
            QTest::addRow("%s, %s", modes[mode], qPrintable(name)) << mode << name << (mode != 0);
        }
    }
    // Shows that an azimuthal map can also be chosen by name in the surface view, where its centre
    // can be moved, unlike the azimuthal projection of the zenith view.
    QTest::newRow("surface, Azimuthal by name") << 0 << QStringLiteral("Azimuthal") << false;
}

void TestProject::createProjection()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(bool, mirrored);
    ProjectBuilder builder(&factory_);
    // The projection name travels in the text part of the choice; the numeric part is 0 in each of
    // these rows. The property has to be in place before the project is taken from the builder.
    builder.setInitialStateProperty(applicationId, QStringLiteral("MapProjection"),
                                    QVariant::fromValue(ChoiceHandler_t(0, name)));
    project_ = takeProject(builder);
    QVERIFY(project_);

    // The return value is the bare projection. In a mirrored view the project keeps a decorator
    // around it, so the returned pointer and getProjection() differ, and the checks below treat
    // the two separately.
    Geometry::Projection* created = project_->createProjection(Carto::UpdatableMode(mode));
    QVERIFY(created);
    QCOMPARE(created->getName(), name);
    // Compared with the project's projection and not with the returned one: in mirrored modes the
    // decorator is what has to become current.
    QVERIFY(Geometry::currentProjection == project_->getProjection());
    QVERIFY(created->canMoveCentre());
    // Without mirroring there is no wrapper, so the project holds the very object that was
    // returned and nothing is left to compare.
    if (!mirrored) {
        QVERIFY(project_->getProjection() == created);
        return;
    }
    QVERIFY(project_->getProjection() != created);
    QVERIFY(dynamic_cast<Geometry::ReverseLongitudeProjectionDecorator*>(project_->getProjection()));
    // The decorator mirrors the projection that was returned, not another one.
    const Geometry::GeoCoord east(20.0, 30.0);
    // Same latitude as the other point, opposite longitude. The mirrored projection of longitude
    // 30 has to land exactly where the bare projection puts longitude -30.
    const Geometry::GeoCoord west(20.0, -30.0);
    QCOMPARE(project_->getProjection()->project(east), created->project(west));
}

void TestProject::zenithProjection_data()
{
    QTest::addColumn<bool>("onHorizon");
    QTest::addColumn<QVariant>("fieldOfView");
    QTest::addColumn<double>("scale");
    QTest::newRow("on the horizon, 120 degrees") << true << QVariant(120.0) << 60.0 / 180.0 + 0.001;
    QTest::newRow("off the horizon, 360 degrees") << false << QVariant(360.0) << 1.0;
    // The field of view is stored as text here, so the row also covers the conversion to a number
    // that getInitialStateValue performs on the way.
    QTest::newRow("field of view as the text 45.5")
        << true << QVariant(QStringLiteral("45.5")) << 22.75 / 180.0 + 0.001;
}

void TestProject::zenithProjection()
{
    QFETCH(bool, onHorizon);
    QFETCH(QVariant, fieldOfView);
    QFETCH(double, scale);
    ProjectBuilder builder(&factory_);
    // Both properties are needed for the zenith view. The first decides whether the projection is
    // clamped to the horizon, the second sets its scale.
    builder.setInitialStateProperty(applicationId, QStringLiteral("ProjectionOnHorizon"), onHorizon);
    builder.setInitialStateProperty(applicationId, QStringLiteral("FieldOfView"), fieldOfView);
    project_ = takeProject(builder);
    QVERIFY(project_);

    // No "MapProjection" in the state: the zenith view does not read it.
    Geometry::Projection* created = project_->createProjection(Carto::ZenithMode);
    // createProjection returns the general type; the clamp and scale checks need the azimuthal
    // one, and a null here means that another projection was made.
    auto* azimuthal = dynamic_cast<Geometry::AzimuthalProjection*>(created);
    QVERIFY(azimuthal);
    // The zenith view is not mirrored: the returned object itself is in force, for the project and
    // for the global alike.
    QVERIFY(project_->getProjection() == created);
    QVERIFY(Geometry::currentProjection == created);
    QCOMPARE(azimuthal->isClampedToHorizon(), onHorizon);
    QCOMPARE(azimuthal->getScale(), scale);
    // The zenith view has a fixed centre, in contrast to the map projections in createProjection,
    // where the centre can be moved.
    QVERIFY(!azimuthal->canMoveCentre());
}

// An empty mapProjection tells the test to leave the property out altogether, which is how the
// missing case is told apart from an unknown name.
void TestProject::createProjectionFailures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("mapProjection");
    QTest::addColumn<QString>("error");
    // Names are matched with their case: "Mercator" is accepted in createProjection, "mercator" is
    // not.
    QTest::newRow("mercator in lower case")
        << 0 << QStringLiteral("mercator") << QStringLiteral("Unknown map projection : mercator");
    // A mirrored mode reports the same error as the surface view, so the name is rejected whether
    // or not a decorator would follow.
    QTest::newRow("unknown name, sky view")
        << 2 << QStringLiteral("Robinson") << QStringLiteral("Unknown map projection : Robinson");
    QTest::newRow("no MapProjection") << 0 << QString()
                                      << QStringLiteral(
                                             "Can't find the MapProjection state property which is mandatory");
    // A valid map name is supplied, yet the call still fails, because the zenith view asks for
    // ProjectionOnHorizon instead.
    QTest::newRow("zenith without ProjectionOnHorizon")
        << 4 << QStringLiteral("Mercator")
        << QStringLiteral("Can't find the ProjectionOnHorizon state property which is mandatory");
}

void TestProject::createProjectionFailures()
{
    QFETCH(int, mode);
    QFETCH(QString, mapProjection);
    QFETCH(QString, error);
    ProjectBuilder builder(&factory_);
    // With the property left out, the state still exists thanks to FieldOfView below, so the error
    // is about the one missing property and not about an empty state.
    if (!mapProjection.isEmpty())
        builder.setInitialStateProperty(applicationId, QStringLiteral("MapProjection"),
                                        QVariant::fromValue(ChoiceHandler_t(0, mapProjection)));
    // Set in each row so that the zenith row has just one thing missing and its error text is
    // unambiguous.
    builder.setInitialStateProperty(applicationId, QStringLiteral("FieldOfView"), 90.0);
    project_ = takeProject(builder);
    QVERIFY(project_);

    // Stands for the projection in force before the call. It lives on the stack and belongs to the
    // test, so nothing may delete it; cleanup later removes the pointer from the global.
    Geometry::EquirectangularProjection previous;
    Geometry::setCurrentProjection(&previous);
    QCOMPARE(thrownText([&] { project_->createProjection(Carto::UpdatableMode(mode)); }), error);
    // A failed creation has to leave things as they were: the global still points at the earlier
    // projection, and the project has taken none. An implementation that published the projection
    // before checking its input would fail here.
    QVERIFY(Geometry::currentProjection == &previous);
    QVERIFY(project_->getProjection() == nullptr);
}

// The caller owns the factory and has to keep it alive longer than the returned project. A variant
// name that matches none of the branches adds nothing, and "no bodies" relies on that.
std::unique_ptr<Project> TestProject::referenceProject(ReferenceFactory* factory, const QString& variant, int kind,
                                                       const QString& name)
{
    ProjectBuilder builder(factory);
    if (variant == QLatin1String("full")) {
        // The order of insertion matters throughout this branch: the "Default" rows expect the
        // first body, satellite, satellite sensor and station, which are Earth, Sat, Cam and
        // Kourou. Adding an entity ahead of one of these changes the expected results.
        CommonBody* earth = builder.addBody(QStringLiteral("Earth"), 6378.137);
        builder.addBody(QStringLiteral("Moon"), 1737.4);
        CommonSatellite* sat = builder.addSatellite(QStringLiteral("Sat"), earth);
        builder.addSatelliteSensor(QStringLiteral("Cam"), ProjectBuilder::mainComponent(sat));
        // A second satellite with its own sensor makes selection by name distinct from the
        // default, since taking the first entry would give Sat or Cam.
        CommonSatellite* second = builder.addSatellite(QStringLiteral("Second"), earth);
        builder.addSatelliteSensor(QStringLiteral("Radar"), ProjectBuilder::mainComponent(second));
        builder.addGroundStation(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0);
        builder.addGroundStation(QStringLiteral("Kiruna"), earth, 67.9, 21.1, 400.0);
        // The main component goes: the satellite can no longer serve as reference.
        CommonSatellite* bare = builder.addSatellite(QStringLiteral("Bare"), earth);
        // Bare itself stays in the project, so its row shows that finding the satellite is not
        // enough: without a component to return, the error is the same as for an unknown name.
        delete ProjectBuilder::mainComponent(bare);
    } else if (variant == QLatin1String("stations only")) {
        // Here the sole sensor belongs to a station. A search for satellite sensors must come up
        // empty, both by default and by its full name.
        CommonBody* earth = builder.addBody(QStringLiteral("Earth"), 6378.137);
        CommonGroundStation* kourou = builder.addGroundStation(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0);
        builder.addStationSensor(QStringLiteral("Dish"), kourou);
    } else if (variant == QLatin1String("one body")) {
        // A body and nothing else, for the rows that ask for a default satellite or station where
        // there is none.
        builder.addBody(QStringLiteral("Earth"), 6378.137);
    }
    // "no bodies": the builder's sky and sun only.
    builder.setInitialStateProperty(applicationId, QStringLiteral("SceneReference"),
                                    QVariant::fromValue(ChoiceHandler_t(kind, name)));
    return takeProject(builder);
}

// Kind 2 selects a body, 3 a satellite, 5 a sensor and 6 a station; 0 and 4 are refused. An empty
// error column means success, and the reference column then holds the full name of the entity
// expected. Full names are paths from the body down, joined by a vertical bar, as in
// "Earth|Sat|Bus|Cam".
void TestProject::getSceneReference_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("error");
    const QString full = QStringLiteral("full");
    const QString none;
    // A template that stays unchanged: arg returns a new string, so each row fills in its own
    // name. For "Mars" the text begins "Mars should be defined in the project".
    const QString notDefined = QStringLiteral("%1 should be defined in the project to be used as a scene reference");

    QTest::newRow("body, Default: the first body")
        << full << 2 << QStringLiteral("Default") << QStringLiteral("Earth") << none;
    QTest::newRow("body, named") << full << 2 << QStringLiteral("Moon") << QStringLiteral("Moon") << none;
    QTest::newRow("body, missing") << full << 2 << QStringLiteral("Mars") << none << notDefined.arg("Mars");
    // With no body added, the default falls back to the sun that the builder supplies, so a
    // default body does not fail the way a default satellite, sensor or station does.
    QTest::newRow("body, Default without bodies: the sun")
        << QStringLiteral("no bodies") << 2 << QStringLiteral("Default") << QStringLiteral("Sun") << none;
    QTest::newRow("body, a station's name")
        << full << 2 << QStringLiteral("Earth|Kourou") << none << notDefined.arg("Earth|Kourou");
    // "Default" is a keyword with exact case. In lower case it is taken for an entity name, and
    // none is called that.
    QTest::newRow("body, default in lower case")
        << full << 2 << QStringLiteral("default") << none << notDefined.arg("default");

    // The name asked for is a satellite but the answer is its component, hence the extra "Bus" at
    // the end of the expected path.
    QTest::newRow("satellite, Default: its main component")
        << full << 3 << QStringLiteral("Default") << QStringLiteral("Earth|Sat|Bus") << none;
    QTest::newRow("satellite, named") << full << 3 << QStringLiteral("Earth|Second")
                                      << QStringLiteral("Earth|Second|Bus") << none;
    QTest::newRow("satellite, missing") << full << 3 << QStringLiteral("Earth|Ghost") << none
                                        << notDefined.arg("Earth|Ghost");
    QTest::newRow("satellite without main component")
        << full << 3 << QStringLiteral("Earth|Bare") << none << notDefined.arg("Earth|Bare");
    // A default without candidates has a message of its own, different from that for a name that
    // was given but not found.
    QTest::newRow("satellite, Default without satellites")
        << QStringLiteral("one body") << 3 << QStringLiteral("Default") << none
        << QStringLiteral("At least one satellite should be defined in the project.");
    // The component that would be returned cannot be asked for directly under kind 3; the name has
    // to be that of the satellite.
    QTest::newRow("satellite, a component's name")
        << full << 3 << QStringLiteral("Earth|Sat|Bus") << none << notDefined.arg("Earth|Sat|Bus");

    QTest::newRow("sensor, Default: the first satellite sensor")
        << full << 5 << QStringLiteral("Default") << QStringLiteral("Earth|Sat|Bus|Cam") << none;
    QTest::newRow("sensor, named") << full << 5 << QStringLiteral("Earth|Second|Bus|Radar")
                                   << QStringLiteral("Earth|Second|Bus|Radar") << none;
    QTest::newRow("sensor, missing") << full << 5 << QStringLiteral("Earth|Sat|Bus|Lens") << none
                                     << notDefined.arg("Earth|Sat|Bus|Lens");
    // The project does contain a sensor, Dish, but it sits on a station and does not count, so the
    // default fails as if there were none.
    QTest::newRow("sensor, Default with station sensors only")
        << QStringLiteral("stations only") << 5 << QStringLiteral("Default") << none
        << QStringLiteral("At least one sensor should be defined in the project.");
    QTest::newRow("sensor, a station sensor's name")
        << QStringLiteral("stations only") << 5 << QStringLiteral("Earth|Kourou|Dish") << none
        << notDefined.arg("Earth|Kourou|Dish");

    QTest::newRow("station, Default: the first station")
        << full << 6 << QStringLiteral("Default") << QStringLiteral("Earth|Kourou") << none;
    QTest::newRow("station, named") << full << 6 << QStringLiteral("Earth|Kiruna") << QStringLiteral("Earth|Kiruna")
                                    << none;
    QTest::newRow("station, missing") << full << 6 << QStringLiteral("Earth|Redu") << none
                                      << notDefined.arg("Earth|Redu");
    QTest::newRow("station, Default without stations")
        << QStringLiteral("one body") << 6 << QStringLiteral("Default") << none
        << QStringLiteral("At least one station should be defined in the project.");
    // The name exists in the project but belongs to another kind. The search stays within
    // stations, and the body Earth is not found there.
    QTest::newRow("station, a body's name") << full << 6 << QStringLiteral("Earth") << none << notDefined.arg("Earth");

    // The satellite name is valid, which shows that the kind alone causes the refusal. The message
    // does not mention the name, unlike those for missing entities.
    QTest::newRow("kind 4") << full << 4 << QStringLiteral("Earth|Sat") << none
                            << QStringLiteral("Wrong type for properties SceneReference.");
    QTest::newRow("kind 0") << full << 0 << QStringLiteral("Default") << none
                            << QStringLiteral("Wrong type for properties SceneReference.");
}

void TestProject::getSceneReference()
{
    QFETCH(QString, variant);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, reference);
    QFETCH(QString, error);
    // Declared before the project so that it is destroyed after it. The project is a local as
    // well, and can be, because no projection is created here for cleanup to collect.
    ReferenceFactory factory;
    std::unique_ptr<Project> project = referenceProject(&factory, variant, kind, name);
    QVERIFY(project);

    Carto::SceneReference* found = nullptr;
    // On success thrownText gives an empty text, which equals the empty error of the row, so this
    // single comparison covers both outcomes.
    QCOMPARE(thrownText([&] { found = project->getSceneReference(); }), error);
    // In a failing row the assignment never took place and found is still null, so there is
    // nothing further to compare.
    if (!error.isEmpty())
        return;
    QVERIFY(found);
    QCOMPARE(fullNameOf(found), reference);
}

// Three outcomes are covered for a read: the value converted to the wanted type, an exception when
// the property is missing or its type does not fit, and a warning with the default value when the
// type fits but the content does not.
void TestProject::initialStateValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("warning");
    // Serves as good input for the choice row and as unsuitable input for the bool and double
    // rows.
    const QVariant choice = QVariant::fromValue(ChoiceHandler_t(3, QStringLiteral("Earth|Sat")));
    const QString none;
    const QString missing = QStringLiteral("Can't find the Value state property which is mandatory");
    const QString wrongType = QStringLiteral("The Value state property cannot be converted to the specified type");

    QTest::newRow("choice, copied whole") << QStringLiteral("choice") << true << choice << choice << none << none;
    QTest::newRow("bool") << QStringLiteral("bool") << true << QVariant(true) << QVariant(true) << none << none;
    QTest::newRow("double") << QStringLiteral("double") << true << QVariant(120.0) << QVariant(120.0) << none << none;
    // A number stored as a 64-bit integer is accepted for a double: 90 is read as 90.0.
    QTest::newRow("double from an integer")
        << QStringLiteral("double") << true << QVariant(qlonglong(90)) << QVariant(90.0) << none << none;
    QTest::newRow("double from a numeric text")
        << QStringLiteral("double") << true << QVariant(QStringLiteral("45.5")) << QVariant(45.5) << none << none;
    // Text is a type that can be turned into a number in principle, so "wide" does not throw. The
    // conversion fails on the content, the result is 0.0, and the warning is the sign that
    // something went wrong.
    QTest::newRow("double from another text: 0 and a warning")
        << QStringLiteral("double") << true << QVariant(QStringLiteral("wide")) << QVariant(0.0) << none
        << QStringLiteral("The Value state property could not be converted; its default value is used");
    QTest::newRow("choice, missing") << QStringLiteral("choice") << false << QVariant() << QVariant() << missing
                                     << none;
    QTest::newRow("bool, missing") << QStringLiteral("bool") << false << QVariant() << QVariant() << missing << none;
    QTest::newRow("double, missing") << QStringLiteral("double") << false << QVariant() << QVariant() << missing
                                     << none;
    // A choice has to be stored as a choice; plain text is not promoted to one, even when it looks
    // like a projection name.
    QTest::newRow("choice from a text") << QStringLiteral("choice") << true << QVariant(QStringLiteral("Mercator"))
                                        << QVariant() << wrongType << none;
    QTest::newRow("bool from a choice") << QStringLiteral("bool") << true << choice << QVariant() << wrongType << none;
    QTest::newRow("double from a choice")
        << QStringLiteral("double") << true << choice << QVariant() << wrongType << none;
    // Compare with the text rows: a list has no conversion to double at all, so this is an error
    // and not a warning with a default.
    QTest::newRow("double from a list") << QStringLiteral("double") << true << QVariant(QStringList{"1", "2"})
                                        << QVariant() << wrongType << none;
}

void TestProject::initialStateValue()
{
    QFETCH(QString, type);
    QFETCH(bool, present);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    QFETCH(QString, error);
    QFETCH(QString, warning);
    ProjectBuilder builder(&factory_);
    // Gives the application a state in each row, so the rows without "Value" test a missing
    // property inside an existing state. A missing state is the subject of
    // missingStateIsCreatedOnce.
    builder.setInitialStateProperty(applicationId, QStringLiteral("Other"), 1.0);
    if (present)
        builder.setInitialStateProperty(applicationId, QStringLiteral("Value"), stored);
    project_ = takeProject(builder);
    QVERIFY(project_);

    const QString name = QStringLiteral("Value");
    // Created before the read, so that a warning issued by the conversion is there to be compared
    // afterwards.
    MessageLog log;
    QVariant read;
    QString thrown;
    if (type == QLatin1String("choice")) {
        // Starts with contents that no row expects, so a read that returned without writing would
        // show up as a mismatch.
        ChoiceHandler_t value(9, QStringLiteral("untouched"));
        thrown = thrownText([&] { project_->getInitialStateValue(name, &value); });
        read = QVariant::fromValue(value);
    } else if (type == QLatin1String("bool")) {
        // The successful row stores true, so starting from false reveals a read that leaves the
        // variable alone.
        bool value = false;
        thrown = thrownText([&] { project_->getInitialStateValue(name, &value); });
        read = value;
    } else {
        // Starts at -1.0, a value no row expects. This matters most for the "wide" row: the 0.0
        // found there must have been written by the read and is not left over.
        double value = -1.0;
        thrown = thrownText([&] { project_->getInitialStateValue(name, &value); });
        read = value;
    }
    QCOMPARE(thrown, error);
    // Checked for the error rows too, where the list has to be empty: a failure is reported once,
    // by the exception, and not by a warning as well.
    QCOMPARE(log.warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});
    if (!error.isEmpty())
        return;
    // The custom type is taken out of the variant and compared with its own operator. The plain
    // types are compared as variants, so a wrong type would show as well as a wrong value.
    if (type == QLatin1String("choice"))
        QVERIFY(read.value<ChoiceHandler_t>() == expected.value<ChoiceHandler_t>());
    else
        QCOMPARE(read, expected);
}

void TestProject::nullValuePointer_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("error");
    // The message quotes the whole signature of the called template with its type argument, for
    // example "[with _T_ = bool]" at the end of the bool row. Changing the signature or the name
    // of the template parameter means changing this text too.
    const QString signature = QStringLiteral(
        "nullptr value in void Orbiscan::Carto::Project::getInitialStateValue(const QString&, _T_*) [with _T_ = %1]");
    QTest::newRow("choice") << QStringLiteral("choice") << signature.arg("ChoiceHandler_t");
    QTest::newRow("bool") << QStringLiteral("bool") << signature.arg("bool");
    QTest::newRow("double") << QStringLiteral("double") << signature.arg("double");
}

void TestProject::nullValuePointer()
{
    QFETCH(QString, type);
    QFETCH(QString, error);
    ProjectBuilder builder(&factory_);
    // The property exists, so it cannot be the cause of the error. For the choice row the stored
    // bool would also be of the wrong type, yet the expected text speaks of the null pointer: the
    // pointer has to be checked before the value is converted.
    builder.setInitialStateProperty(applicationId, QStringLiteral("Value"), true);
    project_ = takeProject(builder);
    QVERIFY(project_);

    const QString name = QStringLiteral("Value");
    QString thrown;
    // A bare nullptr carries no type from which the template argument could be deduced, so each
    // branch casts it to the pointer type under test.
    if (type == QLatin1String("choice"))
        thrown = thrownText([&] { project_->getInitialStateValue(name, static_cast<ChoiceHandler_t*>(nullptr)); });
    else if (type == QLatin1String("bool"))
        thrown = thrownText([&] { project_->getInitialStateValue(name, static_cast<bool*>(nullptr)); });
    else
        thrown = thrownText([&] { project_->getInitialStateValue(name, static_cast<double*>(nullptr)); });
    QCOMPARE(thrown, error);
}

// Reading from an application that has no state yet adds an empty one as a side effect, even
// though the read itself fails. This follows the number of states from 1 to 2 and checks that a
// repeated read does not raise it to 3.
void TestProject::missingStateIsCreatedOnce()
{
    ProjectBuilder builder(&factory_);
    // The property is stored under id 8 while the project uses 7, so a lookup that ignored the
    // application id would find Mercator and not throw.
    builder.setInitialStateProperty(applicationId + 1, QStringLiteral("MapProjection"),
                                    QVariant::fromValue(ChoiceHandler_t(0, QStringLiteral("Mercator"))));
    project_ = takeProject(builder);
    QVERIFY(project_);
    StateInstant* instant = project_->getInitStateInstant();
    QCOMPARE(instant->getStates().size(), 1);
    // Taking the project and setting its id does not create the state; the first read does.
    QVERIFY(!instant->findState(applicationId));

    // Another application's property is not this one's.
    const QString missing = QStringLiteral("Can't find the MapProjection state property which is mandatory");
    ChoiceHandler_t value;
    QCOMPARE(thrownText([&] { project_->getInitialStateValue(QStringLiteral("MapProjection"), &value); }), missing);
    QCOMPARE(instant->getStates().size(), 2);
    QVERIFY(instant->findState(applicationId));
    // The new state holds no properties: the one stored for the other application was not copied
    // over, and the failed read left no placeholder.
    QVERIFY(instant->findState(applicationId)->getProps().isEmpty());

    // The second read meets the state made by the first. It has to fail in the same way, and the
    // count has to stay at 2.
    QCOMPARE(thrownText([&] { project_->getInitialStateValue(QStringLiteral("MapProjection"), &value); }), missing);
    QCOMPARE(instant->getStates().size(), 2);
}

// Goes through the XML reader instead of the builder, to show that a project file read with
// Carto::Factory gives a full Carto::Project whose stored properties can be used.
void TestProject::sampleProjectLoadsAsProject()
{
    // Kept separate from factory_ and declared ahead of the project, which refers to it until
    // destroyed.
    Carto::Factory factory;
    CommonXmlReader reader;
    // ORBISCAN_TEST_DATA has to be a string literal defined by the build, because it is joined to
    // the rest of the path at compile time.
    std::unique_ptr<CommonProject> loaded(
        reader.loadProject(QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml"), &factory));
    QVERIFY(loaded);
    auto* project = dynamic_cast<Project*>(loaded.get());
    QVERIFY(project);
    QCOMPARE(project->metaObject()->className(), "Orbiscan::Carto::Project");
    // The meta-object names QObject as superclass, so CommonProject has to be reachable by its
    // name as a second base. With several bases the addresses can differ; the comparison is
    // therefore with the CommonProject part and not with the project pointer.
    QVERIFY(project->qt_metacast("CommonProject") == static_cast<void*>(loaded.get()));
    QVERIFY(qobject_cast<CommonProject*>(static_cast<QObject*>(project)) == loaded.get());
    QVERIFY(project->getFactory() == &factory);
    QVERIFY(project->getName().isEmpty());
    QVERIFY(project->getProjection() == nullptr);

    // The reader does not set the id these reads depend on, so it is set here before the first of
    // them, as takeProject does for built projects.
    project->setApplicationId(applicationId);
    double fieldOfView = 0.0;
    project->getInitialStateValue(QStringLiteral("FieldOfView"), &fieldOfView);
    QCOMPARE(fieldOfView, 45.5);
    ChoiceHandler_t reference;
    project->getInitialStateValue(QStringLiteral("SceneReference"), &reference);
    QCOMPARE(reference.getType(), 3);
    QCOMPARE(reference.toString(), QStringLiteral("Earth|Explorer"));

    // A mirrored view: the returned projection carries the name read from the file, while the
    // project holds the decorator, which is why the pointer for deletion is fetched separately.
    Geometry::Projection* created = project->createProjection(Carto::SkyMode);
    QCOMPARE(created->getName(), QStringLiteral("Mercator"));
    Geometry::Projection* inForce = project->getProjection();
    // Same order as in cleanup, done by hand because this project is not held in project_: fetch
    // the pointer, destroy the project, then delete the projection. The global is cleared by
    // cleanup afterwards.
    loaded.reset();
    delete inForce;
}

// Pins down the names, argument types, order and access of the signals and slots. Connections made
// by signature are resolved at run time, so a renamed slot would still compile and simply not
// connect.
void TestProject::metaObject()
{
    const QStringList expected{
        // signals
        "sigSetTime(MyTime)", "sigStatusBar(QString,int)", "sigChangeLayerVisibility(QString,bool)",
        "sigChangeLayerOpacity(QString,double)", "sigChangeViewGridVisibility(bool)", "sigChangeViewGridColor(QColor)",
        // slots
        "slotToggleSatellitesVisible()", "slotToggleStationsVisible()", "slotEnableTrack(QString,bool)",
        "slotSetTrackWindow(QString,MyDuration,MyDuration)", "slotEnableStationLinksForSatellite(QString,bool)",
        "slotEnablePlanetographicGrid(QString,bool)", "slotEnableAimContour(QString,bool)",
        "slotEnableSensorTrace(QString,bool)", "slotChangeLayerVisibility(QString,bool)",
        "slotChangeLayerOpacity(QString,double)", "slotEnableSatelliteFrameAxes(QString,bool)",
        "slotEnableInertialFrameAxes(QString,bool)", "slotEnableQSWFrameAxes(QString,bool)",
        "slotEnableStation(QString,bool)", "slotEnableStationText(QString,bool)", "slotEnableAllStation(QString,bool)",
        "slotEnableAllStationText(QString,bool)", "slotEnableAllSensorStationContour(QString,bool)",
        "slotEnableAllSensorStationSurface(QString,bool)", "slotEnableAllStationSatelliteLinks(QString,bool)",
        "slotEnableAllStationSatelliteLinksTexts(QString,bool)", "slotEnablePOI(QString,bool)",
        "slotEnablePOIText(QString,bool)", "slotEnableAllPOI(QString,bool)", "slotEnableAllPOIText(QString,bool)",
        "slotChangePOIIconColor(QString,QColor)", "slotEnableROI(QString,bool)", "slotEnableROIText(QString,bool)",
        "slotEnableAllROI(QString,bool)", "slotEnableAllROIText(QString,bool)", "slotEnableROIContour(QString,bool)",
        "slotEnableROIFill(QString,bool)", "slotEnableAllROIContour(QString,bool)",
        "slotEnableAllROIFill(QString,bool)", "slotChangeROIFillOpacity(QString,int)",
        "slotChangeROIContourColor(QString,QColor)", "slotChangeROIContourWidth(QString,float)",
        "slotHierarchyVisibility(QString,bool)", "slotEnableVisibilityCircle(QString,bool)",
        "slotEnableEclipseCircle(QString,bool)", "slotEnableSubEntityPoint(QString,bool)",
        "slotSetEventsVisible(QString,QStringList)", "slotSetStarTrackList(QStringList)",
        "slotSetSensorGeometrySectionCount(uint)", "slotSetSensorCoverageSignificantThreshold(double)",
        "slotSetSensorCoverageMergingThreshold(double)", "slotSetSensorCoverageNadirOptimization(bool)",
        "slotSetTrackSamplingResolution(int)", "slotChangeStationSatelliteLinksTextFont(QFont)",
        "slotChangeStationSatelliteLinksTextFormat(QString)",
        "slotCreateROI(QString,QString,QStringList,Graphics::Scene*,Carto::Updater*)",
        "slotEnableAllMask(QString,bool)", "slotEnableAllMaskText(QString,bool)", "slotEnableMaskPoint(QString,bool)",
        "slotEnableMaskPointText(QString,bool)", "slotEnableMaskLine(QString,bool)",
        "slotEnableMaskLineText(QString,bool)", "slotEnableMaskSurface(QString,bool)",
        "slotEnableMaskSurfaceText(QString,bool)", "slotEnableMaskSurfaceOutline(QString,bool)",
        "slotEnableMaskSurfaceFill(QString,bool)", "slotChangeClusterSymbol(QString,QString)",
        "slotChangeClusterVisibility(QString,QString)", "slotChangeVisualizerVisibility(QString,bool)",
        "slotOnSimulationTimeModeChanged(bool)"};

    const QMetaObject& meta = Project::staticMetaObject;
    QCOMPARE(meta.className(), "Orbiscan::Carto::Project");
    QCOMPARE(meta.superClass(), &QObject::staticMetaObject);
    QStringList found;
    // Starts at methodOffset to leave out what QObject declares. Signals come before slots in a
    // meta-object, each group in declaration order, and the expected list is laid out the same
    // way.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        found << QString::fromLatin1(meta.method(i).methodSignature());
    // An exact comparison of the two lists, so an added, removed or reordered method fails. Giving
    // a slot a default argument would fail too, since the meta-object then lists a shorter
    // signature as well.
    QCOMPARE(found, expected);
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Six is the number of entries under "signals" in the expected list and has to change
        // together with it.
        const bool isSignal = i - meta.methodOffset() < 6;
        QCOMPARE(method.methodType(), isSignal ? QMetaMethod::Signal : QMetaMethod::Slot);
        // The final entry, slotOnSimulationTimeModeChanged, is the one protected slot. The
        // position identifies it, so a slot added behind it would be checked against the wrong
        // access.
        const bool last = i == meta.methodCount() - 1;
        if (!isSignal)
            QCOMPARE(method.access(), last ? QMetaMethod::Protected : QMetaMethod::Public);
    }
    // The time types are known to the meta-object, so that they can be queued.
    const QMetaMethod setTime = meta.method(meta.indexOfSignal("sigSetTime(MyTime)"));
    // A parameter whose type the meta-object system does not know would report the unknown type
    // here, and a queued call could not copy the argument.
    QCOMPARE(setTime.parameterType(0), qMetaTypeId<MyTime>());
    const QMetaMethod window = meta.method(meta.indexOfSlot("slotSetTrackWindow(QString,MyDuration,MyDuration)"));
    QCOMPARE(window.parameterType(1), qMetaTypeId<MyDuration>());
    QCOMPARE(window.parameterType(2), qMetaTypeId<MyDuration>());
}

// The practical side of the type checks in metaObject: a MyTime is sent through a real queued
// connection and has to arrive unchanged.
void TestProject::timeTypesCrossQueuedConnections()
{
    ProjectBuilder builder(&factory_);
    project_ = takeProject(builder);
    QVERIFY(project_);
    MyTime received;
    // Serves as context for the lambda: a queued call needs an object whose thread receives it,
    // and the connection ends when that object is destroyed.
    QObject receiver;
    QObject::connect(
        project_.get(), &Project::sigSetTime, &receiver, [&](MyTime time) { received = time; }, Qt::QueuedConnection);
    // Created before the signal is emitted, since Qt reports an argument type it cannot queue as a
    // warning and drops the call.
    MessageLog log;
    // Has a fraction of a day, so a transfer that kept whole days alone would be noticed.
    const MyTime sent = MyTime::fromJD1950(27000.25);
    emit project_->sigSetTime(sent);
    // The emission merely posts the call. The lambda runs when the events are processed, and
    // without this line received would still hold its initial value.
    QCoreApplication::processEvents();
    QVERIFY(received == sent);
    QVERIFY(log.warnings().isEmpty());
}

// Pairs a signal of App::TimeLoop with the project method it drives. The names do not always
// match, as in sigTrackSamplingResolutionChanged and slotSetTrackSamplingResolution, so the pairs
// are written out. In the first two the receiver is a signal of the project, which passes the call
// on.
void TestProject::wiringFromTimeLoop_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QByteArray>("receiver");
    // The controller's rows whose receiver is the project, in its order.
    const QList<QPair<const char*, const char*>> rows{
        {"sigViewGridVisibilityChanged(bool)", "sigChangeViewGridVisibility(bool)"},
        {"sigViewGridColorChanged(QColor)", "sigChangeViewGridColor(QColor)"},
        {"sigSimulationTimeModeChanged(bool)", "slotOnSimulationTimeModeChanged(bool)"},
        {"sigEnableTrack(QString,bool)", "slotEnableTrack(QString,bool)"},
        {"sigSetTrackWindow(QString,MyDuration,MyDuration)", "slotSetTrackWindow(QString,MyDuration,MyDuration)"},
        {"sigEnableStationLinksForSatellite(QString,bool)", "slotEnableStationLinksForSatellite(QString,bool)"},
        {"sigEnablePlanetographicGrid(QString,bool)", "slotEnablePlanetographicGrid(QString,bool)"},
        {"sigEnableAimContour(QString,bool)", "slotEnableAimContour(QString,bool)"},
        {"sigEnableSensorTrace(QString,bool)", "slotEnableSensorTrace(QString,bool)"},
        {"sigSetEventsVisible(QString,QStringList)", "slotSetEventsVisible(QString,QStringList)"},
        {"sigEnableSatelliteFrameAxes(QString,bool)", "slotEnableSatelliteFrameAxes(QString,bool)"},
        {"sigEnableInertialFrameAxes(QString,bool)", "slotEnableInertialFrameAxes(QString,bool)"},
        {"sigEnableQSWFrameAxes(QString,bool)", "slotEnableQSWFrameAxes(QString,bool)"},
        {"sigEnableStation(QString,bool)", "slotEnableStation(QString,bool)"},
        {"sigEnableStationText(QString,bool)", "slotEnableStationText(QString,bool)"},
        {"sigEnableAllStation(QString,bool)", "slotEnableAllStation(QString,bool)"},
        {"sigEnableAllStationText(QString,bool)", "slotEnableAllStationText(QString,bool)"},
        {"sigEnableAllSensorStationContour(QString,bool)", "slotEnableAllSensorStationContour(QString,bool)"},
        {"sigEnableAllSensorStationSurface(QString,bool)", "slotEnableAllSensorStationSurface(QString,bool)"},
        {"sigEnableAllStationSatelliteLinks(QString,bool)", "slotEnableAllStationSatelliteLinks(QString,bool)"},
        {"sigEnableAllStationSatelliteLinksTexts(QString,bool)",
         "slotEnableAllStationSatelliteLinksTexts(QString,bool)"},
        {"sigEnablePOI(QString,bool)", "slotEnablePOI(QString,bool)"},
        {"sigEnablePOIText(QString,bool)", "slotEnablePOIText(QString,bool)"},
        {"sigEnableAllPOI(QString,bool)", "slotEnableAllPOI(QString,bool)"},
        {"sigEnableAllPOIText(QString,bool)", "slotEnableAllPOIText(QString,bool)"},
        {"sigChangePOIIconColor(QString,QColor)", "slotChangePOIIconColor(QString,QColor)"},
        {"sigEnableROI(QString,bool)", "slotEnableROI(QString,bool)"},
        {"sigEnableROIText(QString,bool)", "slotEnableROIText(QString,bool)"},
        {"sigEnableAllROI(QString,bool)", "slotEnableAllROI(QString,bool)"},
        {"sigEnableAllROIText(QString,bool)", "slotEnableAllROIText(QString,bool)"},
        {"sigEnableROIContour(QString,bool)", "slotEnableROIContour(QString,bool)"},
        {"sigEnableROIFill(QString,bool)", "slotEnableROIFill(QString,bool)"},
        {"sigEnableAllROIContour(QString,bool)", "slotEnableAllROIContour(QString,bool)"},
        {"sigEnableAllROIFill(QString,bool)", "slotEnableAllROIFill(QString,bool)"},
        {"sigChangeROIFillOpacity(QString,int)", "slotChangeROIFillOpacity(QString,int)"},
        {"sigChangeROIContourColor(QString,QColor)", "slotChangeROIContourColor(QString,QColor)"},
        {"sigChangeROIContourWidth(QString,float)", "slotChangeROIContourWidth(QString,float)"},
        {"sigEnableAllMask(QString,bool)", "slotEnableAllMask(QString,bool)"},
        {"sigEnableAllMaskText(QString,bool)", "slotEnableAllMaskText(QString,bool)"},
        {"sigEnableMaskPoint(QString,bool)", "slotEnableMaskPoint(QString,bool)"},
        {"sigEnableMaskPointText(QString,bool)", "slotEnableMaskPointText(QString,bool)"},
        {"sigEnableMaskLine(QString,bool)", "slotEnableMaskLine(QString,bool)"},
        {"sigEnableMaskLineText(QString,bool)", "slotEnableMaskLineText(QString,bool)"},
        {"sigEnableMaskSurface(QString,bool)", "slotEnableMaskSurface(QString,bool)"},
        {"sigEnableMaskSurfaceText(QString,bool)", "slotEnableMaskSurfaceText(QString,bool)"},
        {"sigEnableMaskSurfaceOutline(QString,bool)", "slotEnableMaskSurfaceOutline(QString,bool)"},
        {"sigEnableMaskSurfaceFill(QString,bool)", "slotEnableMaskSurfaceFill(QString,bool)"},
        {"sigHierarchyVisibility(QString,bool)", "slotHierarchyVisibility(QString,bool)"},
        {"sigEnableVisibilityCircle(QString,bool)", "slotEnableVisibilityCircle(QString,bool)"},
        {"sigEnableEclipseCircle(QString,bool)", "slotEnableEclipseCircle(QString,bool)"},
        {"sigEnableSubEntityPoint(QString,bool)", "slotEnableSubEntityPoint(QString,bool)"},
        {"sigSensorCoverageNadirOptimizationChanged(bool)", "slotSetSensorCoverageNadirOptimization(bool)"},
        {"sigTrackSamplingResolutionChanged(int)", "slotSetTrackSamplingResolution(int)"},
        {"sigStationSatelliteLinksTextFontChanged(QFont)", "slotChangeStationSatelliteLinksTextFont(QFont)"},
        {"sigStationSatelliteLinksTextFormatChanged(QString)", "slotChangeStationSatelliteLinksTextFormat(QString)"},
        {"sigSetStarTrackList(QStringList)", "slotSetStarTrackList(QStringList)"},
        {"sigSensorGeometrySectionCountChanged(uint)", "slotSetSensorGeometrySectionCount(uint)"},
        {"sigSensorCoverageSignificantThresholdChanged(double)", "slotSetSensorCoverageSignificantThreshold(double)"},
        {"sigSensorCoverageMergingThresholdChanged(double)", "slotSetSensorCoverageMergingThreshold(double)"},
        {"sigChangeLayerVisibility(QString,bool)", "slotChangeLayerVisibility(QString,bool)"},
        {"sigChangeLayerOpacity(QString,double)", "slotChangeLayerOpacity(QString,double)"},
        {"sigChangeClusterSymbol(QString,QString)", "slotChangeClusterSymbol(QString,QString)"},
        {"sigChangeClusterVisibility(QString,QString)", "slotChangeClusterVisibility(QString,QString)"},
        {"sigChangeVisualizerVisibility(QString,bool)", "slotChangeVisualizerVisibility(QString,bool)"},
    };
    // The count is used in the row label alone, so the first row is called "25
    // sigViewGridVisibilityChanged(bool)".
    int row = 25;
    for (const auto& r : rows) {
        QTest::addRow("%d %s", row++, r.first) << QByteArray(r.first) << QByteArray(r.second);
    }
}

// Shows for each pair that both ends exist and that Qt accepts the connection. No signal is
// emitted, so what the slots do is not tested here.
void TestProject::wiringFromTimeLoop()
{
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, receiver);
    ProjectBuilder builder(&factory_);
    project_ = takeProject(builder);
    QVERIFY(project_);
    App::TimeLoop timeLoop;

    // The lookup compares the text exactly, so signatures in the table have to be in normalized
    // form: no spaces, no const references. An unknown one gives -1, and the message then shows
    // which it was.
    const int signalIndex = timeLoop.metaObject()->indexOfSignal(signal.constData());
    QVERIFY2(signalIndex >= 0, signal.constData());
    // Searches signals and slots together, because some receivers are signals; indexOfSlot would
    // miss those.
    const int receiverIndex = project_->metaObject()->indexOfMethod(receiver.constData());
    QVERIFY2(receiverIndex >= 0, receiver.constData());
    const QMetaMethod from = timeLoop.metaObject()->method(signalIndex);
    // Connecting through the meta-method is not subject to C++ access rules, so the protected
    // slotOnSimulationTimeModeChanged can be reached like the public ones.
    const QMetaMethod to = project_->metaObject()->method(receiverIndex);
    // Connecting by meta-method compares the argument types by name, as a connection by
    // signature does.
    QVERIFY(QObject::connect(&timeLoop, from, project_.get(), to));
}

// Creates a QCoreApplication, which processEvents needs, without requiring a display. The
// generated moc source included below supplies the meta-object of TestProject, as the class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestProject)
#include "tst_Project.moc"
