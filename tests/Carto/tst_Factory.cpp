/*
 * Checks that each creation operation of the factory returns an object of exactly the expected
 * class, and that a new project starts in the expected state. A table pairs every operation with a
 * call and a predicate; the data function turns each entry into a test row holding its index, and
 * the test looks the entry up again, runs the call on a fresh factory and project, and applies the
 * predicate. To cover a further operation it is enough to add an entry to the table.
 */
#include "Carto/Entities/Body.h"
#include "Carto/Entities/Cluster.h"
#include "Carto/Entities/Component.h"
#include "Carto/Entities/EclipseArea.h"
#include "Carto/Entities/Frame.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/Link.h"
#include "Carto/Entities/MaskLine.h"
#include "Carto/Entities/MaskPoint.h"
#include "Carto/Entities/MaskSurface.h"
#include "Carto/Entities/POI.h"
#include "Carto/Entities/ROI.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/StarCatalog.h"
#include "Carto/Events/Event.h"
#include "Carto/Events/EventManager.h"
#include "Carto/Events/GlobalEventManager.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"
#include "Carto/Sensors/SensorSatellite.h"
#include "Carto/Sensors/SensorStation.h"

#include <CommonApplication.h>
#include <CommonLineStyle.h>
#include <CommonPosition.h>
#include <CommonProjectTime.h>
#include <CommonSatellite.h>
#include <CommonSky.h>
#include <Visualizer.h>
#include <VisualizerType.h>

#include <QtTest>

#include <functional>
#include <memory>
#include <typeinfo>

using namespace Orbiscan;

