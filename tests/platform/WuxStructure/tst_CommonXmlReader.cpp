/*
 * Loads a sample project once and checks the resulting tree: kinds, parents, look-ups, lists,
 * properties, paths and the parts filled in by the reader. The second half feeds the reader small
 * faulty projects, unusable paths, very deep nesting and factories that fail, and checks the text
 * of the error, mostly with its file and line. Counting factories show that a failed load has
 * deleted what it created. The shared project is built with a plain factory, so it does not
 * disturb those counts, and the tests that use it must leave it unchanged.
 */
#include <BuiltinLayer.h>
#include <ChoiceHandler_t.h>
#include <CommonApplication.h>
#include <CommonBody.h>
#include <CommonCluster.h>
#include <CommonComponent.h>
#include <CommonEclipseCircle.h>
#include <CommonEventManager.h>
#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonFactory.h>
#include <CommonFileCcsds.h>
#include <CommonFrame.h>
#include <CommonGroundStation.h>
#include <CommonIcon.h>
#include <CommonLineStyle.h>
#include <CommonMaskLine.h>
#include <CommonMaskPoint.h>
#include <CommonMaskSurface.h>
#include <CommonPOI.h>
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
#include <CommonXmlReader.h>
#include <CyclicTimedTextureLayer.h>
#include <ImageIconLayer.h>
#include <Layer.h>
#include <LayerManager.h>
#include <Link.h>
#include <LocalTileMapLayer.h>
#include <MyException.h>
#include <ProjectEntityHelper.h>
#include <ShapeIconLayer.h>
#include <State.h>
#include <StateInstant.h>
#include <StateProp.h>
#include <TextureLayer.h>
#include <WMSTileMapLayer.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using Kind = CommonNamedObject::WuxObjectTypeEnum_t;

namespace {
// The path is joined at compile time from a macro set by the build. factoryFaults() relies on line
// numbers inside the sample, so lines added to or taken from the file must be followed there.
const QString kSample = QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml");

// A body that counts the live instances, to see that a failed load leaves nothing behind.
class CountedBody : public CommonBody
{
public:
    explicit CountedBody(CommonProject* project)
        : CommonBody(project)
    {
        // Counted once the base part is built. If the base constructor threw, neither this line
        // nor the destructor would run, and the count would still balance.
        ++live;
    }
    ~CountedBody() override { --live; }
    // One count for the whole process, shared by the projects of all counting factories. A test
    // that expects 0 therefore needs the projects made by such factories to be gone.
    static int live;
};
int CountedBody::live = 0;

// Icons too: a decoration's icon waits for its satellite until the end of the file.
class CountedIcon : public CommonIcon
{
public:
    explicit CountedIcon(CommonProject* project)
        : CommonIcon(project)
    {
        ++live;
    }
    ~CountedIcon() override { --live; }
    static int live;
};
int CountedIcon::live = 0;

// Replaces two creation operations, bodies and icons; for the rest the plain classes are made. The
// sun is made by newBody() as well, so it is part of the body count.
class CountingFactory : public CommonFactory
{
public:
    CommonBody* newBody(CommonProject* project) override { return new CountedBody(project); }
    CommonIcon* newIcon(CommonProject* project) override { return new CountedIcon(project); }
};

// Fails in one creation operation, as a derived factory might.
class FaultyFactory : public CountingFactory
{
public:
    // The operation that fails: eThrows makes newSatellite() throw, eNull makes newPOI() return
    // null. The other operation keeps working, so the load runs on up to the chosen fault.
    enum Fault { eThrows, eNull };
    explicit FaultyFactory(Fault fault)
        : fault_(fault)
    {
    }
    CommonSatellite* newSatellite(CommonProject* p) override
    {
        // The text is checked word for word by factoryFaults(), after the file and line the reader
        // puts in front.
        if (fault_ == eThrows)
            throw MyException("no satellite licence");
        return CountingFactory::newSatellite(p);
    }
    CommonPOI* newPOI(CommonProject* p) override { return fault_ == eNull ? nullptr : CountingFactory::newPOI(p); }

private:
    Fault fault_;
};

// Every file under a directory with a digest of its content.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    // A map keyed by path, so that two snapshots compare equal when they hold the same paths with
    // the same digests, in whatever order the directory was walked.
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so that a lock or backup file with a leading dot would be
    // noticed. Directories are walked but not recorded.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is left out of the map.
        if (file.open(QIODevice::ReadOnly))
            files.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}
// Elements nested \a depth deep: each level opens with \a open (its %1 the level), then \a inner,
// then every level closes with \a close.
QString nested(int depth, const QString& open, const QString& close, const QString& inner = QString())
{
    QString xml;
    // Levels are numbered from 0, so a depth of 5000 ends with level 4999. A loop builds the text,
    // which keeps the stack out of play while the input is made.
    for (int i = 0; i < depth; ++i)
        xml += open.arg(i) + QLatin1Char('\n');
    xml += inner;
    for (int i = 0; i < depth; ++i)
        xml += close + QLatin1Char('\n');
    return xml;
}

// Runs \a work on a thread whose stack holds a few hundred calls of the reader at most: a
// reader, a tree walk or a deletion that took one call per level of nesting overflows it.
template <typename Work>
void onSmallStack(Work work)
{
    // QThread::create() wraps the callable, and the pointer frees the thread object once the work
    // is over.
    std::unique_ptr<QThread> thread(QThread::create(work));
    // Has effect on a thread that is yet to start, so it must come before start().
    thread->setStackSize(512 * 1024);
    thread->start();
    // Blocks until the work is done. That lets the caller hand over a lambda that captures its
    // local variables by reference, and read them afterwards.
    thread->wait();
}
} // namespace

class TestCommonXmlReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void treeKindsAndParents_data();
    void treeKindsAndParents();
    void lookUpsWithMasks_data();
    void lookUpsWithMasks();
    void listsInFileOrder();
    void timeAndApplications();
    void initialStateProperties_data();
    void initialStateProperties();
    void satelliteParts();
    void sensorsAndMasks();
    void stationsAndLinks();
    void layers();
    void clusterObjectsByName();
    void pathsResolveAgainstTheProjectFile();
    void missingPartsAreCompleted();
    void readerWritesNothing();

    void errors_data();
    void errors();
    void missingFile();
    void directoryIsNotAProject();
    void unreadableFile();
    void failedLoadLeavesNothing();
    void deepNesting_data();
    void deepNesting();
    void factoryFaults_data();
    void factoryFaults();

private:
    //! Writes \a xml as the project file \a name in the temporary directory; its path, or empty.
    QString writeProject(const QString& name, const QString& xml);

    // Declared before project_ and so destroyed after it: the project keeps a pointer to its
    // factory, which getFactory() returns.
    CommonFactory factory_;
    std::unique_ptr<CommonProject> project_;
    // Holds the faulty projects the tests write; it is removed together with the test object.
    QTemporaryDir tmp_;
};

// Replaces a file of the same name left by an earlier row. An empty result means the file was not
// fully written, which callers check before they load it.
QString TestCommonXmlReader::writeProject(const QString& name, const QString& xml)
{
    const QString path = tmp_.filePath(name);
    QFile file(path);
    // Encoded first, because write() counts bytes: a character outside ASCII takes more than one
    // byte in UTF-8, and the length of the string would not match.
    const QByteArray bytes = xml.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Loads the sample once for the whole class. If the load fails here, QtTest skips the tests, which
// would otherwise use a null project.
void TestCommonXmlReader::initTestCase()
{
    QVERIFY(tmp_.isValid());
    // The reader is a local variable, so the project has to live on without it.
    CommonXmlReader reader;
    project_.reset(reader.loadProject(kSample, &factory_));
    QVERIFY(project_);
}

// Deletes the shared project after the last test, while the application object and the factory
// still exist.
void TestCommonXmlReader::cleanupTestCase()
{
    project_.reset();
}

// The kinds are single bits, so that a mask can ask for several at once: 1 and 2 for bodies, 4 for
// satellites, then doubling up to 512 for clusters. Objects that belong to none of the kinds have
// 0.
void TestCommonXmlReader::treeKindsAndParents_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("parentFullName"); // of the nearest named ancestor; "" at the top

    QTest::newRow("sun, a body without geometry") << "Sun" << 1 << "";
    QTest::newRow("satellite of the sun") << "Sun|Probe" << 4 << "Sun";
    QTest::newRow("top-level body") << "Earth" << 2 << "";
    QTest::newRow("body of kind 1") << "Mars" << 1 << "";
    QTest::newRow("child body") << "Earth|Moon" << 2 << "Earth";
    QTest::newRow("satellite") << "Earth|Explorer" << 4 << "Earth";
    QTest::newRow("main component") << "Earth|Explorer|Bus" << 8 << "Earth|Explorer";
    QTest::newRow("sub-component") << "Earth|Explorer|Bus|Arm" << 8 << "Earth|Explorer|Bus";
    QTest::newRow("satellite sensor") << "Earth|Explorer|Bus|Camera" << 16 << "Earth|Explorer|Bus";
    QTest::newRow("sensor of a sub-component")
        << "Earth|Explorer|Bus|Arm|Spectrometer" << 16 << "Earth|Explorer|Bus|Arm";
    QTest::newRow("ground station") << "Earth|Kourou" << 32 << "Earth";
    QTest::newRow("main station sensor") << "Earth|Kourou|Antenna" << 64 << "Earth|Kourou";
    QTest::newRow("further station sensor") << "Earth|Kourou|Radar" << 64 << "Earth|Kourou";
    QTest::newRow("closed region") << "Earth|Amazon" << 128 << "Earth";
    QTest::newRow("point of interest") << "Earth|Cities" << 256 << "Earth";
    QTest::newRow("point of interest on a child body") << "Earth|Moon|Landing sites" << 256 << "Earth|Moon";
    QTest::newRow("cluster") << "Earth|Debris" << 512 << "Earth";
    // From here on the expected kind is 0. A mask cannot select these objects, so the test finds
    // them through other look-ups.
    QTest::newRow("mask surface") << "Earth|Explorer|Bus|Camera|Zone" << 0 << "Earth|Explorer|Bus|Camera";
    QTest::newRow("layer") << "Earth|Clouds" << 0 << "Earth";
    QTest::newRow("link") << "Kourou-Explorer" << 0 << "";
    QTest::newRow("frame") << "Explorer QSW" << 0 << "";
}

