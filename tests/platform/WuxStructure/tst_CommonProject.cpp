/*
 * Checks the project object and what callers read from it: resolved paths, the project's own
 * application, the initial states, and the properties fetched from those through a helper. A state
 * is looked up by application id and a property by name; what is not there comes back as null or
 * as an invalid variant, so callers must test for it. Calls that create a missing item do so once
 * and keep that item afterwards. The variant tests pin down conversions that depend on the Qt
 * meta-type system.
 */
#include <ChoiceHandler_t.h>
#include <CommonApplication.h>
#include <CommonFactory.h>
#include <CommonProject.h>
#include <ProjectBuilder.h>
#include <State.h>
#include <StateHelper.h>
#include <StateInstant.h>
#include <StateProp.h>

#include <QtTest>

#include <memory>

class TestCommonProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolve_data();
    void resolve();
    void selfApplicationIsNeverNull();
    void addAppToStatesOnce();
    void stateHelperReadsTheInitialState();
    void choiceInAVariant();
    void variantConversionsCallersRelyOn_data();
    void variantConversionsCallersRelyOn();
    void noTimeSettings();
};

void TestCommonProject::resolve_data()
{
    QTest::addColumn<QString>("projectFile");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // The directories need not exist on the test machine, since it is the resulting path that is
    // compared.
    QTest::newRow("bare name against the project's directory") << "/missions/alpha/project.xml"
                                                               << "shot.png"
                                                               << "/missions/alpha/shot.png";
    QTest::newRow("relative path") << "/missions/alpha/project.xml"
                                   << "data/poi.txt"
                                   << "/missions/alpha/data/poi.txt";
    QTest::newRow("parent directory") << "/missions/alpha/project.xml"
                                      << "../beta/x.txt"
                                      << "/missions/beta/x.txt";
    QTest::newRow("absolute path kept") << "/missions/alpha/project.xml"
                                        << "/tmp/x.png"
                                        << "/tmp/x.png";
    // Joining an empty path with the project's directory would give the directory itself; the
    // result has to stay recognisable as not set.
    QTest::newRow("empty path stays empty") << "/missions/alpha/project.xml"
                                            << ""
                                            << "";
}

void TestCommonProject::resolve()
{
    QFETCH(QString, projectFile);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    CommonFactory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    project->setProjectFileInfo(QFileInfo(projectFile));
    const QFileInfo resolved = project->resolve(QFileInfo(path));
    QCOMPARE(resolved.filePath(), expected);
    if (!expected.isEmpty())
        QVERIFY(resolved.isAbsolute());
}

void TestCommonProject::selfApplicationIsNeverNull()
{
    CommonFactory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    project->setApplicationId(12);
    // Nothing was added for id 12, so the getter has to create the application, with no title and
    // a title index of -1, and enter it in the list. A second call returns the same object and the
    // list stays at one.
    CommonApplication* self = project->getSelfApplication();
    QVERIFY(self);
    QCOMPARE(self->getId(), 12);
    QCOMPARE(self->getTitleIndex(), -1);
    QCOMPARE(self->getTitle(), QString());
    QCOMPARE(project->getSelfApplication(), self); // created once
    QCOMPARE(project->getApplicationList().size(), 1);
}

void TestCommonProject::addAppToStatesOnce()
{
    CommonFactory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    project->setApplicationId(3);
    QVERIFY(!project->getInitStateInstant()->findState(3));
    project->addAppToStates(project->getSelfApplication(), nullptr);
    State* state = project->getInitStateInstant()->findState(3);
    QVERIFY(state);
    QVERIFY(state->getProps().isEmpty());
    QVERIFY(!state->findProp("SceneReference"));
    // The property marks the state. If the second addAppToStates() replaced the state or added
    // another, the pointer, the property or the count below would differ.
    state->addProp(new StateProp(project.get(), "MapProjection", "Polar"));
    project->addAppToStates(project->getSelfApplication(), nullptr);
    QCOMPARE(project->getInitStateInstant()->findState(3), state); // not replaced
    QVERIFY(state->findProp("MapProjection"));
    QCOMPARE(project->getInitStateInstant()->getStates().size(), 1);
}

