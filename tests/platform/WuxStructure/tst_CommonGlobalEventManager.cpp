/*
 * Checks how events travel from small text files into the event manager of a single satellite.
 * Before each test, init() builds a project with Earth and two satellites, OTHER and SAT. A test
 * then writes files into a temporary directory, has the global manager load them by relative name
 * and an "Earth|SAT" style path, and reads the events back from the satellite's own manager.
 * Library messages end up in recorder_, so tests can count them. The directory and the factory are
 * shared by all tests, while the project is rebuilt each time.
 */
#include <CommonBody.h>
#include <CommonEvent.h>
#include <CommonEventManager.h>
#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonFactory.h>
#include <CommonFileCcsds.h>
#include <CommonGlobalEventManager.h>
#include <CommonProject.h>
#include <CommonSatellite.h>

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Collects what the library reports instead of logging it.
class Recorder : public MessageHandler
{
public:
    void handleMessage(const QString& text, const QString&) override { messages << text; }
    QStringList messages;
};

MyTime at(const char* text)
{
    return MyTime::fromCcsdsString(QLatin1String(text));
}

// Keeps the order of the list as well as duplicate and empty names, so a comparison with the
// result checks order and count too.
QStringList names(const QList<CommonEvent*>& events)
{
    QStringList result;
    for (const CommonEvent* e : events)
        result << e->getName();
    return result;
}
} // namespace

// Qt Test calls init() and cleanup() around each test and each data row, and feeds periods() from
// periods_data(). It finds these slots by name, so renaming one silently changes what runs.
class TestCommonGlobalEventManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadsEventsInDateOrder();
    void periods_data();
    void periods();
    void typesAndVisibility();
    void reloadAndUnload();
    void badFileKeepsNothing();
    void onlyRegisteredManagersGetEvents();
    void managerLookUpsFollowTheTreeAndTheRegistry();
    void projectEventFiles();

private:
    QString write(const QString& name, const QString& lines, const QString& object = QString());
    QTemporaryDir dir_;
    CommonFactory factory_;
    std::unique_ptr<CommonProject> project_;
    // The satellites hang in the project's tree, and init() sets both pointers anew; values left
    // over from an earlier test must not be used.
    CommonSatellite* satellite_ = nullptr;
    CommonSatellite* other_ = nullptr;
    CommonGlobalEventManager* global_ = nullptr;
    Recorder recorder_;
};

QString TestCommonGlobalEventManager::write(const QString& name, const QString& lines, const QString& object)
{
    QFile f(dir_.filePath(name));
    // Ends the whole run: QVERIFY can't be used here because it returns without a value, and this
    // function returns a QString.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        qFatal("cannot write");
    QString text = QStringLiteral("WUX_EVENT_VERS = 1.0\n");
    if (!object.isEmpty())
        text += QStringLiteral("META_START\nOBJECT_NAME = %1\nTIME_SYSTEM = UTC\nMETA_STOP\n").arg(object);
    f.write((text + lines).toUtf8());
    return name; // relative: resolved against the project file's directory
}

void TestCommonGlobalEventManager::init()
{
    project_.reset(factory_.newProject());
    // No test creates mission.xml; its path only supplies the directory for relative file names.
    project_->setProjectFileInfo(QFileInfo(dir_.filePath(QStringLiteral("mission.xml"))));
    CommonBody* earth = factory_.newBody(project_.get());
    earth->setName(QStringLiteral("Earth"));
    project_->addBody(earth);
    // The order matters: OTHER is added first and gets index 0, SAT gets index 1. The column
    // checks depend on this. Looping over the addresses of the members lets the body assign them.
    for (CommonSatellite** s : {&other_, &satellite_}) {
        *s = factory_.newSatellite(project_.get());
        earth->addChildEntity(*s);
        (*s)->setEventManager(factory_.newEventManager(project_.get(), *s));
    }
    other_->setName(QStringLiteral("OTHER"));
    satellite_->setName(QStringLiteral("SAT"));
    global_ = factory_.newGlobalEventManager(project_.get());
    project_->setGlobalEventManager(global_);
    // Takes global_ as an argument, so the global manager has to exist first.
    project_->setEventTypeManager(factory_.newEventTypeManager(project_.get(), global_));
    // recorder_ outlives the project, so messages of the previous test have to go before the
    // counts mean anything.
    recorder_.messages.clear();
    global_->setRelayTarget(&recorder_);
}

void TestCommonGlobalEventManager::cleanup()
{
    // Members are destroyed in reverse order of declaration, recorder_ before project_. Resetting
    // here ends the project while its relay target still exists.
    project_.reset();
}