// Finds an object by its full name, then checks its kind, its short name, its project and its
// nearest named ancestor.
void TestCommonXmlReader::treeKindsAndParents()
{
    QFETCH(QString, fullName);
    QFETCH(int, kind);
    QFETCH(QString, parentFullName);

    CommonNamedObject* found = nullptr;
    const ProjectEntityHelper helper(project_.get());
    // ~0 has all bits set and so asks for all kinds, but an object of kind 0 shares no bit even
    // with this mask.
    for (CommonNamedObject* named : helper.getProjectNamedObjectsList(~0)) {
        if (named->getFullName() == fullName)
            found = named;
    }
    if (!found) // objects of no kind are not in a kind list
        found = helper.getLayerByFullName(fullName);
    if (!found)
        found = helper.getVisualizerByFullName(fullName);
    if (!found)
        found = helper.getMaskSurfaceByFullName(fullName);
    if (!found) {
        // Frames are searched by hand in the project's own list, as the last resort after the
        // helper's look-ups.
        for (CommonFrame* frame : project_->getFrameList()) {
            if (frame->getFullName() == fullName)
                found = frame;
        }
    }
    QVERIFY2(found, qPrintable(fullName));
    QCOMPARE(int(found->getType()), kind);
    // The short name is what follows the last separator: Earth|Explorer|Bus gives Bus, and a name
    // without a separator is taken whole.
    QCOMPARE(found->getShortName(), fullName.section(QLatin1Char('|'), -1));
    QCOMPARE(found->project(), project_.get());

    QString parentName;
    // Climbs past parents that are not named objects and stops at the first that is. At the top of
    // the tree the loop runs out and the name stays empty, as the rows for Sun and the link
    // expect.
    for (CommonProjectPart* p = found->getParentPart(); p; p = p->getParentPart()) {
        if (auto* named = dynamic_cast<CommonNamedObject*>(p)) {
            parentName = named->getFullName();
            break;
        }
    }
    QCOMPARE(parentName, parentFullName);
}

// Masks are sums of kind bits: 3 is both body kinds, 7 adds satellites, 39 = 32 + 4 + 2 + 1 adds
// stations to those, and 80 = 64 + 16 takes the sensors of stations and of satellites.
void TestCommonXmlReader::lookUpsWithMasks_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("found");

    QTest::newRow("body with bodies mask 3") << "Earth" << 3 << true;
    QTest::newRow("kind-1 body with mask 3") << "Mars" << 3 << true;
    // Mars has kind 1, and 1 & 2 is 0, so the name exists but the look-up must not return it.
    QTest::newRow("kind-1 body with mask 2 only") << "Mars" << 2 << false;
    QTest::newRow("sun with mask 1") << "Sun" << 1 << true;
    QTest::newRow("satellite with mask 4") << "Earth|Explorer" << 4 << true;
    QTest::newRow("satellite with bodies mask") << "Earth|Explorer" << 3 << false;
    QTest::newRow("satellite with mask 7") << "Earth|Explorer" << 7 << true;
    QTest::newRow("station with mask 39") << "Earth|Kourou" << 39 << true;
    QTest::newRow("sensor with mask 80") << "Earth|Explorer|Bus|Camera" << 80 << true;
    QTest::newRow("station sensor with mask 80") << "Earth|Kourou|Antenna" << 80 << true;
    QTest::newRow("station sensor with mask 16") << "Earth|Kourou|Antenna" << 16 << false;
    QTest::newRow("short name is not a full name") << "Explorer" << 4 << false;
    QTest::newRow("full names are case-sensitive") << "earth|explorer" << 4 << false;
    // With a mask that lets every kind through, a null result can come from the name alone.
    QTest::newRow("unknown name") << "Earth|Nobody" << ~0 << false;
    QTest::newRow("empty name") << "" << ~0 << false;
}

void TestCommonXmlReader::lookUpsWithMasks()
{
    QFETCH(QString, fullName);
    QFETCH(int, mask);
    QFETCH(bool, found);

    const ProjectEntityHelper helper(project_.get());
    CommonNamedObject* named = helper.getNamedObjectByFullName(fullName, mask);
    // Compared as a bool, so that an object found by mistake fails just like one that is missing.
    QCOMPARE(named != nullptr, found);
    if (named) {
        QCOMPARE(named->getFullName(), fullName);
        // The object shares at least one bit with the mask; it need not match all of it.
        QVERIFY(named->getType() & mask);
    }
}

// The lists follow the file, with a child right after its parent: the Moon comes after Earth and
// before Mars. The short names and full names are written out here, so moving an entity in the
// sample changes the expected lists.
void TestCommonXmlReader::listsInFileOrder()
{
    QStringList bodies;
    for (const CommonBody* body : project_->getBodyList())
        bodies << body->getFullName();
    // The sun is left out of this list. It comes first in the one from getBodyListSunFirst(), with
    // the others in the same order after it.
    QCOMPARE(bodies, QStringList({"Earth", "Earth|Moon", "Mars"}));

    QStringList sunFirst;
    for (const CommonBody* body : project_->getBodyListSunFirst())
        sunFirst << body->getFullName();
    QCOMPARE(sunFirst, QStringList({"Sun", "Earth", "Earth|Moon", "Mars"}));

    QStringList satellites;
    for (const CommonSatellite* satellite : project_->getSatelliteList())
        satellites << satellite->getFullName();
    QCOMPARE(satellites, QStringList({"Sun|Probe", "Earth|Explorer", "Earth|Relay", "Earth|Geo", "Earth|Streamer"}));

    const ProjectEntityHelper helper(project_.get());
    QCOMPARE(helper.getProjectFullNameList(32), QStringList({"Earth|Kourou", "Earth|Svalbard"}));
    // The sensor of the main component comes before that of its sub-component.
    QCOMPARE(helper.getProjectFullNameList(16),
             QStringList({"Earth|Explorer|Bus|Camera", "Earth|Explorer|Bus|Arm|Spectrometer"}));
    QCOMPARE(helper.getProjectFullNameList(64), QStringList({"Earth|Kourou|Antenna", "Earth|Kourou|Radar"}));

    QStringList entities;
    for (const CommonEntity* entity : helper.getBodyByFullName("Earth")->getChildEntities())
        entities << entity->getShortName();
    // Child entities are the satellites, the cluster and the child body. The ground stations of
    // Earth are not among them.
    QCOMPARE(entities, QStringList({"Explorer", "Relay", "Geo", "Streamer", "Debris", "Moon"}));

    QStringList sensors;
    for (const CommonSensorSatellite* sensor :
         helper.getChildSensorList(helper.getSatelliteByFullName("Earth|Explorer")))
        sensors << sensor->getShortName();
    QCOMPARE(sensors, QStringList({"Camera", "Spectrometer"}));
}

void TestCommonXmlReader::timeAndApplications()
{
    QCOMPARE(project_->getStartTime(), MyTime::fromCcsdsString("2026-03-20T00:00:00"));
    QCOMPARE(project_->getEndTime(), MyTime::fromCcsdsString("2026-03-21T12:00:00"));
    QVERIFY(!project_->isRealTime());
    QVERIFY(project_->isTimeUnbounded());

    CommonApplication* app = project_->findApplication(7);
    QVERIFY(app);
    QCOMPARE(app->getApplicationType(), 2);
    QCOMPARE(app->getAppName(), QStringLiteral("Orbiscan"));
    QCOMPARE(app->getTitle(), QStringLiteral("Equinox map"));
    QCOMPARE(project_->findApplication(8)->getTitle(), QString()); // title index -1

    QCOMPARE(project_->getFactory(), &factory_);
    // Both sides are made absolute, because the path of the test data may be given relative to the
    // working directory.
    QCOMPARE(project_->getProjectFileInfo().absoluteFilePath(), QFileInfo(kSample).absoluteFilePath());
}

