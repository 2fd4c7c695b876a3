#include <BuiltinLayer.h>
#include <CommonBody.h>
#include <CommonComponent.h>
#include <CommonFactory.h>
#include <CommonGroundStation.h>
#include <CommonNamedObject.h>
#include <CommonProject.h>
#include <CommonSatellite.h>
#include <CommonSensorSatellite.h>
#include <CommonSensorStation.h>
#include <LayerManager.h>
#include <NamedObjectIndex.h>
#include <ProjectBuilder.h>
#include <ProjectEntityHelper.h>

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The full name spelt out from the tree, as the index must know it.
QString fullNameFromTree(const CommonNamedObject* object)
{
    QStringList names{object->getShortName()};
    for (const CommonProjectPart* p = object->getParentPart(); p; p = p->getParentPart())
        if (const auto* named = dynamic_cast<const CommonNamedObject*>(p))
            names.prepend(named->getShortName());
    return names.join(QLatin1Char('|'));
}

// Every named object of the project's tree, in the order of the tree.
QList<CommonNamedObject*> namedObjectsOf(const CommonProject* project)
{
    QList<CommonNamedObject*> all;
    project->walkDescendants([&all](CommonProjectPart* part) {
        if (auto* named = dynamic_cast<CommonNamedObject*>(part))
            all.append(named);
        return true;
    });
    return all;
}

/*
 * The index holds exactly the tree's named objects, each under the full name the tree gives it,
 * objects of one name in the order of the tree; every object's kept full name is that name.
 * Empty when it does, else the first fault.
 */
QString indexAgreesWithTree(const CommonProject* project)
{
    const NamedObjectIndex& index = project->getNamedObjectIndex();
    const QList<CommonNamedObject*> all = namedObjectsOf(project);
    if (index.size() != all.size())
        return QStringLiteral("the index holds %1 objects, the tree %2").arg(index.size()).arg(all.size());
    QHash<QString, QList<CommonNamedObject*>> byName;
    for (CommonNamedObject* named : all) {
        const QString name = fullNameFromTree(named);
        if (named->getFullName() != name)
            return QStringLiteral("kept full name \"%1\" for \"%2\"").arg(named->getFullName(), name);
        byName[name].append(named);
    }
    for (auto it = byName.constBegin(); it != byName.constEnd(); ++it)
        if (index.all(it.key()) != it.value())
            return QStringLiteral("\"%1\" is filed as %2 objects, the tree has %3")
                .arg(it.key())
                .arg(index.all(it.key()).size())
                .arg(it.value().size());
    return QString();
}

// Earth with satellites A (component Bus, sensor Cam) and B and station Kourou; Moon under the
// Earth with satellite C; Mars at the top with nothing.
struct Mission
{
    Mission()
    {
        earth = builder.addBody(QStringLiteral("Earth"), 6378.137);
        moon = builder.addBody(QStringLiteral("Moon"), 1737.4, earth);
        mars = builder.addBody(QStringLiteral("Mars"), 3389.5);
        a = builder.addSatellite(QStringLiteral("A"), earth);
        cam = builder.addSatelliteSensor(QStringLiteral("Cam"), ProjectBuilder::mainComponent(a));
        b = builder.addSatellite(QStringLiteral("B"), earth);
        c = builder.addSatellite(QStringLiteral("C"), moon);
        kourou = builder.addGroundStation(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0);
    }
    CommonProject* project() const { return builder.project(); }
    //! The first object called \a fullName, of any kind (layers and frames have none).
    CommonNamedObject* find(const QString& fullName) const
    {
        return project()->getNamedObjectIndex().first(fullName, [](const CommonNamedObject*) { return true; });
    }
    CommonNamedObject* find(const QString& fullName, int mask) const
    {
        return ProjectEntityHelper(project()).getNamedObjectByFullName(fullName, mask);
    }

