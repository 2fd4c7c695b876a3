// The application controller: loading, the tile-cache root, the start time, the wiring of every
// time-loop signal, attaching the view (its order and its failures) and the display precisions.

#include "App/Orbiscan.h"
#include "App/TimeLoop.h"
#include "App/WorldView.h"
#include "Carto/Project.h"
#include "Carto/Updatable.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/Projection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/OverlayText.h"
#include "Graphics/Scene.h"
#include "ProjectFile.h"
#include "ReceiverCount.h"

#include <MyException.h>

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Orbiscan::App::TimeLoop;
using Orbiscan::App::WorldView;
using Orbiscan::Carto::UpdatableMode;
using Controller = Orbiscan::App::Orbiscan;

namespace {

// Writes down the precisions and the view's state at each pass of the first update.
struct FirstUpdateProbe : Orbiscan::Carto::Updatable
{
    void init(Orbiscan::Graphics::Scene*, Orbiscan::Carto::Updater*) override {}
    void updateGeometry(const MyTime& time) override
    {
        // The precisions are written into the text at the moment of the pass, so a later change
        // cannot alter what was recorded. With the defaults a line ends in "4 2".
        passes << QStringLiteral("geometry %1 %2 %3")
                      .arg(time.toJD1950String())
                      .arg(Orbiscan::geographicPrecision)
                      .arg(Orbiscan::cartesianPrecision);
    }
    Orbiscan::Carto::UpdateTrigger getUpdateTrigger(UpdatableMode) const override
    {
        return Orbiscan::Carto::TimeTrigger;
    }
    int getUpdateFlags(UpdatableMode) const override { return 1; }
    QStringList passes;
};

// A map view that registers the probe when it is given the updater, as the handlers do.
class ProbeView : public WorldView
{
public:
    void setUpdater(Orbiscan::Carto::Updater* updater) override
    {
        // Read before the base class is called, so it tells whether the scene was there on arrival
        // and not whether the base call supplied it.
        hadScene = scene() != nullptr;
        WorldView::setUpdater(updater);
        updater->registerUpdatable(&probe);
        this->updater = updater;
    }
    FirstUpdateProbe probe;
    // Stays null until setUpdater() is called; attachingFails() uses this to show that the call
    // was never reached.
    Orbiscan::Carto::Updater* updater = nullptr;
    bool hadScene = false;
};

} // namespace

// Builds controllers from project files written for each case and checks what the constructor does
// apart from what setWorldView() does. The precisions, the tile-cache root and the current
// projection are globals shared by the tests, so a test sets or resets what it compares.
class TestOrbiscan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void tileCacheRoot_data();
    void tileCacheRoot();
    void startTimeAndPort();
    void everySignalHasOneReceiver();
    void unreadableProject_data();
    void unreadableProject();
    void attachingTheView();
    void precisions_data();
    void precisions();
    void attachingFails_data();
    void attachingFails();

private:
    std::unique_ptr<Controller> make(const ProjectFile& project, int port = 0, const QDir& temporary = QDir(QString()),
                                     UpdatableMode mode = Orbiscan::Carto::SurfaceMode);

    QTemporaryDir dir_;
    // Number of the last project file written; make() raises it so that two controllers in one
    // test, as in startTimeAndPort(), get different files.
    int files_ = 0;
};

void TestOrbiscan::initTestCase()
{
    // The name is the last folder of the tile-cache root expected in tileCacheRoot_data(), so the
    // two must change together.
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
    QVERIFY(dir_.isValid());
}

void TestOrbiscan::init()
{
    // Attaching a view can overwrite both globals. Qt Test calls init() before each data row, so a
    // row that expects 4 or 2 sees the default and not what the previous row left.
    Orbiscan::geographicPrecision = 4;
    Orbiscan::cartesianPrecision = 2;
}