// The expected values carry their type as well as their content. The field of view stays the text
// 45.5, and the integer and unsigned rows use different 64-bit types.
void TestCommonXmlReader::initialStateProperties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("scene reference choice")
        << "SceneReference" << QVariant::fromValue(ChoiceHandler_t(3, "Earth|Explorer"));
    QTest::newRow("projection choice") << "MapProjection" << QVariant::fromValue(ChoiceHandler_t(0, "Mercator"));
    QTest::newRow("bool") << "ProjectionOnHorizon" << QVariant(true);
    QTest::newRow("number written as text") << "FieldOfView" << QVariant(QStringLiteral("45.5"));
    QTest::newRow("integer") << "MinStarCount" << QVariant(qlonglong(100));
    QTest::newRow("unsigned") << "GeographicPrecisionDisplay" << QVariant(qulonglong(5));
    QTest::newRow("double") << "Zoom" << QVariant(1.5);
}

void TestCommonXmlReader::initialStateProperties()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);

    const State* state = project_->getInitStateInstant()->findState(7);
    QVERIFY(state);
    const StateProp* prop = state->findProp(name);
    QVERIFY(prop);
    // The type is compared first, since QVariant converts between numbers when it compares: a
    // signed 5 and an unsigned 5 would count as equal.
    QCOMPARE(prop->getValue().userType(), expected.userType());
    // A choice is compared through its two parts, the type and the text, and other values directly
    // as variants.
    if (expected.canConvert<ChoiceHandler_t>() && expected.userType() == qMetaTypeId<ChoiceHandler_t>()) {
        const auto choice = prop->getValue().value<ChoiceHandler_t>();
        QCOMPARE(choice.getType(), expected.value<ChoiceHandler_t>().getType());
        QCOMPARE(choice.toString(), expected.value<ChoiceHandler_t>().toString());
    } else {
        QCOMPARE(prop->getValue(), expected);
    }
    QVERIFY(!state->findProp("sceneReference")); // names are case-sensitive
    // Application 8 has a state of its own though it has no properties, so an empty state must not
    // be dropped.
    QVERIFY(project_->getInitStateInstant()->findState(8));
    QVERIFY(project_->getInitStateInstant()->findState(8)->getProps().isEmpty());
}

void TestCommonXmlReader::satelliteParts()
{
    const ProjectEntityHelper helper(project_.get());
    CommonSatellite* explorer = helper.getSatelliteByFullName("Earth|Explorer");
    QVERIFY(explorer);
    QCOMPARE(explorer->getOrbitalBody(), helper.getBodyByFullName("Earth"));
    QCOMPARE(explorer->getTrack()->getColor(), QColor("#00ff00"));
    QCOMPARE(explorer->getVisibilityCircle()->getFillOpacity(), 20);
    QCOMPARE(explorer->getVisibilityCircle()->getLineStyle()->getQtPenStyle(), Qt::DashLine);
    CommonEclipseCircle* eclipse = explorer->getEclipseCircle();
    QCOMPARE(eclipse->getParentPart(), explorer);
    QCOMPARE(eclipse->getFillColor(), QColor("#202020"));
    QCOMPARE(eclipse->getFillOpacity(), 60);
    QCOMPARE(eclipse->getLineStyle()->getWidth(), 2);
    QCOMPARE(eclipse->getLineStyle()->getQtPenStyle(), Qt::DashDotLine);
    CommonIcon* icon = explorer->getProp2d()->getIcon();
    QCOMPARE(icon->getAlignment(), 7);
    QCOMPARE(icon->getImage().size(), QSize(14, 14));

    CommonComponent* bus = explorer->getMainComponent();
    QCOMPARE(bus->getSatellite(), explorer);
    // The three numbers are exact in binary, so an exact comparison holds after the passage to
    // single precision.
    QCOMPARE(bus->getCenterOfGravity(), QVector3D(0.5f, -0.25f, 1.0f));
    QVERIFY(bus->isPositionInKm());
    // value(0) gives null on an empty list, where first() would not be allowed; the check below
    // then reports the failure.
    CommonComponent* arm = bus->getSubComponents().value(0);
    QVERIFY(arm);
    QCOMPARE(arm->getSatellite(), explorer);
    QVERIFY(!arm->isPositionInKm());

    QVERIFY(explorer->getEventManager());
    // getEntity() is compared as an IconProvider. The cast converts the satellite's pointer to
    // that base, so that both sides have the same type and address.
    QCOMPARE(explorer->getEventManager()->getEntity(), static_cast<IconProvider*>(explorer));
}

void TestCommonXmlReader::sensorsAndMasks()
{
    const ProjectEntityHelper helper(project_.get());
    // The look-up covers sensors of satellites and of stations, so its result is cast down; the
    // cast gives null for the other class, which the next check reports.
    auto* camera = dynamic_cast<CommonSensorSatellite*>(helper.getAnySensorByFullName("Earth|Explorer|Bus|Camera"));
    QVERIFY(camera);
    QCOMPARE(camera->getBody(), helper.getBodyByFullName("Earth"));
    QCOMPARE(camera->getViewerRefName(), QStringLiteral("Camera_sens_ref"));
    const CommonSensorProp* prop = camera->getSensorProp();
    QCOMPARE(prop->getApertureType(), 1);
    QCOMPARE(prop->getHalfAngle1(), 0.1);
    QCOMPARE(prop->getHalfAngle2(), 0.05);
    QCOMPARE(prop->getFillOpacity(), 30);
    QCOMPARE(prop->getTraceDuration().toSeconds(), 600.0);
    QCOMPARE(prop->getTraceOpacity(), 50);
    // Three times through the colour changes of the trace: orange at 3 h, no colour at 7 h, where
    // the invalid colour means no trace, and green at 12 h.
    QCOMPARE(prop->getTraceColor(MyTime::fromCcsdsString("2026-03-20T03:00:00")), QColor("#ff8000"));
    QVERIFY(!prop->getTraceColor(MyTime::fromCcsdsString("2026-03-20T07:00:00")).isValid());
    QCOMPARE(prop->getTraceColor(MyTime::fromCcsdsString("2026-03-20T12:00:00")), QColor("#00ff80"));

    QCOMPARE(camera->getMaskPoints().size(), 1);
    CommonMaskPoint* targets = camera->getMaskPoints().first();
    QCOMPARE(targets->getSensor(), static_cast<CommonSensor*>(camera));
    QCOMPARE(targets->getIcon()->getNiceColor(), QColor("#ffffff"));
    CommonMaskLine* limit = helper.getMaskLineByFullName("Earth|Explorer|Bus|Camera|Limit");
    QVERIFY(limit);
    QCOMPARE(limit->getThickness(), 1.5f);
    QCOMPARE(limit->getColor(), QColor("#ffff00"));
    CommonMaskSurface* zone = camera->getMaskSurfaces().value(0);
    QVERIFY(zone);
    QCOMPARE(zone->getOutlineColor(), QColor("#ff00ff"));
    QCOMPARE(zone->getOutlineThickness(), 2.0f);
    QCOMPARE(zone->getFillColor(), QColor("#800080"));
    QCOMPARE(zone->getFillOpacity(), 25);
    // The look-up by kind finds Targets as a mask point, while Zone, a mask surface under the same
    // sensor, must not be returned by it.
    QVERIFY(helper.getMaskPointByFullName("Earth|Explorer|Bus|Camera|Targets"));
    QVERIFY(!helper.getMaskPointByFullName("Earth|Explorer|Bus|Camera|Zone")); // wrong kind
}