    ProjectBuilder builder;
    std::unique_ptr<CommonProjectPart> detached; // a part a change took out of the tree
    CommonBody* earth = nullptr;
    CommonBody* moon = nullptr;
    CommonBody* mars = nullptr;
    CommonSatellite* a = nullptr;
    CommonSensorSatellite* cam = nullptr;
    CommonSatellite* b = nullptr;
    CommonSatellite* c = nullptr;
    CommonGroundStation* kourou = nullptr;
};

using Change = std::function<void(Mission&)>;

// Resolves to the object a row expects under a full name, once the change is made.
using Expected = std::function<CommonNamedObject*(Mission&)>;

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Expected)

class TestNamedObjectIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheTree_data();
    void followsTheTree();
    void firstOfOneNameInTreeOrder();
    void kindsAndTypes_data();
    void kindsAndTypes();
    void kindChangedAfterFiling();
    void fullNameComparedNameByName_data();
    void fullNameComparedNameByName();
    void fullNameIsKeptAndShared();
    void detachedDeepChainKnowsItsFullNames();
    void deletingTheProjectLeavesNothingFiled();
    void satelliteListFollowsTheTree();
};

void TestNamedObjectIndex::followsTheTree_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<Expected>("expected");
    QTest::addColumn<QString>("gone");

    const Expected none = [](Mission&) -> CommonNamedObject* { return nullptr; };
    QTest::newRow("as built") << Change([](Mission&) {}) << "Earth|A|Bus|Cam"
                              << Expected([](Mission& m) { return m.cam; }) << "Earth|Cam";
    QTest::newRow("satellite added") << Change([](Mission& m) {
        m.builder.addSatellite("D", m.mars);
    }) << "Mars|D|Bus" << Expected([](Mission& m) {
        return ProjectBuilder::mainComponent(m.mars->childrenOfType<CommonSatellite>().first());
    }) << "Mars|D|Cam";
    QTest::newRow("renamed") << Change([](Mission& m) { m.a->setName("Alpha"); }) << "Earth|Alpha|Bus|Cam"
                             << Expected([](Mission& m) { return m.cam; }) << "Earth|A|Bus|Cam";
    QTest::newRow("holder renamed") << Change([](Mission& m) { m.earth->setName("Terra"); }) << "Terra|Moon|C"
                                    << Expected([](Mission& m) { return m.c; }) << "Earth|Moon|C";
    QTest::newRow("renamed to an empty name") << Change([](Mission& m) { m.moon->setName(QString()); }) << "Earth||C"
                                              << Expected([](Mission& m) { return m.c; }) << "Earth|Moon|C";
    QTest::newRow("moved to another body") << Change([](Mission& m) { m.a->setParentPart(m.mars); }) << "Mars|A|Bus|Cam"
                                           << Expected([](Mission& m) { return m.cam; }) << "Earth|A|Bus|Cam";
    QTest::newRow("holder moved to the top") << Change([](Mission& m) { m.moon->setParentPart(m.project()); })
                                             << "Moon|C" << Expected([](Mission& m) { return m.c; }) << "Earth|Moon|C";
    QTest::newRow("taken out of the tree") << Change([](Mission& m) {
        m.a->setParentPart(nullptr);
        m.detached.reset(m.a);
    }) << "A|Bus|Cam" << none << "Earth|A|Bus|Cam";
    QTest::newRow("taken out, renamed, put back") << Change([](Mission& m) {
        m.a->setParentPart(nullptr);
        m.a->setName("Alpha");
        m.a->setParentPart(m.moon);
    }) << "Earth|Moon|Alpha|Bus|Cam" << Expected([](Mission& m) { return m.cam; })
                                                  << "A|Bus|Cam";
    QTest::newRow("deleted") << Change([](Mission& m) { delete m.a; }) << "Earth|A" << none << "Earth|A|Bus|Cam";
    QTest::newRow("holder deleted") << Change([](Mission& m) { delete m.moon; }) << "Earth|Moon|C" << none
                                    << "Earth|Moon";
    QTest::newRow("a tree of its own joins") << Change([](Mission& m) {
        // Built apart, then attached whole.
        CommonFactory factory;
        CommonBody* venus = factory.newBody(m.project());
        venus->setName("Venus");
        CommonSatellite* probe = factory.newSatellite(m.project());
        probe->setName("Probe");
        venus->addChildEntity(probe);
        m.project()->addBody(venus);
    }) << "Venus|Probe" << Expected([](Mission& m) {
        auto* venus = dynamic_cast<CommonBody*>(m.find("Venus", CommonNamedObject::eBody));
        return venus ? venus->childrenOfType<CommonSatellite>().value(0) : nullptr;
    }) << "Probe";
    QTest::newRow("under a part without a name") << Change([](Mission& m) {
        // Layers hang under the body's layer manager, which has no name of its own.
        auto* layer = new Structure::Layers::BuiltinLayer(m.project(), "Blue Marble");
        m.earth->getLayerManager()->addLayer(layer);
        m.earth->setName("Terra");
    }) << "Terra|Blue Marble" << Expected([](Mission& m) { return m.earth->getLayerManager()->getLayers().value(0); })
                                                 << "Earth|Blue Marble";
    QTest::newRow("holder without a name moved") << Change([](Mission& m) {
        m.earth->getLayerManager()->addLayer(new Structure::Layers::BuiltinLayer(m.project(), "Blue Marble"));
        Structure::Layers::LayerManager* manager = m.earth->getLayerManager();
        manager->setParentPart(m.mars);
    }) << "Mars|Blue Marble" << Expected([](Mission& m) {
        // The moved manager comes after Mars's own.
        return m.mars->childrenOfType<Structure::Layers::LayerManager>().last()->getLayers().value(0);
    }) << "Earth|Blue Marble";
}