std::unique_ptr<Controller> TestOrbiscan::make(const ProjectFile& project, int port, const QDir& temporary,
                                               UpdatableMode mode)
{
    const QString path = project.write(QDir(dir_.path()), QStringLiteral("project-%1.xml").arg(++files_));
    // The 3 is the application id that startTimeAndPort() reads back from the time loop and from
    // the project. A QDir made from an empty string stands for the working directory.
    return std::make_unique<Controller>(3, port, QFileInfo(path), QDir(QString()), temporary, mode);
}

void TestOrbiscan::tileCacheRoot_data()
{
    QTest::addColumn<QString>("temporary");
    QTest::addColumn<QString>("root");
    QDir programParent(QCoreApplication::applicationDirPath());
    // The expected root is the parent of the program's directory: for a program in /build/bin it
    // is /build.
    programParent.cdUp();
    QTest::newRow("no temporary directory") << QString() << programParent.path();
    // QDir turns an empty path into ".", so this row and the one above give the controller the
    // same directory and must have the same result.
    QTest::newRow("the working directory counts as none") << QStringLiteral(".") << programParent.path();
    QTest::newRow("a directory, whether it exists or not")
        << QStringLiteral("/var/tmp/x") << QStringLiteral("/var/tmp/x/Kartovian");
}

void TestOrbiscan::tileCacheRoot()
{
    QFETCH(QString, temporary);
    QFETCH(QString, root);
    // A value that no row expects, so the comparison passes only if constructing the controller
    // sets the root.
    Orbiscan::temporaryDirectory = QDir(QStringLiteral("/nowhere"));
    auto controller = make(ProjectFile(), 0, QDir(temporary));
    QCOMPARE(Orbiscan::temporaryDirectory.path(), root);
}

void TestOrbiscan::startTimeAndPort()
{
    // An untouched time loop supplies the default port, so the test does not repeat the number.
    // make() passes port 0, which must leave that default in place.
    TimeLoop defaults;
    auto controller = make(ProjectFile());
    const MyTime start = controller->getProject()->getStartTime();
    QVERIFY(start.isValid());
    QCOMPARE(controller->getTimeLoop()->getSimulationTime(), start);
    QCOMPARE(controller->getTimeLoop()->getServerPort(), defaults.getServerPort());
    QCOMPARE(controller->getTimeLoop()->getApplicationId(), 3);
    QCOMPARE(controller->getProject()->getApplicationId(), 3);

    auto withPort = make(ProjectFile(), 4711);
    QCOMPARE(withPort->getTimeLoop()->getServerPort(), 4711);
}

void TestOrbiscan::everySignalHasOneReceiver()
{
    auto controller = make(ProjectFile());
    const TimeLoop* loop = controller->getTimeLoop();
    const QMetaObject* meta = loop->metaObject();
    int signalCount = 0;
    // Starting at methodOffset() leaves out the methods inherited from QObject, such as its
    // destroyed() signal, which the controller need not connect.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        ++signalCount;
        const QString signature = QString::fromLatin1(method.methodSignature());
        // Exactly one: 0 means a signal that nobody handles, 2 a signal handled twice. The
        // signature in the message tells which one failed.
        QVERIFY2(ReceiverCount::of(loop, method) == 1, qPrintable(signature));
    }
    // Pins the number of signals checked, so the loop cannot pass by finding none. Adding or
    // removing a signal of the time loop means changing this number as well as the wiring.
    QCOMPARE(signalCount, 86);

    // The project's two signals and the relays are connected to the controller alone.
    const Orbiscan::Carto::Project* project = controller->getProject();
    QCOMPARE(ReceiverCount::of(project, "sigSetTime(MyTime)"), 1);
    QCOMPARE(ReceiverCount::of(project, "sigStatusBar(QString,int)"), 1);

    // Relays carry their arguments unchanged.
    QSignalSpy geometry(controller.get(), &Controller::sigSetWindowGeometry);
    QSignalSpy status(controller.get(), &Controller::sigStatusBar);
    // The test emits the signals itself, with no broker involved. The counts below are read
    // without running the event loop, so the relays must deliver directly within this thread.
    emit controller->getTimeLoop()->sigSetWindowGeometry(QRect(1, 2, 3, 4));
    emit controller->getTimeLoop()->sigStatusBar(QStringLiteral("Connecting..."), 0);
    emit controller->getProject()->sigStatusBar(QStringLiteral("from the project"), 5);
    QCOMPARE(geometry.count(), 1);
    QCOMPARE(geometry.first().first().toRect(), QRect(1, 2, 3, 4));
    // Both sources end in the same controller signal, one message from the time loop and one from
    // the project, in the order they were emitted.
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(0), QVariantList({QStringLiteral("Connecting..."), 0}));
    QCOMPARE(status.at(1), QVariantList({QStringLiteral("from the project"), 5}));
    QSignalSpy grid(controller->getProject(), &Orbiscan::Carto::Project::sigChangeViewGridVisibility);
    emit controller->getTimeLoop()->sigViewGridVisibilityChanged(true);
    QCOMPARE(grid.count(), 1);
}