void TestCommonXmlReader::stationsAndLinks()
{
    const ProjectEntityHelper helper(project_.get());
    auto* kourou = dynamic_cast<CommonGroundStation*>(helper.getNamedObjectByFullName("Earth|Kourou", 32));
    QVERIFY(kourou);
    QCOMPARE(kourou->getBody(), helper.getBodyByFullName("Earth"));
    // Latitude, longitude and altitude in this order. The position is held in single precision, so
    // the expected numbers are written as floats and undergo the same rounding.
    QCOMPARE(kourou->getGeoPosition().value<QVector3D>(), QVector3D(5.2f, -52.8f, 12.0f));
    CommonSensorStation* antenna = kourou->getMainSensor();
    QVERIFY(antenna);
    QCOMPARE(antenna->getFullName(), QStringLiteral("Earth|Kourou|Antenna"));
    QCOMPARE(antenna->getBody(), kourou->getBody());
    QCOMPARE(antenna->altitudeMode_, 1);
    QCOMPARE(antenna->fixedAltitude_, 500.0);
    // The order is that of the references in the station sensor: Relay before Explorer, although
    // the project lists Explorer first.
    QCOMPARE(antenna->satellites_.size(), 2); // in file order
    QCOMPARE(antenna->satellites_.at(0), helper.getSatelliteByFullName("Earth|Relay"));
    QCOMPARE(antenna->satellites_.at(1), helper.getSatelliteByFullName("Earth|Explorer"));
    // 2 pi, a full turn in radians.
    QCOMPARE(antenna->getSensorProp()->getAzimuthMax(), 6.283185307179586);
    QCOMPARE(kourou->getSensors().size(), 1); // the main sensor is not a further sensor
    QCOMPARE(kourou->getSensors().first()->getShortName(), QStringLiteral("Radar"));

    auto* svalbard = dynamic_cast<CommonGroundStation*>(helper.getNamedObjectByFullName("Earth|Svalbard", 32));
    QVERIFY(svalbard);
    // A station may lack a main sensor, so code that uses getMainSensor() has to expect null.
    QVERIFY(!svalbard->getMainSensor()); // allowed: the program skips it
    QCOMPARE(svalbard->getGeoPosition().value<QVector3D>().z(), 0.0f);

    const QList<Structure::Visualizers::Visualizer*> visualizers = project_->getVisualizerList();
    QCOMPARE(visualizers.size(), 2);
    auto* link = dynamic_cast<Structure::Visualizers::Link*>(visualizers.at(0));
    QVERIFY(link);
    // The cast converts the satellite to the base class that getFirstEntity() returns, so that
    // QCOMPARE sees two pointers of one type.
    QCOMPARE(link->getFirstEntity(), static_cast<CommonEntity*>(helper.getSatelliteByFullName("Earth|Explorer")));
    QCOMPARE(link->getSecondEntity(), static_cast<CommonEntity*>(kourou));
    QCOMPARE(link->getLineStyle()->getColor(), QColor("#ffff00"));
    QCOMPARE(link->getLineStyle()->getQtPenStyle(), Qt::DashLine);
    // The second visualizer is of another class; it is recognised by its type code.
    QVERIFY(!dynamic_cast<Structure::Visualizers::Link*>(visualizers.at(1)));
    QCOMPARE(visualizers.at(1)->getVisualizerType().getCode(), 1);
    QCOMPARE(helper.getVisualizerByFullName("Kourou-Explorer"), visualizers.at(0));

    const QList<CommonFrame*> frames = project_->getFrameList();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0)->getFrameType(), 3);
    // The centre of a frame may be a component, here the main one of Explorer, or a body, as for
    // the second frame.
    QCOMPARE(frames.at(0)->getCenter(),
             static_cast<CommonNamedObject*>(helper.getSatelliteByFullName("Earth|Explorer")->getMainComponent()));
    QCOMPARE(frames.at(1)->getCenter(), static_cast<CommonNamedObject*>(helper.getBodyByFullName("Earth")));
}

void TestCommonXmlReader::layers()
{
    using namespace Structure::Layers;
    const ProjectEntityHelper helper(project_.get());
    const QList<Layer*> layers = helper.getBodyByFullName("Earth")->getLayerManager()->getLayers();
    QCOMPARE(layers.size(), 6);
    QList<int> codes;
    for (const Layer* layer : layers)
        codes << layer->getLayerType();
    // One layer of each type, in the order of the codes, so the positions used below also tell
    // which class to cast to.
    QCOMPARE(codes, QList<int>({0, 1, 2, 3, 4, 5}));
    QCOMPARE(layers.at(0)->getProjectionName(), QStringLiteral("Equirectangular"));
    QCOMPARE(layers.at(1)->getProjectionName(), QString());
    QCOMPARE(dynamic_cast<TextureLayer*>(layers.at(1))->getTexturePath(), QStringLiteral("textures/clouds.png"));
    auto* timed = dynamic_cast<TimedTextureLayer*>(layers.at(2));
    QCOMPARE(timed->getTextureCount(), 2u);
    // The texture is found in two steps, the time giving an index and the index a path. At 6 h on
    // 21 March the second texture applies.
    QCOMPARE(timed->getTexturePath(timed->getTextureIndex(MyTime::fromCcsdsString("2026-03-21T06:00:00"))),
             QStringLiteral("textures/day2.png"));
    auto* cyclic = dynamic_cast<CyclicTimedTextureLayer*>(layers.at(3));
    QVERIFY(cyclic);
    // Ten days later, in the afternoon: the second texture of the cycle.
    QCOMPARE(cyclic->getTextureIndex(MyTime::fromCcsdsString("2026-03-30T15:00:00")), 1u);
    // With a period of 86400 s, one day, the date falls away and the time of day alone selects the
    // texture. That is why 15 h gives index 1 on a date long after the written intervals.
    QCOMPARE(cyclic->getCyclePeriod().toSeconds(), 86400.0);
    QCOMPARE(dynamic_cast<LocalTileMapLayer*>(layers.at(4))->getTileMapPath(), QStringLiteral("tiles/relief"));
    QCOMPARE(dynamic_cast<WMSTileMapLayer*>(layers.at(5))->getTileMapUrl(),
             QStringLiteral("https://tiles.example.org/wmts"));
    QCOMPARE(helper.getLayerByFullName("Earth|Streets"), layers.at(5));
    QCOMPARE(layers.at(5)->getShortName(), QStringLiteral("Streets"));

    // The Moon has a built-in texture but no layers: its layer manager exists and is empty.
    const CommonBody* moon = helper.getBodyByFullName("Earth|Moon");
    QCOMPARE(moon->getBuiltinTextureFile(), QStringLiteral("textures/moon.png"));
    QCOMPARE(moon->getEphemerisMode(), 2);
    QVERIFY(moon->getLayerManager()->getLayers().isEmpty());
}

void TestCommonXmlReader::clusterObjectsByName()
{
    const ProjectEntityHelper helper(project_.get());
    CommonCluster* debris = helper.getClusterByFullName("Earth|Debris");
    QVERIFY(debris);
    QCOMPARE(debris->getObjects().keys(), QStringList({"piece-1", "piece-2"}));
    // The path is kept as it was written in the project. Making it absolute is a separate step,
    // tested by pathsResolveAgainstTheProjectFile().
    QCOMPARE(debris->getObjects().value("piece-1")->getFileInfo().filePath(), QStringLiteral("data/piece1.txt"));
    QCOMPARE(debris->getTrack()->getQtPenStyle(), Qt::DotLine);
}

void TestCommonXmlReader::pathsResolveAgainstTheProjectFile()
{
    // Relative paths count from the directory of the project file and not from the working
    // directory, so the result does not depend on where the program was started.
    const QDir base = QFileInfo(kSample).absoluteDir();
    const ProjectEntityHelper helper(project_.get());
    const CommonPOI* cities = helper.getPOIByFullName("Earth|Cities");
    QCOMPARE(cities->getDataFile()->getResolvedFileInfo().absoluteFilePath(), base.absoluteFilePath("data/cities.txt"));
    const CommonROI* route = helper.getROIByFullName("Earth|Route");
    QVERIFY(!route->getIsClosed());
    // An absolute path is left as it is, even when nothing exists at that place.
    QCOMPARE(route->getCoordinatesFile()->getResolvedFileInfo().absoluteFilePath(),
             QStringLiteral("/absolute/route.txt"));
    const CommonROI* amazon = helper.getROIByFullName("Earth|Amazon");
    QVERIFY(amazon->getIsClosed());
    QCOMPARE(amazon->getContourWidth(), 2.5f);
    QCOMPARE(amazon->getFillOpacity(), 30);

    // resolve() works on the path alone; shot.png is just an example name that nothing in this
    // test creates or reads.
    QCOMPARE(project_->resolve(QFileInfo("shot.png")).absoluteFilePath(), base.absoluteFilePath("shot.png"));
    QVERIFY(project_->resolve(QFileInfo("shot.png")).isAbsolute());

    // The icon image is read from the project's directory.
    const CommonIcon* earthIcon = helper.getBodyByFullName("Earth")->getProp2d()->getIcon();
    // The size and one red pixel show that the image itself was decoded and not just its path
    // stored.
    QCOMPARE(earthIcon->getImage().size(), QSize(4, 3));
    QCOMPARE(earthIcon->getImage().pixelColor(1, 1), QColor(255, 0, 0));
    QCOMPARE(earthIcon->getNiceColor(), QColor("#00aaff"));

    const CommonStarCatalog* stars = project_->getSky()->getStarCatalog();
    QCOMPARE(stars->getStarCatalogMode(), 2);
    QCOMPARE(stars->getStarCatalogFile()->getResolvedFileInfo().absoluteFilePath(),
             base.absoluteFilePath("data/stars.txt"));
    QCOMPARE(stars->getStarTrack()->getColor(), QColor("#8080ff"));
}