void TestNamedObjectIndex::followsTheTree()
{
    QFETCH(Change, change);
    QFETCH(QString, fullName);
    QFETCH(Expected, expected);
    QFETCH(QString, gone);

    Mission m;
    change(m);
    CommonNamedObject* object = expected(m);
    QCOMPARE(m.find(fullName), object);
    if (object)
        QCOMPARE(object->getFullName(), fullName);
    QCOMPARE(m.find(gone), static_cast<CommonNamedObject*>(nullptr));
    QCOMPARE(indexAgreesWithTree(m.project()), QString());
}

void TestNamedObjectIndex::firstOfOneNameInTreeOrder()
{
    // The tree does not forbid two objects of one full name: the first in the tree's order
    // answers, as a walk of the tree would find it.
    Mission m;
    CommonSatellite* second = m.builder.addSatellite("A", m.earth, "Hull");
    ProjectEntityHelper helper(m.project());
    QCOMPARE(helper.getSatelliteByFullName("Earth|A"), m.a);
    QCOMPARE(m.project()->getNamedObjectIndex().all("Earth|A"), (QList<CommonNamedObject*>{m.a, second}));
    QCOMPARE(indexAgreesWithTree(m.project()), QString());

    // Moved away and back, the first goes to the end of the Earth's children.
    m.a->setParentPart(m.mars);
    m.a->setParentPart(m.earth);
    QCOMPARE(helper.getSatelliteByFullName("Earth|A"), second);
    QCOMPARE(m.project()->getNamedObjectIndex().all("Earth|A"), (QList<CommonNamedObject*>{second, m.a}));

    // A holder comes before what it holds, whatever the names.
    QVERIFY(NamedObjectIndex::precedes(m.earth, m.cam));
    QVERIFY(!NamedObjectIndex::precedes(m.cam, m.earth));
    QVERIFY(NamedObjectIndex::precedes(m.moon, m.mars));

    delete second;
    QCOMPARE(helper.getSatelliteByFullName("Earth|A"), m.a);
    QCOMPARE(indexAgreesWithTree(m.project()), QString());
}

