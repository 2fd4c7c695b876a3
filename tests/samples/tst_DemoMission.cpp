/*
 * Loads the demo mission once and checks it from several sides: the named objects it holds, the
 * data files it refers to, the applications it defines and the start-up of the views. The first
 * three checks share the project that initTestCase reads and cleanupTestCase frees.
 * everyViewStarts leaves that project alone and gives the mission's path to a new controller for
 * each row. Library errors arrive as MyException and are turned into test failures carrying their
 * text.
 */
#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "Carto/Entities/Link.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"

#include <CommonFileCcsds.h>
#include <CommonNamedObject.h>
#include <CommonProject.h>
#include <CommonXmlReader.h>
#include <MyDuration.h>
#include <MyException.h>
#include <MyTime.h>
#include <ProjectEntityHelper.h>

#include <QGraphicsItemGroup>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kDemo = QStringLiteral(ORBISCAN_TEST_DATA "/../../samples/demo/demo-mission.xml");

// Depth first, a part before its children, so the root itself is visited too. The part must not be
// null.
void forEachPart(CommonProjectPart* part, const std::function<void(CommonProjectPart*)>& visit)
{
    visit(part);
    for (CommonProjectPart* child : part->getChildParts())
        forEachPart(child, visit);
}

} // namespace

// The demo mission is what a new user opens first: it must load, and every data file it names
// must read, so that `make demo` never starts on a broken sample.
class TestDemoMission : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test pairs the functions by name: the _data one fills the table, then its partner runs
    // once per row.
    void holdsEveryKind_data();
    void holdsEveryKind();
    void everyDataFileReads();
    void oneEntryPerView();
    void everyViewStarts_data();
    void everyViewStarts();

private:
    // Declared before project_, so it is destroyed after it: the project is loaded through this
    // factory.
    Orbiscan::Carto::Factory factory_;
    std::unique_ptr<CommonProject> project_;
};

void TestDemoMission::initTestCase()
{
    CommonXmlReader reader;
    try {
        // The project outlives the reader, which is local. A failure here makes Qt Test skip the
        // test functions.
        project_.reset(reader.loadProject(kDemo, &factory_));
    } catch (const MyException& e) {
        QFAIL(qPrintable(e.getText()));
    }
    QVERIFY(project_);
}

void TestDemoMission::cleanupTestCase()
{
    project_.reset();
}