// Parts that the file leaves out are created by the reader, so the rest of the program can use
// tracks, circles, icons and event managers without testing for null.
void TestCommonXmlReader::missingPartsAreCompleted()
{
    const ProjectEntityHelper helper(project_.get());
    // "Relay", "Probe" and "Mars" are written without any of their parts.
    for (const QString& name : {QStringLiteral("Earth|Relay"), QStringLiteral("Sun|Probe")}) {
        CommonSatellite* satellite = helper.getSatelliteByFullName(name);
        QVERIFY2(satellite->getEclipseCircle(), qPrintable(name));
        QCOMPARE(satellite->getEclipseCircle()->getParentPart(), satellite);
        QVERIFY(satellite->getVisibilityCircle());
        QVERIFY(satellite->getTrack());
        QVERIFY(satellite->getProp2d() && satellite->getProp2d()->getIcon());
        QVERIFY(satellite->getEventManager());
        // The main component is the exception: it stays null when the file has none, and users of
        // getMainComponent() must test for it.
        QVERIFY(!satellite->getMainComponent());
    }
    // Goes through the list with the sun, since the sun needs its parts as much as the other
    // bodies.
    for (const CommonBody* body : project_->getBodyListSunFirst()) {
        QVERIFY(body->getVisibilityCircle());
        QVERIFY(body->getVisibilityCircle()->getLineStyle());
        QVERIFY(body->getTrack());
        QVERIFY(body->getProp2d()->getIcon());
    }
    QVERIFY(helper.getPOIByFullName("Earth|Moon|Landing sites")->getIcon());
    QVERIFY(helper.getAnySensorByFullName("Earth|Explorer|Bus|Arm|Spectrometer")->getSensorProp()->getLineStyle());
    QVERIFY(project_->getGlobalEventManager());
    QVERIFY(project_->getEventTypeManager());
}

// Compares the sample's directory before and after a load. A file that was added, removed or
// changed alters the map of digests.
void TestCommonXmlReader::readerWritesNothing()
{
    const QString dir = QFileInfo(kSample).absolutePath();
    // Taken after the first load of the sample in initTestCase(), so it is the second load that is
    // watched here.
    const auto before = snapshot(dir);
    CommonXmlReader reader;
    std::unique_ptr<CommonProject> again(reader.loadProject(kSample, &factory_));
    QCOMPARE(snapshot(dir), before);
    // Loading twice with one reader gives the same tree.
    QCOMPARE(ProjectEntityHelper(again.get()).getProjectFullNameList(~0),
             ProjectEntityHelper(project_.get()).getProjectFullNameList(~0));
}

// ---------------------------------------------------------------------------------------------

static QString wrap(const QString& content)
{
    // Line 1: <project>, line 2: <time>, line 3: <sky> with the sun; content starts on line 4.
    return QStringLiteral("<project>\n"
                          "<time start=\"2026-01-01\" end=\"2026-01-02\"/>\n"
                          "<sky><sun name=\"Sun\" radius=\"1\"/></sky>\n") +
           content + QStringLiteral("\n</project>\n");
}