void TestCommonGlobalEventManager::loadsEventsInDateOrder()
{
    // The dates are out of order on purpose: 02:00, 01:00, 03:00. Quotes keep spaces and the comma
    // inside one field, and the last event has an empty name.
    const QString file = write(QStringLiteral("passes.txt"),
                               QStringLiteral("2024-01-01T02:00:00 LOS \"Pass 1 end\"\n"
                                              "2024-01-01T01:00:00 AOS \"Pass 1\" \"first pass, station A\"\n"
                                              "2024-01-01T03:00:00 AOS \"\"\n"));
    CommonFileCcsds* handle = global_->loadFile(file, QStringLiteral("Earth|SAT"));
    QVERIFY(handle);
    QVERIFY2(recorder_.messages.isEmpty(), qPrintable(recorder_.messages.join('\n')));
    CommonEventManager* manager = satellite_->getEventManager();
    QCOMPARE(global_->getEventManager(satellite_), manager);
    QCOMPARE(global_->getFileManagers().values(handle), QList<CommonEventManager*>{manager});
    const QList<CommonEvent*> events = manager->getAllEvents(0);
    // Argument 0 asks for date order, so the 01:00 event moves to the front. The event with the
    // empty name is kept, not dropped.
    QCOMPARE(names(events), (QStringList{"Pass 1", "Pass 1 end", ""}));
    QCOMPARE(events.at(0)->getDate(), at("2024-01-01T01:00:00"));
    QCOMPARE(events.at(0)->getDesc(), QStringLiteral("first pass, station A"));
    QCOMPARE(events.at(0)->getFullName(), QStringLiteral("Earth|SAT|Pass 1"));
    QCOMPARE(events.at(0)->getType()->getTypeName(), QStringLiteral("AOS"));
    // The cast gives both sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(events.at(0)->getEntity(), static_cast<const IconProvider*>(satellite_));
    QCOMPARE(events.at(0)->getFile(), handle);
    QCOMPARE(names(manager->getAllEvents(1)), (QStringList{"Pass 1 end", "Pass 1", ""})); // file order
    QVERIFY(other_->getEventManager()->getAllEvents(0).isEmpty());
}

// Each row is a period applied to the events a at 01:00, b at 02:00 and c at 03:00 that periods()
// loads.
void TestCommonGlobalEventManager::periods_data()
{
    QTest::addColumn<MyTime>("from");
    QTest::addColumn<MyTime>("to");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("start included, end excluded")
        << at("2024-01-01T01:00:00") << at("2024-01-01T03:00:00") << QStringList{"a", "b"};
    QTest::newRow("all") << at("2024-01-01") << at("2024-01-02") << QStringList{"a", "b", "c"};
    // One millisecond past 01:00 already drops a, and an end one millisecond past 02:00 still lets
    // b in.
    QTest::newRow("just after an event") << at("2024-01-01T01:00:00.001") << at("2024-01-01T02:00:00.001")
                                         << QStringList{"b"};
    // Event a lies exactly on 01:00, yet the excluded end wins when both bounds are equal.
    QTest::newRow("empty period") << at("2024-01-01T01:00:00") << at("2024-01-01T01:00:00") << QStringList{};
    QTest::newRow("reversed period") << at("2024-01-01T03:00:00") << at("2024-01-01T01:00:00") << QStringList{};
    QTest::newRow("before every event") << at("2023-01-01") << at("2024-01-01T01:00:00") << QStringList{};
}

void TestCommonGlobalEventManager::periods()
{
    QFETCH(MyTime, from);
    QFETCH(MyTime, to);
    QFETCH(QStringList, expected);
    global_->loadFile(write(QStringLiteral("abc.txt"), QStringLiteral("2024-01-01T01:00:00 T a\n"
                                                                      "2024-01-01T02:00:00 T b\n"
                                                                      "2024-01-01T03:00:00 T c\n")),
                      QStringLiteral("Earth|SAT"));
    QCOMPARE(names(satellite_->getEventManager()->getPeriodEvents(from, to)), expected);
}