void TestNamedObjectIndex::kindsAndTypes_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("found"); // the short name of what answers, empty for nothing

    QTest::newRow("body, body mask") << "Earth" << 3 << "Earth";
    QTest::newRow("body, satellite mask") << "Earth" << 4 << "";
    QTest::newRow("satellite, mask 7") << "Earth|A" << 7 << "A";
    QTest::newRow("satellite, station mask") << "Earth|A" << 32 << "";
    QTest::newRow("station, mask 39") << "Earth|Kourou" << 39 << "Kourou";
    QTest::newRow("sensor, sensor mask") << "Earth|A|Bus|Cam" << 80 << "Cam";
    QTest::newRow("sensor, satellite mask") << "Earth|A|Bus|Cam" << 4 << "";
    QTest::newRow("station and satellite of one name, satellite mask") << "Earth|Twin" << 4 << "Twin (satellite)";
    QTest::newRow("station and satellite of one name, station mask") << "Earth|Twin" << 32 << "Twin (station)";
    QTest::newRow("unknown name") << "Earth|Z" << ~0 << "";
}

void TestNamedObjectIndex::kindsAndTypes()
{
    QFETCH(QString, fullName);
    QFETCH(int, mask);
    QFETCH(QString, found);

    Mission m;
    // The station first, so that the satellite of the same name comes second in the tree.
    m.builder.addGroundStation("Twin", m.earth, 0.0, 0.0, 0.0, QString());
    m.builder.addSatellite("Twin", m.earth);
    CommonNamedObject* object = m.find(fullName, mask);
    QString answer;
    if (object) {
        answer = object->getShortName();
        if (answer == QLatin1String("Twin"))
            answer += object->getType() == CommonNamedObject::eSatellite ? " (satellite)" : " (station)";
    }
    QCOMPARE(answer, found);

    // The typed look-ups take what is of their type, the first of the name that is.
    ProjectEntityHelper helper(m.project());
    QCOMPARE(helper.getSatelliteByFullName("Earth|Twin")->getType(), CommonNamedObject::eSatellite);
    QCOMPARE(helper.getAnySensorByFullName("Earth|A|Bus|Cam"), static_cast<CommonSensor*>(m.cam));
    QCOMPARE(helper.getAnySensorByFullName("Earth|A"), static_cast<CommonSensor*>(nullptr));
    QCOMPARE(helper.getBodyByFullName("Earth|Moon"), m.moon);
}

void TestNamedObjectIndex::kindChangedAfterFiling()
{
    // The kind is asked at the look-up, not filed: a body that changes kind is found by its new one.
    Mission m;
    m.mars->setBodyType(CommonNamedObject::eBodyWithoutGeometry);
    QCOMPARE(m.find("Mars", CommonNamedObject::eBody), static_cast<CommonNamedObject*>(nullptr));
    QCOMPARE(m.find("Mars", CommonNamedObject::eBodyWithoutGeometry), m.mars);
    QCOMPARE(ProjectEntityHelper(m.project()).getBodyByFullName("Mars"), m.mars);
}

void TestNamedObjectIndex::fullNameComparedNameByName_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("matches");

    // The object "C" under "Earth", then "M|n" (a name holding the separator), then "" (empty).
    QTest::newRow("its full name") << "Earth|M|n||C" << true;
    QTest::newRow("without its top") << "M|n||C" << false;
    QTest::newRow("with more on top") << "Sol|Earth|M|n||C" << false;
    QTest::newRow("the empty name left out") << "Earth|M|n|C" << false;
    QTest::newRow("another separator") << "Earth|M|n|/C" << false;
    QTest::newRow("a longer own name") << "Earth|M|n||CC" << false;
    QTest::newRow("a shorter first name") << "Eart|M|n||C" << false;
    QTest::newRow("empty") << "" << false;
}

void TestNamedObjectIndex::fullNameComparedNameByName()
{
    QFETCH(QString, asked);
    QFETCH(bool, matches);

    Mission m;
    m.moon->setName("M|n");
    CommonBody* unnamed = m.builder.addBody(QString(), 1.0, m.moon);
    CommonSatellite* c = m.builder.addSatellite("C", unnamed);
    // Compared before the name is spelt out, and after.
    QCOMPARE(c->hasFullName(asked), matches);
    QCOMPARE(c->getFullName() == asked, matches);
    QCOMPARE(c->hasFullName(asked), matches);
    QCOMPARE(m.find(asked) == c, matches);
}