void TestCommonXmlReader::errors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fault");

    QTest::newRow("malformed: unclosed element") << wrap("<body name=\"Earth\" radius=\"1\">") << 5 << "malformed XML";
    QTest::newRow("malformed: not XML at all") << QString("this is not a project") << 1 << "malformed XML";
    QTest::newRow("malformed: mismatched tag")
        << wrap("<body name=\"Earth\" radius=\"1\"></satellite>") << 4 << "malformed XML";
    QTest::newRow("wrong root element") << QString("<projet/>") << 1
                                        << "the root element must be <project>, not <projet>";
    QTest::newRow("unknown element") << wrap("<body name=\"Earth\" radius=\"1\">\n<satelite name=\"S\"/>\n</body>") << 5
                                     << "unknown element <satelite> in <body>";
    QTest::newRow("unknown attribute") << wrap("<body name=\"Earth\" radius=\"1\" colour=\"red\"/>") << 4
                                       << "unknown attribute \"colour\" in <body>";
    QTest::newRow("missing mandatory attribute")
        << wrap("<body name=\"Earth\">\n</body>") << 4 << "missing attribute \"radius\" in <body>";
    QTest::newRow("missing time") << QString("<project>\n<sky><sun name=\"Sun\" radius=\"1\"/></sky>\n</project>") << 3
                                  << "missing element <time> in <project>";
    QTest::newRow("missing sun")
        << QString("<project>\n<time start=\"2026-01-01\" end=\"2026-01-02\"/>\n<sky/>\n</project>") << 3
        << "missing element <sun> in <sky>";
    // The decimal sign is a point whatever the locale. The text must be refused as a whole and not
    // cut at the comma, which would give 6378.
    QTest::newRow("bad number") << wrap("<body name=\"Earth\" radius=\"6378,137\"/>") << 4
                                << "bad number \"6378,137\" for attribute \"radius\" of <body>";
    // QString's conversion to double accepts inf, so a successful conversion is not enough and the
    // number must also be tested for being finite.
    QTest::newRow("not a finite number") << wrap("<body name=\"Earth\" radius=\"inf\"/>") << 4
                                         << "bad number \"inf\" for attribute \"radius\" of <body>";
    QTest::newRow("bad integer") << wrap("<body name=\"Earth\" radius=\"1\" kind=\"two\"/>") << 4
                                 << "bad number \"two\" for attribute \"kind\" of <body>";
    QTest::newRow("code out of range") << wrap("<body name=\"Earth\" radius=\"1\" kind=\"3\"/>") << 4
                                       << "bad value (from 1 to 2) \"3\" for attribute \"kind\" of <body>";
    QTest::newRow("bad boolean") << wrap("<body name=\"Earth\" radius=\"1\" ellipsoid=\"yes\"/>") << 4
                                 << "bad boolean \"yes\" for attribute \"ellipsoid\" of <body>";
    // Five hexadecimal digits fit none of the usual colour forms, which have three or six digits
    // or more.
    QTest::newRow("bad colour") << wrap("<body name=\"Earth\" radius=\"1\">\n<track color=\"#12345\"/>\n</body>") << 5
                                << "bad colour \"#12345\" for attribute \"color\" of <track>";
    QTest::newRow("bad date") << QString("<project>\n<time start=\"2026-13-01\" end=\"2026-01-02\"/>\n</project>") << 2
                              << "bad date \"2026-13-01\" for attribute \"start\" of <time>";
    // Both dates are good by themselves; the fault lies in their order, and the message quotes
    // them both.
    QTest::newRow("end before start") << QString(
                                             "<project>\n<time start=\"2026-01-02\" end=\"2026-01-01\"/>\n</project>")
                                      << 2 << "the end of the project (2026-01-01) is before its start (2026-01-02)";
    // The bar separates the parts of a full name. A body called Earth|Moon could not be told from
    // a Moon that belongs to Earth.
    QTest::newRow("name with the separator")
        << wrap("<body name=\"Earth|Moon\" radius=\"1\"/>") << 4 << "bad name \"Earth|Moon\"";
    QTest::newRow("duplicate full name")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<satellite name=\"S\"/>\n<satellite name=\"S\"/>\n</body>") << 6
        << "duplicate name \"Earth|S\" (first used on line 5)";
    QTest::newRow("two main components")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<satellite name=\"S\">\n<component name=\"A\"/>\n"
                "<component name=\"B\"/>\n</satellite>\n</body>")
        << 7 << "a satellite has one main component at most";
    // References may point forward, so they are resolved once the tree is built. The error still
    // has to carry the line of the element that holds the reference, 7, and not the last line of
    // the file.
    QTest::newRow("link to a missing entity")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<satellite name=\"S\"/>\n</body>\n"
                "<link name=\"L\" first=\"Earth|S\" second=\"Earth|Nowhere\"/>")
        << 7 << "no entity called \"Earth|Nowhere\" (attribute \"second\" of <link>)";
    // Earth exists but is a body. The first end of a link must be a satellite, so the name is
    // refused as if it were unknown, with the wanted kind in the message.
    QTest::newRow("link from a body, not a satellite")
        << wrap(
               "<body name=\"Earth\" radius=\"1\">\n<groundStation name=\"G\" latitude=\"0\" longitude=\"0\"/>\n</body>\n"
               "<link name=\"L\" first=\"Earth\" second=\"Earth|G\"/>")
        << 7 << "no satellite called \"Earth\" (attribute \"first\" of <link>)";
    QTest::newRow("station sensor linked to a missing satellite")
        << wrap(
               "<body name=\"Earth\" radius=\"1\">\n<groundStation name=\"G\" latitude=\"0\" longitude=\"0\">\n"
               "<mainSensor name=\"A\">\n<linkedSatellite ref=\"Earth|Ghost\"/>\n</mainSensor>\n</groundStation>\n</body>")
        << 7 << "no satellite called \"Earth|Ghost\" (attribute \"ref\" of <linkedSatellite>)";
    QTest::newRow("frame centred on a missing component")
        << wrap("<frame name=\"F\" center=\"Earth|S|Bus\" type=\"2\"/>") << 4
        << "no body or component called \"Earth|S|Bus\" (attribute \"center\" of <frame>)";
    QTest::newRow("latitude out of range")
        << wrap(
               "<body name=\"Earth\" radius=\"1\">\n<groundStation name=\"G\" latitude=\"91\" longitude=\"0\"/>\n</body>")
        << 5 << "bad latitude \"91\" for attribute \"latitude\" of <groundStation>";
    QTest::newRow("opacity out of range")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<visibilityCircle fillOpacity=\"101\"/>\n</body>") << 5
        << "bad value (from 0 to 100) \"101\" for attribute \"fillOpacity\" of <visibilityCircle>";
    QTest::newRow("unknown icon symbol")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<icon><shape symbol=\"star\"/></icon>\n</body>") << 5
        << "bad symbol";
    QTest::newRow("element of another parent")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<mainSensor name=\"A\"/>\n</body>") << 5
        << "unknown element <mainSensor> in <body>";
    // The body element is known under the project and under other bodies, but the sun takes none,
    // so the parent decides what is allowed.
    QTest::newRow("child body under the sun")
        << QString("<project>\n<time start=\"2026-01-01\" end=\"2026-01-02\"/>\n<sky><sun name=\"Sun\" radius=\"1\">\n"
                   "<body name=\"Mercury\" radius=\"1\"/>\n</sun></sky>\n</project>")
        << 4 << "unknown element <body> in <sun>";
    QTest::newRow("duplicate application") << wrap("<application id=\"1\"/>\n<application id=\"1\"/>") << 5
                                           << "duplicate application id 1 (first used on line 4)";
    // Title indices start at 0, so with one title the index 1 is already past the end.
    QTest::newRow("title index past the titles")
        << wrap("<application id=\"1\" titleIndex=\"1\">\n<title text=\"Only\"/>\n</application>") << 4
        << "title index 1 of application 1, which has 1 title(s)";
    QTest::newRow("reversed texture interval")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<layers><timedTexture name=\"T\">\n"
                "<frame from=\"2026-01-02\" to=\"2026-01-01\" path=\"a.png\"/>\n</timedTexture></layers>\n</body>")
        << 6 << "the texture interval of <frame> ends (2026-01-01) before it starts (2026-01-02)";

    // Geometry. The body's attributes are on line 4, its children from line 5.
    const QString body = QStringLiteral("<body name=\"Earth\" radius=\"1\" ephemeris=\"2\">\n");
    // The ephemeris value decides where the geometry comes from. With 1 the body takes the
    // catalogue's, and a geometry written in the file would be contradicted by it.
    QTest::newRow("geometry of a body that takes the catalogue's")
        << wrap("<body name=\"Earth\" radius=\"1\" ephemeris=\"1\">\n<geometry/>\n</body>") << 5
        << "<geometry> of body \"Earth\" needs ephemeris=\"2\" (the project's own data)";
    QTest::newRow("two geometries") << wrap(body + "<geometry/>\n<geometry/>\n</body>") << 6
                                    << "element <geometry> appears twice in \"Earth\"";
    QTest::newRow("two positions")
        << wrap(body + "<geometry>\n<position value=\"1 2 3\"/>\n<position value=\"1 2 3\"/>\n</geometry>\n</body>")
        << 7 << "element <position> appears twice in <geometry>";
    // A position has one source. The next row covers the other side of the same rule, a position
    // with none.
    QTest::newRow("a position with two sources")
        << wrap(body + "<geometry><position value=\"1 2 3\" file=\"orbit.oem\"/></geometry>\n</body>") << 5
        << "<position> has exactly one of the attributes \"value\", \"file\" and \"stream\"";
    QTest::newRow("a position without a source")
        << wrap(body + "<geometry><position coordinates=\"0\"/></geometry>\n</body>") << 5
        << "<position> has exactly one of the attributes \"value\", \"file\" and \"stream\"";
    QTest::newRow("two numbers for a position")
        << wrap(body + "<geometry><position value=\"1 2\"/></geometry>\n</body>") << 5
        << "bad list of 3 number(s) \"1 2\" for attribute \"value\" of <position>";
    QTest::newRow("not a number in a position")
        << wrap(body + "<geometry><position value=\"1 x 3\"/></geometry>\n</body>") << 5
        << "bad list of 3 number(s) \"1 x 3\" for attribute \"value\" of <position>";
    // Positions, quaternions and centres of gravity are held in single precision: past it a
    // number would turn infinite and the entity lose its place.
    QTest::newRow("a position past single precision")
        << wrap(body + "<geometry><position value=\"1e308 0 0\"/></geometry>\n</body>") << 5
        << "bad list of 3 number(s) within single precision (about 3.4e38) \"1e308 0 0\" for attribute \"value\" of "
           "<position>";
    // The largest float is about 3.4028e38, so 3.5e38 lies just outside. The minus sign checks
    // that the limit applies to the magnitude and not just to large positive numbers.
    QTest::newRow("a position just past single precision")
        << wrap(body + "<geometry><position value=\"0 -3.5e38 0\"/></geometry>\n</body>") << 5
        << "bad list of 3 number(s) within single precision (about 3.4e38) \"0 -3.5e38 0\" for attribute \"value\" "
           "of <position>";
    QTest::newRow("a quaternion past single precision")
        << wrap(body + "<geometry><orientation><quaternion value=\"1e39 0 0 0\"/></orientation></geometry>\n</body>")
        << 5
        << "bad list of 4 number(s) within single precision (about 3.4e38) \"1e39 0 0 0\" for attribute \"value\" "
           "of <quaternion>";
    QTest::newRow("a centre of gravity past single precision")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<satellite name=\"S\">\n<component name=\"B\" cogY=\"1e39\"/>\n"
                "</satellite>\n</body>")
        << 6 << "bad number within single precision (about 3.4e38) \"1e39\" for attribute \"cogY\" of <component>";
    // The number is finite in double precision and would pass a plain number check, so the limit
    // has to be applied to station coordinates as well.
    QTest::newRow("a station longitude past single precision")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<groundStation name=\"G\" latitude=\"0\" longitude=\"1e39\"/>\n"
                "</body>")
        << 5
        << "bad number within single precision (about 3.4e38) \"1e39\" for attribute \"longitude\" of <groundStation>";
    QTest::newRow("unknown coordinate kind")
        << wrap(body + "<geometry><position coordinates=\"2\" value=\"1 2 3\"/></geometry>\n</body>") << 5
        << "bad value (from 0 to 1) \"2\" for attribute \"coordinates\" of <position>";
    // A body has no other body to give its latitude and longitude a meaning, so geographic
    // coordinates are refused although the kind 1 itself is a valid code.
    QTest::newRow("geographic position of a body")
        << wrap(body + "<geometry><position coordinates=\"1\" value=\"10 0 0\"/></geometry>\n</body>") << 5
        << "a geographic position is only for the main component of a satellite";
    // An identifier made of a blank alone counts as empty.
    QTest::newRow("empty stream identifier")
        << wrap(body + "<geometry><position stream=\" \"/></geometry>\n</body>") << 5
        << "bad stream identifier \" \" for attribute \"stream\" of <position>";
    QTest::newRow("unknown attribute of a position")
        << wrap(body + "<geometry><position value=\"1 2 3\" unit=\"m\"/></geometry>\n</body>") << 5
        << "unknown attribute \"unit\" in <position>";
    // A quaternion is turned into a rotation by dividing by its norm, which is impossible for
    // zero. The axis in the next row is refused for the same reason.
    QTest::newRow("quaternion of zero norm")
        << wrap(body + "<geometry><orientation><quaternion value=\"0 0 0 0\"/></orientation></geometry>\n</body>") << 5
        << "bad quaternion (w x y z, not of zero norm) \"0 0 0 0\" for attribute \"value\" of <quaternion>";
    QTest::newRow("axis of zero length")
        << wrap(body +
                "<geometry><orientation><axis value=\"0 0 0\"/><angle value=\"9\"/></orientation></geometry>\n</body>")
        << 5 << "bad direction (not the zero vector) \"0 0 0\" for attribute \"value\" of <axis>";
    QTest::newRow("angle without an axis")
        << wrap(body + "<geometry><orientation><angle value=\"90\"/></orientation></geometry>\n</body>") << 5
        << "an <orientation> holds one value, or an <axis> followed by an <angle>";
    // The axis alone is fine until the orientation closes without an angle, so the error names the
    // closing line: orientation on 5, axis on 6, end on 7.
    QTest::newRow("axis without an angle")
        << wrap(body + "<geometry><orientation>\n<axis value=\"0 0 1\"/>\n</orientation></geometry>\n</body>") << 7
        << "an <orientation> holds one value, or an <axis> followed by an <angle>";
    // Two complete values would leave it open which one counts. The axis with its angle is the one
    // pair allowed, because together they make a single value.
    QTest::newRow("two values of one kind")
        << wrap(
               body +
               "<geometry><orientation><direction value=\"1 0 0\"/><quaternion value=\"1 0 0 0\"/></orientation></geometry>\n</body>")
        << 5 << "an <orientation> holds one value, or an <axis> followed by an <angle>";
    QTest::newRow("orientation without a value")
        << wrap(body + "<geometry><orientation/></geometry>\n</body>") << 5
        << "an <orientation> holds one value, or an <axis> followed by an <angle>";
    QTest::newRow("unknown orientation kind")
        << wrap(body + "<geometry><orientation><spin value=\"1\"/></orientation></geometry>\n</body>") << 5
        << "unknown element <spin> in <orientation>";
    QTest::newRow("frame of a body's geometry")
        << wrap(body + "<geometry frame=\"F\"/>\n</body>") << 5 << "unknown attribute \"frame\" in <geometry>";
    const QString satellite = QStringLiteral("<body name=\"Earth\" radius=\"1\">\n<satellite name=\"S\">\n");
    QTest::newRow("geometry in a frame that does not exist")
        << wrap(satellite + "<component name=\"Bus\"><geometry frame=\"Nowhere\"/></component>\n</satellite>\n</body>")
        << 6 << "no frame called \"Nowhere\" (attribute \"frame\" of <geometry>)";
    // The component would be placed in a frame that is itself placed by the component, so neither
    // position could be worked out first.
    QTest::newRow("geometry in a frame centred on itself")
        << wrap(satellite + "<component name=\"Bus\"><geometry frame=\"F\"/></component>\n</satellite>\n</body>\n"
                            "<frame name=\"F\" center=\"Earth|S|Bus\" type=\"3\"/>")
        << 6 << "frame \"F\" is centred on \"Earth|S|Bus\", which it would place";
    // The same circle with one more step: the frame sits on Arm, Arm is carried by Bus, and Bus is
    // placed in the frame.
    QTest::newRow("geometry in a frame centred on its own sub-component")
        << wrap(satellite + "<component name=\"Bus\"><geometry frame=\"F\"/><component name=\"Arm\"/></component>\n"
                            "</satellite>\n</body>\n<frame name=\"F\" center=\"Earth|S|Bus|Arm\" type=\"2\"/>")
        << 6 << "frame \"F\" is centred on \"Earth|S|Bus|Arm\", which it would place";
    // Ranges apply to the parts of a geographic position: 95 is past the 90 degrees a latitude can
    // have, while as a plain coordinate it would be accepted.
    QTest::newRow("geographic latitude out of range")
        << wrap(satellite + "<component name=\"Bus\"><geometry><position coordinates=\"1\" value=\"95 0 0\"/>"
                            "</geometry></component>\n</satellite>\n</body>")
        << 6 << "bad latitude, longitude and altitude \"95 0 0\" for attribute \"value\" of <position>";
    QTest::newRow("geographic position of a sub-component")
        << wrap(satellite + "<component name=\"Bus\"><component name=\"Arm\">\n<geometry><position coordinates=\"1\" "
                            "value=\"10 0 0\"/></geometry>\n</component></component>\n</satellite>\n</body>")
        << 7 << "a geographic position is only for the main component of a satellite";
    QTest::newRow("frame of a sub-component's geometry")
        << wrap(satellite + "<component name=\"Bus\"><component name=\"Arm\">\n<geometry frame=\"F\"/>\n"
                            "</component></component>\n</satellite>\n</body>")
        << 7 << "unknown attribute \"frame\" in <geometry>";
    QTest::newRow("geographic position said to be in metres")
        << wrap(
               satellite +
               "<component name=\"Bus\" positionInKm=\"false\">\n"
               "<geometry><position coordinates=\"1\" value=\"0 0 400\"/></geometry>\n</component>\n</satellite>\n</body>")
        << 6 << "component \"Earth|S|Bus\" has a geographic position, which is in km: positionInKm cannot be false";

    // Events. The satellite "Earth|S" exists.
    const QString sat = QStringLiteral("<body name=\"Earth\" radius=\"1\"><satellite name=\"S\"/></body>\n");
    QTest::newRow("events twice") << wrap(sat + "<events/>\n<events/>") << 6
                                  << "element <events> appears twice in <project>";
    QTest::newRow("unknown element in events")
        << wrap(sat + "<events>\n<type name=\"AOS\"/>\n</events>") << 6 << "unknown element <type> in <events>";
    // Names of event types are unique over the whole tree and not just among siblings: the first
    // AOS lies inside Pass, the second beside it.
    QTest::newRow("duplicate event type in another branch")
        << wrap(
               sat +
               "<events>\n<eventType name=\"Pass\"><eventType name=\"AOS\"/></eventType>\n<eventType name=\"AOS\"/>\n</events>")
        << 7 << "duplicate event type \"AOS\"";
    // The root of the event types is itself a type called Events, so that name is taken before the
    // file adds its own.
    QTest::newRow("event type named like the root")
        << wrap(sat + "<events>\n<eventType name=\"Events\"/>\n</events>") << 6 << "duplicate event type \"Events\"";
    QTest::newRow("event type without a name") << wrap(sat + "<events>\n<eventType name=\"\"/>\n</events>") << 6
                                               << "bad name \"\" for attribute \"name\" of <eventType>";
    QTest::newRow("decoration without an icon")
        << wrap(sat + "<events>\n<eventType name=\"AOS\">\n<decoration/>\n</eventType>\n</events>") << 7
        << "missing element <icon> in <decoration>";
    // A decoration without a satellite applies to every satellite, so a second one of that sort
    // would compete with the first. One for all and one for a given satellite is a different case.
    QTest::newRow("two decorations for every satellite")
        << wrap(sat + "<events>\n<eventType name=\"AOS\">\n<decoration><icon/></decoration>\n"
                      "<decoration><icon/></decoration>\n</eventType>\n</events>")
        << 8 << "event type \"AOS\" has one decoration for every satellite at most";
    QTest::newRow("two decorations for one satellite")
        << wrap(sat + "<events>\n<eventType name=\"AOS\">\n<decoration satellite=\"Earth|S\"><icon/></decoration>\n"
                      "<decoration satellite=\"Earth|S\"><icon/></decoration>\n</eventType>\n</events>")
        << 8 << "event type \"AOS\" has two decorations for \"Earth|S\"";
    // The icon already exists when the satellite's name turns out to be unknown at the end of the
    // file. The icon count in errors() shows that it is deleted all the same.
    QTest::newRow("decoration for a missing satellite")
        << wrap(sat + "<events>\n<eventType name=\"AOS\">\n<decoration satellite=\"Earth|Ghost\"><icon/></decoration>\n"
                      "</eventType>\n</events>")
        << 7 << "no satellite called \"Earth|Ghost\" (attribute \"satellite\" of <decoration>)";
    QTest::newRow("decoration for a body")
        << wrap(sat + "<events>\n<eventType name=\"AOS\">\n<decoration satellite=\"Earth\"><icon/></decoration>\n"
                      "</eventType>\n</events>")
        << 7 << "no satellite called \"Earth\" (attribute \"satellite\" of <decoration>)";
    QTest::newRow("visible types of a missing satellite")
        << wrap(sat + "<events>\n<visibleTypes satellite=\"Earth|Ghost\"/>\n</events>") << 6
        << "no satellite called \"Earth|Ghost\" (attribute \"satellite\" of <visibleTypes>)";
    QTest::newRow("visible types given twice")
        << wrap(sat +
                "<events>\n<visibleTypes satellite=\"Earth|S\"/>\n<visibleTypes satellite=\"Earth|S\"/>\n</events>")
        << 7 << "two <visibleTypes> for \"Earth|S\" (first on line 6)";
    QTest::newRow("showing a type that does not exist")
        << wrap(sat + "<events>\n<eventType name=\"AOS\"/>\n<visibleTypes satellite=\"Earth|S\">\n"
                      "<show type=\"AOS\"/>\n<show type=\"LOS\"/>\n</visibleTypes>\n</events>")
        << 9 << "no event type called \"LOS\" (attribute \"type\" of <show>)";
    QTest::newRow("event file without a path") << wrap(sat + "<events>\n<eventFile satellite=\"Earth|S\"/>\n</events>")
                                               << 6 << "missing attribute \"file\" in <eventFile>";
    QTest::newRow("event file of a missing satellite")
        << wrap(sat + "<events>\n<eventFile file=\"events.txt\" satellite=\"Earth|Ghost\"/>\n</events>") << 6
        << "no satellite called \"Earth|Ghost\" (attribute \"satellite\" of <eventFile>)";
}