void TestCommonGlobalEventManager::typesAndVisibility()
{
    global_->loadFile(write(QStringLiteral("types.txt"), QStringLiteral("2024-01-01T01:00:00 AOS x\n"
                                                                        "2024-01-01T02:00:00 LOS y\n")),
                      QStringLiteral("Earth|SAT"));
    CommonEventTypeManager* types = project_->getEventTypeManager();
    // The visibility calls take the satellite's position in the project's list, not the column, so
    // the offset is subtracted. For SAT this gives 1.
    const int index = types->column(satellite_) - CommonEventTypeManager::_ENTITY_DECORATIONS_COLUMN_OFFSET_;
    QCOMPARE(index, project_->getSatelliteList().indexOf(satellite_));
    QCOMPARE(types->column(other_) - CommonEventTypeManager::_ENTITY_DECORATIONS_COLUMN_OFFSET_, 0);
    // Nothing declares these types beforehand; loading the file has created them below the root
    // type.
    CommonEventType* aos = types->findType(QStringLiteral("AOS"));
    CommonEventType* los = types->findType(QStringLiteral("LOS"));
    QVERIFY(aos && los);
    QCOMPARE(aos->getParentType(), types->getRootType());
    QCOMPARE(aos->getAppVisibility(index, 0), 2); // never set: shown
    // Setting 1 on the root for this index reaches its child types: AOS now reads 1 instead of 2.
    types->getRootType()->initAppVisibilities(1, index);
    QCOMPARE(aos->getAppVisibility(index, 0), 1);
    // Types in the list become 2; LOS is not in it and stays at 1.
    types->setVisibleTypes(index, 0, QStringList{"AOS"});
    QCOMPARE(aos->getAppVisibility(index, 0), 2);
    QCOMPARE(los->getAppVisibility(index, 0), 1);
    QCOMPARE(los->getAppVisibility(index + 1, 0), 2); // other columns untouched
}

void TestCommonGlobalEventManager::reloadAndUnload()
{
    const QString file = write(QStringLiteral("reload.txt"), QStringLiteral("2024-01-01T01:00:00 T old1\n"
                                                                            "2024-01-01T02:00:00 T old2\n"));
    const QString kept = write(QStringLiteral("kept.txt"), QStringLiteral("2024-01-01T05:00:00 T kept\n"));
    QVERIFY(global_->loadFile(kept, QStringLiteral("Earth|SAT")));
    QVERIFY(global_->loadFile(file, QStringLiteral("Earth|SAT")));
    CommonEventManager* manager = satellite_->getEventManager();
    QCOMPARE(manager->getAllEvents(0).size(), 3);
    // Overwrites the two old events on disk; the manager keeps them until the reload.
    write(QStringLiteral("reload.txt"), QStringLiteral("2024-01-01T03:00:00 T new\n"));
    CommonFileCcsds* handle = global_->reloadFile(file); // same satellite as before
    QVERIFY(handle);
    // Reloading swaps only the events of its own file: old1 and old2 go, kept stays. The new event
    // at 03:00 sorts before kept at 05:00.
    QCOMPARE(names(manager->getAllEvents(0)), (QStringList{"new", "kept"}));
    QCOMPARE(global_->getFileManagers().values(handle), QList<CommonEventManager*>{manager});
    QVERIFY(global_->unloadFile(file));
    QCOMPARE(names(manager->getAllEvents(0)), QStringList{"kept"});
    QVERIFY(!global_->unloadFile(file)); // not loaded any more
    QVERIFY(!global_->findLoadedFile(file));
    QCOMPARE(global_->getFileManagers().size(), 1);
}

void TestCommonGlobalEventManager::badFileKeepsNothing()
{
    const QString file = write(QStringLiteral("bad.txt"), QStringLiteral("2024-01-01T01:00:00 T fine\n"
                                                                         "2024-02-30T01:00:00 T broken\n"));
    QVERIFY(!global_->loadFile(file, QStringLiteral("Earth|SAT")));
    QVERIFY(satellite_->getEventManager()->getAllEvents(0).isEmpty());
    QCOMPARE(recorder_.messages.size(), 1);
    QVERIFY2(recorder_.messages.at(0).contains(QStringLiteral("bad.txt, line 3: bad time tag")),
             qPrintable(recorder_.messages.at(0)));
    QVERIFY(!global_->loadFile(QStringLiteral("absent.txt"), QStringLiteral("Earth|SAT")));
    QVERIFY(global_->getFileManagers().isEmpty());
}