void TestCommonProject::stateHelperReadsTheInitialState()
{
    ProjectBuilder b;
    // Two applications hold the same property, so the helper must select by id: 4 gives 5000, not
    // the 10 stored for 9.
    b.setInitialStateProperty(4, "MaxStarCount", QVariant(qlonglong(5000)));
    b.setInitialStateProperty(9, "MaxStarCount", QVariant(qlonglong(10)));
    const Structure::StateHelper helper(b.project(), 4);
    bool ok = false;
    QCOMPARE(helper.getStateProperty("MaxStarCount").toLongLong(&ok), 5000LL);
    QVERIFY(ok);
    // An unknown name, an application without a state and a null project each end in an invalid
    // variant rather than a failure.
    QVERIFY(!helper.getStateProperty("MinStarCount").isValid());
    QVERIFY(!Structure::StateHelper(b.project(), 5).getStateProperty("MaxStarCount").isValid());
    QVERIFY(!Structure::StateHelper(nullptr, 4).getStateProperty("MaxStarCount").isValid());
}

void TestCommonProject::choiceInAVariant()
{
    const QVariant value = QVariant::fromValue(ChoiceHandler_t(6, "Earth|Kourou"));
    QCOMPARE(QMetaType::typeName(value.userType()), "ChoiceHandler_t");
    // The type must be registered under its name: the run-time look-up by text has to find the
    // same id as the compile-time one.
    QCOMPARE(QMetaType::type("ChoiceHandler_t"), qMetaTypeId<ChoiceHandler_t>());
    QVERIFY(value.canConvert(qMetaTypeId<ChoiceHandler_t>()));
    const ChoiceHandler_t copy = value.value<ChoiceHandler_t>();
    QCOMPARE(copy.getType(), 6);
    QCOMPARE(copy.toString(), QStringLiteral("Earth|Kourou"));
    QVERIFY(!QVariant(1.5).canConvert(qMetaTypeId<ChoiceHandler_t>()));
    const ChoiceHandler_t empty;
    QCOMPARE(empty.getType(), 0);
    QVERIFY(empty.toString().isEmpty());
}

void TestCommonProject::variantConversionsCallersRelyOn_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("convertible");
    QTest::addColumn<double>("asDouble");

    QTest::newRow("a number as text converts") << QVariant("45.5") << true << 45.5;
    QTest::newRow("a non-number text is convertible and yields 0") << QVariant("wide") << true << 0.0;
    QTest::newRow("a double") << QVariant(12.25) << true << 12.25;
    QTest::newRow("a choice is not a double") << QVariant::fromValue(ChoiceHandler_t(2, "Default")) << false << 0.0;
}

void TestCommonProject::variantConversionsCallersRelyOn()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, convertible);
    QFETCH(double, asDouble);

    ProjectBuilder b;
    b.setInitialStateProperty(1, "FieldOfView", stored);
    const QVariant read = Structure::StateHelper(b.project(), 1).getStateProperty("FieldOfView");
    QCOMPARE(read.canConvert<double>(), convertible);
    // The choice row's 0.0 is not compared, since no conversion to double exists for it.
    if (convertible)
        QCOMPARE(read.toDouble(), asDouble);
}

void TestCommonProject::noTimeSettings()
{
    CommonFactory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    // A new project has no valid start time and no sky, and its application id is -1 until one is
    // set.
    QVERIFY(!project->getStartTime().isValid());
    QVERIFY(!project->isRealTime());
    QVERIFY(!project->isTimeUnbounded());
    QVERIFY(!project->getSky());
    QVERIFY(project->getBodyListSunFirst().isEmpty());
    QCOMPARE(project->getDataDir().path(), QDir(QString()).path());
    QCOMPARE(project->getApplicationId(), -1);
}

QTEST_GUILESS_MAIN(TestCommonProject)
#include "tst_CommonProject.moc"