// Loads one faulty project and checks that the error begins with the path and line and contains
// the expected text.
void TestCommonXmlReader::errors()
{
    QFETCH(QString, xml);
    QFETCH(int, line);
    QFETCH(QString, fault);

    const QString path = writeProject(QStringLiteral("broken.xml"), xml);
    QVERIFY(!path.isEmpty());
    // A factory that counts bodies and icons, separate from factory_, so that only objects of this
    // load are in the counts checked at the end.
    CountingFactory factory;
    CommonXmlReader reader;
    try {
        // Owns the project in case the load succeeds against expectation, so that it is freed
        // before the counts are used by the next row.
        std::unique_ptr<CommonProject> project(reader.loadProject(path, &factory));
        QFAIL("the load did not fail");
    } catch (const MyException& e) {
        const QString prefix = QStringLiteral("%1:%2: ").arg(QFileInfo(path).absoluteFilePath()).arg(line);
        QVERIFY2(e.getText().startsWith(prefix), qPrintable(e.getText()));
        QVERIFY2(e.getText().contains(fault), qPrintable(e.getText()));
    }
    // By now the exception has left the reader, so the bodies made before the fault, the sun among
    // them in most rows, must be deleted again.
    QCOMPARE(CountedBody::live, 0);
    QCOMPARE(CountedIcon::live, 0);
}