void TestOrbiscan::unreadableProject_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("messageAfterPath");
    QTest::newRow("malformed XML") << QByteArray("<project version=\"1\">\n<time start=\"2026-03-20\"\n")
                                   << QStringLiteral(":3: ");
    // Empty content means that unreadableProject() creates no file. The message then has no line
    // number, only the path and a colon.
    QTest::newRow("no file") << QByteArray() << QStringLiteral(": ");
}

void TestOrbiscan::unreadableProject()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, messageAfterPath);
    // The row's tag is part of the name, so the row without a file cannot find the one written by
    // the other row.
    const QString path = QDir(dir_.path()).filePath(QStringLiteral("broken-%1.xml").arg(QTest::currentDataTag()));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    try {
        // Built directly and not through make(), which would write a project file of its own. The
        // exception has to come from the constructor.
        Controller controller(3, 0, QFileInfo(path), QDir(QString()), QDir(QString()), Orbiscan::Carto::SurfaceMode);
        QFAIL("no exception");
    } catch (const MyException& e) {
        // Only the start of the message is compared: the absolute path and the row's text. The
        // wording that follows is left open.
        QVERIFY2(e.getText().startsWith(QFileInfo(path).absoluteFilePath() + messageAfterPath),
                 qPrintable(e.getText()));
    }
}

void TestOrbiscan::attachingTheView()
{
    ProjectFile project;
    // 6 and 3 differ from the 4 and 2 set by init(), so the test can tell the values in force
    // during the first update from those read afterwards.
    project.state = QStringLiteral("<uint name=\"GeographicPrecisionDisplay\" value=\"6\"/>"
                                   "<uint name=\"CartesianPrecisionDisplay\" value=\"3\"/>");
    auto controller = make(project);
    ProbeView view;
    QVERIFY(!controller->getScene());
    controller->setWorldView(&view);

    Orbiscan::Graphics::Scene* scene = controller->getScene();
    QVERIFY(scene);
    // The cast gives both sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(view.scene(), static_cast<QGraphicsScene*>(scene));
    const Orbiscan::Geometry::Projection* projection = controller->getProject()->getProjection();
    // Compares addresses: the global must point to the project's own projection, not to an equal
    // copy.
    QCOMPARE(Orbiscan::Geometry::currentProjection, projection);
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, projection->getWidth(), projection->getHeight()));
    QVERIFY(view.overlayText());
    QCOMPARE(view.overlayText()->scene(), static_cast<QGraphicsScene*>(scene));
    // The view had its scene when it got the updater; the first update ran after that, at the
    // project's start, while the precisions were still the defaults; then they were read.
    QVERIFY(view.hadScene);
    // The whole list is compared, so a second update during attaching would fail here just as a
    // wrong time or precision would.
    QCOMPARE(view.probe.passes,
             QStringList(
                 {QStringLiteral("geometry %1 4 2").arg(controller->getProject()->getStartTime().toJD1950String())}));
    QCOMPARE(Orbiscan::geographicPrecision, 6);
    QCOMPARE(Orbiscan::cartesianPrecision, 3);

    // One receiver each shows that attaching made these connections once. attachingFails() checks
    // the first of them for 0 after a failure.
    QCOMPARE(ReceiverCount::of(&view, "sigPickedCoordinates(Geometry::SceneCoord,Geometry::SceneCoord,bool)"), 1);
    QCOMPARE(ReceiverCount::of(&view, "sigUpdateProjectionCenter(Geometry::SceneCoord,Geometry::SceneCoord)"), 1);
    QCOMPARE(ReceiverCount::of(scene, "sigBackgroundUpdated()"), 1);
    QCOMPARE(ReceiverCount::of(view.updater, "sigSetVisualizationTime(MyTime)"), 1);
}