void TestDemoMission::holdsEveryKind_data()
{
    QTest::addColumn<QString>("fullName");
    for (const char* name :
         {"Sun", "Earth", "Earth|Moon", "Earth|LEO", "Earth|LEO|Bus", "Earth|LEO|Bus|Camera", "Earth|Polar|Bus|Imager",
          "Earth|Molniya", "Earth|GEO", "Earth|Balloon", "Earth|Moon|Lunar", "Earth|Debris", "Earth|Kourou",
          "Earth|Kourou|Antenna", "Earth|Kourou|Radar", "Earth|Svalbard|Dish", "Earth|Cities", "Earth|Amazon",
          "Earth|Route"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDemoMission::holdsEveryKind()
{
    QFETCH(QString, fullName);
    const ProjectEntityHelper helper(project_.get());
    bool found = false;
    // ~0 sets every bit of the argument, so no flag is left out. Once found is true, the names are
    // no longer compared.
    for (CommonNamedObject* named : helper.getProjectNamedObjectsList(~0))
        found = found || named->getFullName() == fullName;
    QVERIFY2(found, qPrintable(fullName));
}

void TestDemoMission::everyDataFileReads()
{
    int files = 0;
    // Faults are gathered rather than checked on the spot: a QVERIFY in the lambda would leave
    // only the lambda, and one bad file would hide the others.
    QStringList faults;
    forEachPart(project_.get(), [&](CommonProjectPart* part) {
        auto* file = dynamic_cast<CommonFileCcsds*>(part);
        if (!file)
            return;
        ++files;
        try {
            file->ensureLoaded();
            if (file->getNbLines() == 0)
                faults << file->getResolvedFileInfo().filePath() + QStringLiteral(": no lines");
        } catch (const MyException& e) {
            faults << e.getText();
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Without this, a project where the cast matches nothing would pass with an empty fault list.
    QVERIFY(files > 10);
}

void TestDemoMission::oneEntryPerView()
{
    // These are the ids that the rows of everyViewStarts use; 5 serves two rows there, sky and
    // nadir.
    for (int id = 1; id <= 6; ++id) {
        QVERIFY2(project_->findApplication(id), qPrintable(QString::number(id)));
    }
}

void TestDemoMission::everyViewStarts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("stationLinks");
    // Kourou's antenna lists LEO and Polar, Svalbard's dish Polar.
    const QStringList everyStation{"Kourou-LEO", "Kourou-Polar", "Svalbard-Polar"};
    // Modes travel as int because QFETCH needs the exact column type; the test casts them back.
    // The link names must be in sorted order, as the test sorts what it finds before comparing.
    QTest::newRow("equirectangular map") << 1 << int(Orbiscan::Carto::SurfaceMode) << everyStation;
    QTest::newRow("Mercator map") << 2 << int(Orbiscan::Carto::SurfaceMode) << everyStation;
    QTest::newRow("polar map") << 3 << int(Orbiscan::Carto::SurfaceMode) << everyStation;
    QTest::newRow("zenith view of Kourou")
        << 4 << int(Orbiscan::Carto::ZenithMode) << QStringList{"Kourou-LEO", "Kourou-Polar"};
    QTest::newRow("sky from Polar") << 5 << int(Orbiscan::Carto::SkyMode) << QStringList();
    QTest::newRow("nadir of Polar") << 5 << int(Orbiscan::Carto::NadirMode) << QStringList();
    QTest::newRow("sky from the LEO camera") << 6 << int(Orbiscan::Carto::SensorMode) << QStringList();
}

// The whole start-up of each view on the demo mission: the scene is built from the project
// without an error, the project file's link is set up with its distance label, and the stations
// are linked to the satellites their main sensors list where the view draws such links.
void TestDemoMission::everyViewStarts()
{
    QFETCH(int, id);
    QFETCH(int, mode);
    QFETCH(QStringList, stationLinks);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // Declared outside the try block so that it outlives the controller that points to it, also
    // when an exception ends the block.
    Orbiscan::App::WorldView view(nullptr);
    try {
        Orbiscan::App::Orbiscan controller(id, 0, QFileInfo(kDemo), QDir(QString()), QDir(temporary.path()),
                                           static_cast<Orbiscan::Carto::UpdatableMode>(mode));
        controller.setWorldView(&view);
        QVERIFY(controller.getScene());
        int links = 0;
        for (auto* visualizer : controller.getProject()->getVisualizerList()) {
            if (auto* link = dynamic_cast<Orbiscan::Carto::Link*>(visualizer)) {
                ++links;
                // The format is compared as a template, with its placeholder unexpanded.
                QCOMPARE(link->getTextFormat(), QStringLiteral("${distance} km"));
            }
        }
        // The comparison above runs only for links found, so at least one is required.
        QVERIFY(links >= 1);
        QStringList made;
        const auto& byEnd = controller.getProject()->getStationSatelliteLinks();
        // Only entries keyed by a ground station count, so each name reads station first, then
        // satellite, as in "Kourou-LEO".
        for (auto it = byEnd.constBegin(); it != byEnd.constEnd(); ++it)
            if (it.key()->getType() == CommonNamedObject::eGroundStation)
                made << it.key()->getShortName() + QLatin1Char('-') + it->first->getShortName();
        made.sort();
        QCOMPARE(made, stationLinks);
        // They show once a satellite rises: LEO's first pass over Kourou begins at 00:30.
        if (!stationLinks.isEmpty()) {
            bool shown = false;
            const MyTime start = MyTime::fromCcsdsString(QStringLiteral("2026-06-21T00:00:00"));
            // At most 25 ticks, minutes 0 to 120, ending at the first visible link. A pass that
            // begins at 00:30 is met by the seventh tick, at minute 30, or 1800 seconds after the
            // start.
            for (int minute = 0; minute <= 120 && !shown; minute += 5) {
                // No paint comes between two ticks here: the frame is taken as painted.
                view.setFramePending(false);
                controller.slotTick(start + MyDuration(minute * 60.0, MyDuration::SECOND));
                // A link may have no group, hence the test before asking whether it is visible.
                for (auto it = byEnd.constBegin(); it != byEnd.constEnd(); ++it)
                    shown = shown || (it->second->getGroup() && it->second->getGroup()->isVisible());
            }
            QVERIFY(shown);
        }
        // Called while the controller still exists; it is destroyed at the end of this block.
        view.releaseHandlers();
    } catch (const MyException& e) {
        QFAIL(qPrintable(e.getText()));
    }
}

// The moc file included below is needed because the Q_OBJECT class is declared in this source
// file; its meta-object is how Qt Test finds the slots.
QTEST_MAIN(TestDemoMission)
#include "tst_DemoMission.moc"