void TestCommonXmlReader::missingFile()
{
    const QString path = tmp_.filePath(QStringLiteral("nowhere/none.xml"));
    CommonXmlReader reader;
    try {
        // The deletion is reached if the load wrongly returns a project, which is then freed
        // before the test fails.
        delete reader.loadProject(path, &factory_);
        QFAIL("the load did not fail");
    } catch (const MyException& e) {
        // No line number here, since nothing was read, and the path is shown with the separators
        // of the platform.
        QCOMPARE(e.getText(), QStringLiteral("%1: the project file does not exist")
                                  .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    }
    // A failed load must not have created the file, nor the directory it would stand in.
    QVERIFY(!QFileInfo::exists(path));
}

void TestCommonXmlReader::directoryIsNotAProject()
{
    CommonXmlReader reader;
    try {
        delete reader.loadProject(tmp_.path(), &factory_);
        QFAIL("the load did not fail");
    } catch (const MyException& e) {
        // The beginning alone is compared; what comes after it is left open.
        QVERIFY2(e.getText().startsWith(QFileInfo(tmp_.path()).absoluteFilePath() +
                                        QStringLiteral(": cannot read the project file")),
                 qPrintable(e.getText()));
    }
}

// Works on a copy of the sample, so the permissions of the original are left alone.
void TestCommonXmlReader::unreadableFile()
{
    const QString path = tmp_.filePath(QStringLiteral("locked.xml"));
    QVERIFY(QFile::copy(kSample, path));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QFile probe(path);
    // Some accounts can read the file in spite of its permissions. The probe finds this out, and
    // the test is skipped because the fault cannot be produced.
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("this account reads files without read permission (root)");
    CommonXmlReader reader;
    try {
        delete reader.loadProject(path, &factory_);
        QFAIL("the load did not fail");
    } catch (const MyException& e) {
        QVERIFY2(e.getText().startsWith(path + QStringLiteral(": cannot read the project file: ")),
                 qPrintable(e.getText()));
    }
}

void TestCommonXmlReader::failedLoadLeavesNothing()
{
    // A fault found only at the end (a reference) comes after every body was created.
    const QString path = tmp_.filePath(QStringLiteral("late-fault.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wrap("<body name=\"Earth\" radius=\"1\"><body name=\"Moon\" radius=\"1\"/></body>\n"
                    "<frame name=\"F\" center=\"Venus\"/>")
                   .toUtf8());
    file.close();
    CountingFactory factory;
    CommonXmlReader reader;
    // The delete would free a project returned by mistake; normally the exception comes before it.
    QVERIFY_EXCEPTION_THROWN(delete reader.loadProject(path, &factory), MyException);
    QCOMPARE(CountedBody::live, 0);

    // The same factory then loads a sound project; its bodies live as long as the project.
    std::unique_ptr<CommonProject> project(reader.loadProject(kSample, &factory));
    QCOMPARE(CountedBody::live, 4); // the sun, Earth, the Moon and Mars
    project.reset();
    // Shows that the counter does go down with the project, so the zeros checked after failed
    // loads mean that the objects were deleted.
    QCOMPARE(CountedBody::live, 0);
}

void TestCommonXmlReader::deepNesting_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("kind");

    // Against a stack of 512 KiB this leaves about 105 bytes per level, too little for even one
    // call per level.
    const int depth = 5000;
    QTest::newRow("bodies 5,000 deep") << wrap("<body name=\"Earth\" radius=\"1\">\n" +
                                               nested(depth, QStringLiteral("<body name=\"b%1\" radius=\"1\">"),
                                                      QStringLiteral("</body>")) +
                                               "</body>")
                                       << "body";
    // The satellite and the outer component c are written once and the nested components go
    // inside, which gives 5001 components in one chain.
    QTest::newRow("components 5,000 deep")
        << wrap("<body name=\"Earth\" radius=\"1\">\n<satellite name=\"S\">\n<component name=\"c\">\n" +
                nested(depth, QStringLiteral("<component name=\"c%1\">"), QStringLiteral("</component>")) +
                "</component>\n</satellite>\n</body>")
        << "component";
    QTest::newRow("event types 5,000 deep")
        << wrap("<events>\n" +
                nested(depth, QStringLiteral("<eventType name=\"t%1\">"), QStringLiteral("</eventType>")) + "</events>")
        << "event type";
}

// Loads a deeply nested project, walks it and deletes it, all on the small stack, then checks the
// results on the test's own thread.
void TestCommonXmlReader::deepNesting()
{
    QFETCH(QString, xml);
    QFETCH(QString, kind);

    const QString path = writeProject(QStringLiteral("deep.xml"), xml);
    QVERIFY(!path.isEmpty());
    // The findings leave the thread through these variables. The check macros stay outside the
    // lambda, where a failing one would return from the lambda and not from the test.
    QString fault;
    int levels = 0;
    QString innermost;
    onSmallStack([&] {
        try {
            CommonXmlReader reader;
            // Local to the lambda, so the tree is also deleted on the small stack, which a
            // recursive deletion would overflow.
            std::unique_ptr<CommonProject> project(reader.loadProject(path, &factory_));
            // The innermost part of the kind, then its holders of the same kind up to the outermost.
            const CommonProjectPart* part = nullptr;
            if (kind == QLatin1String("body")) {
                // The list puts a child after its parent, so with a single chain of bodies the
                // last one is the innermost.
                part = project->getBodyList().last();
            } else if (kind == QLatin1String("component")) {
                const CommonComponent* component = project->getSatelliteList().first()->getMainComponent();
                // Follows the chain down with a loop; each component of the file holds one
                // sub-component at most.
                while (!component->getSubComponents().isEmpty())
                    component = component->getSubComponents().first();
                part = component;
            } else {
                // The levels are numbered from 0, so the innermost of 5,000 types is t4999.
                part = project->getEventTypeManager()->findType(QStringLiteral("t4999"));
            }
            // The name is taken when the part is a named object; otherwise innermost stays empty.
            // It is checked below for bodies and components.
            if (auto* named = dynamic_cast<const CommonNamedObject*>(part))
                innermost = named->getShortName();
            // Counts upwards while the parent has exactly the same class and stops at the first
            // holder of another. As p is tested first, a null part gives 0 levels and the typeid
            // is not evaluated.
            for (const CommonProjectPart* p = part; p && typeid(*p) == typeid(*part); p = p->getParentPart())
                ++levels;
        } catch (const MyException& e) {
            // Caught inside the work, because an exception that left the thread would end the
            // program. The text is carried out and reported below.
            fault = e.getText();
        }
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The outermost of the kind and the 5,000 inside it (the root type holds the event types).
    QCOMPARE(levels, 5001);
    if (kind != QLatin1String("event type"))
        QCOMPARE(innermost, kind == QLatin1String("body") ? QStringLiteral("b4999") : QStringLiteral("c4999"));
}

// The line numbers belong to the sample project and must be adjusted when lines are added above
// those two elements.
void TestCommonXmlReader::factoryFaults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");

    // In the sample, the first satellite ("Probe") is on line 36, the first point of interest
    // ("Cities") on line 150.
    QTest::newRow("a constructor throws") << int(FaultyFactory::eThrows) << 36 << "no satellite licence";
    // A null result has no message of its own, so the reader supplies one that names the factory
    // operation.
    QTest::newRow("the factory returns null")
        << int(FaultyFactory::eNull) << 150 << "The factory created nothing in newPOI";
}

// A fault raised in the factory must reach the caller as an error of the project file, with the
// line of the element being created.
void TestCommonXmlReader::factoryFaults()
{
    QFETCH(int, fault);
    QFETCH(int, line);
    QFETCH(QString, text);

    // The column holds an int, which spares registering the enum as a meta type, so the value is
    // cast back here.
    FaultyFactory factory(static_cast<FaultyFactory::Fault>(fault));
    CommonXmlReader reader;
    try {
        delete reader.loadProject(kSample, &factory);
        QFAIL("the load did not fail");
    } catch (const MyException& e) {
        // The whole text is compared, so the reader must put the path and line in front once and
        // leave the message itself as it was.
        QCOMPARE(e.getText(),
                 QStringLiteral("%1:%2: %3").arg(QFileInfo(kSample).absoluteFilePath()).arg(line).arg(text));
    }
    // At least the sun exists when either fault strikes, since Probe is its satellite. The faulty
    // factory inherits the counting of bodies, so one left behind would show.
    QCOMPARE(CountedBody::live, 0);
}

// Needs no display, as the slots run under a QCoreApplication; images are still decoded. The moc
// output is included because the Q_OBJECT class stands in this source file.
QTEST_GUILESS_MAIN(TestCommonXmlReader)
#include "tst_CommonXmlReader.moc"