namespace {

// One creation operation of the factory and what it must create. An operation that the
// program overrides checks for its own class; the others must keep the library's class.
struct Creation
{
    // Serves as the name of the test row, so it should be unique in the table.
    const char* operation;
    // Receives both the factory and a project, though some operations ignore the project. The test
    // takes ownership of the returned object.
    std::function<CommonProjectPart*(Carto::Factory&, CommonProject*)> create;
    // Gets the part as a base pointer, possibly null, and must cope with that.
    std::function<bool(const CommonProjectPart*)> isExpected;
};

// Compares the dynamic type for equality, which is stricter than a dynamic_cast. A class derived
// from CommonSky would pass a cast to CommonSky but fails here, so an operation that starts
// returning a subclass is noticed.
template <typename T>
bool isExactly(const CommonProjectPart* part)
{
    // The null test has to come first, since typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    return part && typeid(*part) == typeid(T);
}

const QList<Creation>& creations()
{
    // Built once on the first call and then shared, so the data function and the test see the same
    // order, and references to entries stay valid.
    static const QList<Creation> list{
        {"newProject", [](Carto::Factory& f, CommonProject*) { return f.newProject(); },
         [](const CommonProjectPart* p) { return isExactly<Carto::Project>(p); }},
        {"newBody", [](Carto::Factory& f, CommonProject* p) { return f.newBody(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::Body>(p); }},
        {"newComponent", [](Carto::Factory& f, CommonProject* p) { return f.newComponent(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::Component>(p); }},
        {"newFrame", [](Carto::Factory& f, CommonProject* p) { return f.newFrame(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::Frame>(p); }},
        {"newGroundStation", [](Carto::Factory& f, CommonProject* p) { return f.newGroundStation(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::GroundStation>(p); }},
        {"newPOI", [](Carto::Factory& f, CommonProject* p) { return f.newPOI(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::POI>(p); }},
        {"newMaskSurface", [](Carto::Factory& f, CommonProject* p) { return f.newMaskSurface(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::MaskSurface>(p); }},
        {"newMaskLine", [](Carto::Factory& f, CommonProject* p) { return f.newMaskLine(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::MaskLine>(p); }},
        {"newMaskPoint", [](Carto::Factory& f, CommonProject* p) { return f.newMaskPoint(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::MaskPoint>(p); }},
        {"newVisualizer, type 0",
         [](Carto::Factory& f, CommonProject* p) {
             // The visualizer's class depends on the type passed: 0 gives the program's Link,
             // while 1, near the end of the table, keeps the library's Visualizer. Hence the two
             // entries for one operation.
             return f.newVisualizer(Structure::Visualizers::VisualizerType(0), p);
         },
         [](const CommonProjectPart* p) { return isExactly<Carto::Link>(p); }},
        {"newSatellite", [](Carto::Factory& f, CommonProject* p) { return f.newSatellite(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::Satellite>(p); }},
        {"newCluster", [](Carto::Factory& f, CommonProject* p) { return f.newCluster(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::Cluster>(p); }},
        {"newEclipseCircle", [](Carto::Factory& f, CommonProject* p) { return f.newEclipseCircle(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::EclipseArea>(p); }},
        {"newGlobalEventManager", [](Carto::Factory& f, CommonProject* p) { return f.newGlobalEventManager(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::GlobalEventManager>(p); }},
        {"newEventManager",
         [](Carto::Factory& f, CommonProject* p) {
             // Static so that it outlives the event manager, which is handed its address and is
             // destroyed only at the end of the test, long after this lambda has returned.
             static CommonSatellite satellite(nullptr);
             return f.newEventManager(p, &satellite);
         },
         [](const CommonProjectPart* p) { return isExactly<Carto::EventManager>(p); }},
        {"newEvent",
         [](Carto::Factory& f, CommonProject*) {
             // The event is made without a project; its last three arguments are null pointers.
             return f.newEvent(MyTime::_origin__, QStringLiteral("AOS"), nullptr, nullptr, nullptr);
         },
         [](const CommonProjectPart* p) { return isExactly<Carto::Event>(p); }},
        {"newStarCatalog", [](Carto::Factory& f, CommonProject* p) { return f.newStarCatalog(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::StarCatalog>(p); }},
        {"newClosedROI", [](Carto::Factory& f, CommonProject* p) { return f.newClosedROI(p); },
         [](const CommonProjectPart* p) {
             // For a null part the cast just gives null, and isExactly() then fails before roi is
             // dereferenced. Swapping the two conditions would lose that protection.
             auto* roi = dynamic_cast<const Carto::ROI*>(p);
             return isExactly<Carto::ROI>(p) && roi->getIsClosed();
         }},
        {"newOpenROI", [](Carto::Factory& f, CommonProject* p) { return f.newOpenROI(p); },
         [](const CommonProjectPart* p) {
             auto* roi = dynamic_cast<const Carto::ROI*>(p);
             // Open and closed regions share one class, so the type alone could not tell the two
             // operations apart; the closed flag does.
             return isExactly<Carto::ROI>(p) && !roi->getIsClosed();
         }},
        {"newSensorSatellite", [](Carto::Factory& f, CommonProject* p) { return f.newSensorSatellite(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::SensorSatellite>(p); }},
        {"newSensorStation", [](Carto::Factory& f, CommonProject* p) { return f.newSensorStation(p); },
         [](const CommonProjectPart* p) { return isExactly<Carto::SensorStation>(p); }},
        {"newProjectTime", [](Carto::Factory& f, CommonProject* p) { return f.newProjectTime(p); },
         [](const CommonProjectPart* p) { return isExactly<CommonProjectTime>(p); }},
        {"newSky", [](Carto::Factory& f, CommonProject* p) { return f.newSky(p); },
         [](const CommonProjectPart* p) { return isExactly<CommonSky>(p); }},
        {"newApplication", [](Carto::Factory& f, CommonProject* p) { return f.newApplication(p); },
         [](const CommonProjectPart* p) { return isExactly<CommonApplication>(p); }},
        {"newLineStyle", [](Carto::Factory& f, CommonProject* p) { return f.newLineStyle(p); },
         [](const CommonProjectPart* p) { return isExactly<CommonLineStyle>(p); }},
        {"newPosition", [](Carto::Factory& f, CommonProject* p) { return f.newPosition(p); },
         [](const CommonProjectPart* p) { return isExactly<CommonPosition>(p); }},
        {"newVisualizer, type 1",
         [](Carto::Factory& f, CommonProject* p) {
             // Type 1 is not replaced by the program, in contrast to type 0 above.
             return f.newVisualizer(Structure::Visualizers::VisualizerType(1), p);
         },
         [](const CommonProjectPart* p) { return isExactly<Structure::Visualizers::Visualizer>(p); }},
    };
    return list;
}

} // namespace

// Both tests create their own factory, so neither depends on what the other has made.
class TestFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creates_data();
    void creates();
    void projectKeepsTheFactory();
};

void TestFactory::creates_data()
{
    // Rows carry only the position in the table, so the stored functions need not pass through the
    // test data.
    QTest::addColumn<int>("index");
    for (int i = 0; i < creations().size(); ++i)
        QTest::newRow(creations().at(i).operation) << i;
}

void TestFactory::creates()
{
    QFETCH(int, index);
    const Creation& creation = creations().at(index);
    // The order of these three declarations matters: locals are destroyed in reverse, so the part
    // goes first, then the project it was created with, and the factory last.
    Carto::Factory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    std::unique_ptr<CommonProjectPart> part(creation.create(factory, project.get()));
    QVERIFY(part);
    // Prints the name of the class actually created when the check fails; its spelling depends on
    // the compiler.
    QVERIFY2(creation.isExpected(part.get()), typeid(*part).name());
    // If an operation hands back the very project it was given, two smart pointers would own one
    // object. Releasing one of them avoids deleting it twice.
    if (part.get() == project.get())
        part.release();
}

// A new project refers to the factory that made it, by address and not as a copy, and has neither
// a parent nor a projection yet.
void TestFactory::projectKeepsTheFactory()
{
    Carto::Factory factory;
    QVERIFY(factory.getName().isEmpty());
    std::unique_ptr<CommonProject> project(factory.newProject());
    QVERIFY(project->getFactory() == &factory);
    // The factory returns the library's base type, so the cast is needed to reach getProjection().
    auto* own = dynamic_cast<Carto::Project*>(project.get());
    QVERIFY(own);
    QVERIFY(own->getName().isEmpty());
    QVERIFY(own->parent() == nullptr);
    QVERIFY(own->getProjection() == nullptr);
}

// Runs with a core application only, so none of the creation operations may need a GUI
// application.
QTEST_GUILESS_MAIN(TestFactory)
#include "tst_Factory.moc"