void TestOrbiscan::precisions_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("geographic");
    QTest::addColumn<int>("cartesian");
    // 12 comes out as 10. The geographic precision is not in this state and keeps the 4 from
    // init().
    QTest::newRow("12 gives 10") << "<uint name=\"CartesianPrecisionDisplay\" value=\"12\"/>" << 4 << 10;
    // Zero is a value in its own right and must not be taken for a missing one, which would give
    // 4.
    QTest::newRow("0") << "<uint name=\"GeographicPrecisionDisplay\" value=\"0\"/>" << 0 << 2;
    QTest::newRow("absent") << "" << 4 << 2;
    // Neither "five" nor "-1" is accepted, and each precision keeps its default of 4 or 2.
    QTest::newRow("not a number") << "<text name=\"GeographicPrecisionDisplay\" value=\"five\"/>"
                                     "<text name=\"CartesianPrecisionDisplay\" value=\"-1\"/>"
                                  << 4 << 2;
    // The element's kind does not matter as long as the value reads as a number: the text "7"
    // gives 7 and the int gives 1.
    QTest::newRow("both, from text") << "<text name=\"GeographicPrecisionDisplay\" value=\"7\"/>"
                                        "<int name=\"CartesianPrecisionDisplay\" value=\"1\"/>"
                                     << 7 << 1;
}

void TestOrbiscan::precisions()
{
    QFETCH(QString, state);
    QFETCH(int, geographic);
    QFETCH(int, cartesian);
    ProjectFile project;
    project.state = state;
    auto controller = make(project);
    ProbeView view;
    // The precisions are read while the view is attached, so the globals are compared only after
    // this call.
    controller->setWorldView(&view);
    QCOMPARE(Orbiscan::geographicPrecision, geographic);
    QCOMPARE(Orbiscan::cartesianPrecision, cartesian);
}

void TestOrbiscan::attachingFails_data()
{
    QTest::addColumn<QString>("projection");
    QTest::addColumn<QString>("message");
    // The message is compared as a whole, including the space before the colon.
    QTest::newRow("unknown projection") << "Nowhere"
                                        << "Unknown map projection : Nowhere";
    QTest::newRow("no projection in the state") << ""
                                                << "Can't find the MapProjection state property which is mandatory";
}

void TestOrbiscan::attachingFails()
{
    QFETCH(QString, projection);
    QFETCH(QString, message);
    ProjectFile project;
    project.projection = projection;
    // A valid precision is put in the state on purpose: the 4 found at the end then shows that it
    // was not read, and not that there was nothing to read.
    project.state = QStringLiteral("<uint name=\"GeographicPrecisionDisplay\" value=\"7\"/>");
    // Outside the try block because loading such a project must succeed; the projection is refused
    // only when the view is attached.
    auto controller = make(project);
    ProbeView view;
    try {
        controller->setWorldView(&view);
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), message);
    }
    // Nothing half made: no scene, nothing connected to the view, no precision read.
    QVERIFY(!controller->getScene());
    QVERIFY(!view.scene());
    // Still null, so the failure came before the view was given an updater and the probe was never
    // registered.
    QVERIFY(!view.updater);
    QCOMPARE(ReceiverCount::of(&view, "sigPickedCoordinates(Geometry::SceneCoord,Geometry::SceneCoord,bool)"), 0);
    QCOMPARE(Orbiscan::geographicPrecision, 4);
}

QTEST_MAIN(TestOrbiscan)
#include "tst_Orbiscan.moc"