// The steps build on each other, so their order matters. Look-ups are repeated after each change,
// so that an outdated kept result would fail the test.
void TestCommonGlobalEventManager::managerLookUpsFollowTheTreeAndTheRegistry()
{
    // The look-ups are kept between calls: each change of the tree or of the registry shows.
    CommonEventTypeManager* types = project_->getEventTypeManager();
    const int offset = CommonEventTypeManager::_ENTITY_DECORATIONS_COLUMN_OFFSET_;
    CommonEventManager* own = satellite_->getEventManager();
    QCOMPARE(global_->getEventManager(satellite_), own);
    QCOMPARE(types->column(satellite_), offset + 1);

    auto* earth = dynamic_cast<CommonBody*>(satellite_->getParentPart());
    CommonSatellite* third = factory_.newSatellite(project_.get());
    third->setName(QStringLiteral("THIRD"));
    third->setEventManager(factory_.newEventManager(project_.get(), third));
    // The satellite already has its manager, but the look-up finds it only once the satellite is
    // in the project's tree.
    QVERIFY(!global_->getEventManager(third)); // not in the project yet
    QCOMPARE(types->column(third), -1);
    earth->addChildEntity(third);
    QCOMPARE(global_->getEventManager(third), third->getEventManager());
    QCOMPARE(types->column(third), offset + 2);

    // A manager replaced in its satellite.
    CommonEventManager* replacement = factory_.newEventManager(project_.get(), satellite_);
    // Needs no explicit registration: the next look-up must already return the replacement.
    satellite_->setEventManager(replacement);
    QCOMPARE(global_->getEventManager(satellite_), replacement);

    // Out of the registry and back.
    global_->unregisterEventManager(replacement);
    QVERIFY(!global_->getEventManager(satellite_));
    global_->registerEventManager(replacement);
    QCOMPARE(global_->getEventManager(satellite_), replacement);

    // A satellite that leaves the project takes its manager and its column along.
    delete other_;
    other_ = nullptr;
    // With OTHER gone the later satellites move up by one: SAT from 1 to 0, THIRD from 2 to 1.
    QCOMPARE(types->column(satellite_), offset);
    QCOMPARE(types->column(third), offset + 1);
    // Detach first, then take ownership; otherwise the satellite would still be in the project's
    // tree while the unique_ptr owns it.
    third->setParentPart(nullptr);
    std::unique_ptr<CommonSatellite> detached(third);
    QVERIFY(!global_->getEventManager(third));
    QCOMPARE(global_->getEventManagers(), QList<CommonEventManager*>{replacement});
}

void TestCommonGlobalEventManager::onlyRegisteredManagersGetEvents()
{
    CommonEventManager* manager = satellite_->getEventManager();
    global_->unregisterEventManager(manager);
    QVERIFY(!global_->getEventManager(satellite_));
    QCOMPARE(global_->getEventManagers(), QList<CommonEventManager*>{other_->getEventManager()});
    // Loading still returns a handle, because the file itself is readable; the events just reach
    // no manager, which is reported once. An unknown satellite name below behaves the same way.
    QVERIFY(global_->loadFile(write(QStringLiteral("u.txt"), QStringLiteral("2024-01-01T01:00:00 T e\n")),
                              QStringLiteral("Earth|SAT")));
    QVERIFY(manager->getAllEvents(0).isEmpty());
    QCOMPARE(recorder_.messages.size(), 1); // "no event manager"
    QVERIFY(global_->loadFile(write(QStringLiteral("n.txt"), QStringLiteral("2024-01-01T01:00:00 T e\n")),
                              QStringLiteral("Earth|NOBODY")));
    QCOMPARE(recorder_.messages.size(), 2);
}

void TestCommonGlobalEventManager::projectEventFiles()
{
    global_->addProjectEventFile(
        write(QStringLiteral("p1.txt"), QStringLiteral("2024-01-01T01:00:00 T one\n"), QStringLiteral("Earth|OTHER")),
        QString()); // the satellite from OBJECT_NAME
    global_->addProjectEventFile(write(QStringLiteral("p2.txt"), QStringLiteral("2024-01-01T02:00:00 T two\n")),
                                 QStringLiteral("Earth|SAT"));
    QVERIFY(other_->getEventManager()->getAllEvents(0).isEmpty()); // nothing before loadEvents
    global_->loadEvents();
    QCOMPARE(names(other_->getEventManager()->getAllEvents(0)), QStringList{"one"});
    QCOMPARE(names(satellite_->getEventManager()->getAllEvents(0)), QStringList{"two"});
    // A file that came in through loadEvents() can be unloaded by the same relative name.
    QVERIFY(global_->unloadFile(QStringLiteral("p1.txt")));
    QVERIFY(other_->getEventManager()->getAllEvents(0).isEmpty());
}

// Runs without a window system. The .moc include has to follow because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCommonGlobalEventManager)
#include "tst_CommonGlobalEventManager.moc"