void TestNamedObjectIndex::fullNameIsKeptAndShared()
{
    Mission m;
    // Made once: every caller shares the one text.
    const QString first = m.cam->getFullName();
    QCOMPARE(m.cam->getFullName().constData(), first.constData());
    // A rename of a holder gives it a new one, and the old copy is left as it was.
    m.a->setName("Alpha");
    QCOMPARE(m.cam->getFullName(), QStringLiteral("Earth|Alpha|Bus|Cam"));
    QCOMPARE(first, QStringLiteral("Earth|A|Bus|Cam"));
    // Out of the tree the names still follow the holders.
    m.a->setParentPart(nullptr);
    QCOMPARE(m.cam->getFullName(), QStringLiteral("Alpha|Bus|Cam"));
    m.a->setName("A");
    QCOMPARE(m.cam->getFullName(), QStringLiteral("A|Bus|Cam"));
    m.a->setParentPart(m.earth);
    QCOMPARE(m.cam->getFullName(), QStringLiteral("Earth|A|Bus|Cam"));
}

void TestNamedObjectIndex::detachedDeepChainKnowsItsFullNames()
{
    // Far deeper than a call per level would go on a thread's stack; only the names asked for
    // are spelt out (all of them would take gigabytes at this depth).
    CommonFactory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    const int depth = 50000;
    std::unique_ptr<CommonBody> top(factory.newBody(project.get()));
    top->setName("b0");
    CommonBody* deepest = top.get();
    for (int i = 1; i < depth; ++i) {
        CommonBody* body = factory.newBody(project.get());
        body->setName(QStringLiteral("b%1").arg(i));
        deepest->addChildEntity(body);
        deepest = body;
    }
    const QString name = deepest->getFullName();
    QVERIFY(name.startsWith(QLatin1String("b0|b1|b2|")));
    QVERIFY(name.endsWith(QStringLiteral("|b%1").arg(depth - 1)));
    QCOMPARE(name.count(QLatin1Char('|')), depth - 1);
    QCOMPARE(project->getNamedObjectIndex().size(), 0);

    // Joining the project files the whole chain, each under its name.
    project->addBody(top.release());
    QCOMPARE(project->getNamedObjectIndex().size(), depth);
    QCOMPARE(ProjectEntityHelper(project.get()).getBodyByFullName(name), deepest);
}

void TestNamedObjectIndex::deletingTheProjectLeavesNothingFiled()
{
    // A part taken out of the tree before the project goes keeps working without an index.
    Mission m;
    CommonSatellite* kept = m.b;
    kept->setParentPart(nullptr);
    std::unique_ptr<CommonProject> project(m.builder.takeProject());
    std::unique_ptr<CommonSatellite> owner(kept);
    project.reset();
    kept->setName("Kept");
    QCOMPARE(kept->getFullName(), QStringLiteral("Kept"));
    QCOMPARE(ProjectBuilder::mainComponent(kept)->getFullName(), QStringLiteral("Kept|Bus"));
}

void TestNamedObjectIndex::satelliteListFollowsTheTree()
{
    Mission m;
    CommonProject* project = m.project();
    QCOMPARE(project->getSatelliteList(), (QList<CommonSatellite*>{m.a, m.b, m.c}));
    QCOMPARE(project->getSatelliteIndex(m.c), 2);
    CommonSatellite* d = m.builder.addSatellite("D", m.mars);
    QCOMPARE(project->getSatelliteList(), (QList<CommonSatellite*>{m.a, m.b, m.c, d}));
    m.a->setParentPart(m.mars);
    QCOMPARE(project->getSatelliteList(), (QList<CommonSatellite*>{m.b, m.c, d, m.a}));
    QCOMPARE(project->getSatelliteIndex(m.a), 3);
    delete m.c;
    QCOMPARE(project->getSatelliteList(), (QList<CommonSatellite*>{m.b, d, m.a}));
    QCOMPARE(project->getSatelliteIndex(d), 1);
    QCOMPARE(project->getSatelliteIndex(m.kourou), -1);
}

QTEST_GUILESS_MAIN(TestNamedObjectIndex)
#include "tst_NamedObjectIndex.moc"
