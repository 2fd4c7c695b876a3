// The controller at work: ticks gated by the frame-pending mark, time requests to the broker
// (the stand-in broker as a process), status texts, projection-centre moves and selection.

#include "App/Orbiscan.h"
#include "App/TimeLoop.h"
#include "App/WorldView.h"
#include "BrokerProcess.h"
#include "Carto/Project.h"
#include "Carto/Updatable.h"
#include "Carto/Updater.h"
#include "Deadline.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/Projection.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/BandedRasterItem.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/CurveRasterItem.h"
#include "Graphics/Scene.h"
#include "Graphics/WorldScene.h"
#include "HeldAheadThread.h"
#include "MessageLog.h"
#include "ProjectFile.h"
#include "RenderCheck.h"

#include <QGraphicsRectItem>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <memory>
#include <thread>

using Orbiscan::App::TimeLoop;
using Orbiscan::App::WorldView;
using Orbiscan::Carto::UpdatableMode;
using Orbiscan::Geometry::GeoCoord;
using Orbiscan::Geometry::SceneCoord;
using Controller = Orbiscan::App::Orbiscan;

namespace {

// Records the times of its passes: trigger 1 for the time updates, 0 for the refreshes.
struct Recorder : Orbiscan::Carto::Updatable
{
    explicit Recorder(Orbiscan::Carto::UpdateTrigger t)
        : trigger(t)
    {
    }
    void init(Orbiscan::Graphics::Scene*, Orbiscan::Carto::Updater*) override {}
    void updateGeometry(const MyTime& time) override { times << time; }
    Orbiscan::Carto::UpdateTrigger getUpdateTrigger(UpdatableMode) const override { return trigger; }
    int getUpdateFlags(UpdatableMode) const override { return 1; }
    Orbiscan::Carto::UpdateTrigger trigger;
    QList<MyTime> times;
};

// A map view that registers the two recorders once it is given the updater.
class RecordingView : public WorldView
{
public:
    void setUpdater(Orbiscan::Carto::Updater* updater) override
    {
        WorldView::setUpdater(updater);
        updater->registerUpdatable(&ticks);
        updater->registerUpdatable(&refreshes);
    }
    Recorder ticks{Orbiscan::Carto::TimeTrigger};
    Recorder refreshes{Orbiscan::Carto::ProjectionChangeTrigger};
};

// A controller with its view attached; the recorders' lists start empty.
struct Attached
{
    std::unique_ptr<Controller> controller;
    RecordingView view;
    void clear()
    {
        view.ticks.times.clear();
        view.refreshes.times.clear();
        view.setFramePending(false);
    }
};

} // namespace

class TestOrbiscanSlots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void tickGating();
    void frameWaitsForItsTracks();
    void heldTickOfAPictureLetGo();
    void resizeWhileTheFrameWaits();
    void grabWhileTheFrameWaits();
    void staleTickOfAPausedClock_data();
    void staleTickOfAPausedClock();
    void timeRequest_data();
    void timeRequest();
    void synchronisationAndSaveState();
    void pickedCoordinates_data();
    void pickedCoordinates();
    void noCoordinatesOffTheMap_data();
    void noCoordinatesOffTheMap();
    void centreDrag_data();
    void centreDrag();
    void centreCommand_data();
    void centreCommand();
    void selection_data();
    void selection();

private:
    void attach(Attached& attached, UpdatableMode mode = Orbiscan::Carto::SurfaceMode, int port = 0,
                const QString& projection = QStringLiteral("Equirectangular"));

    QTemporaryDir dir_;
    int files_ = 0;
};

void TestOrbiscanSlots::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
    QVERIFY(dir_.isValid());
}

void TestOrbiscanSlots::init()
{
    Orbiscan::geographicPrecision = 4;
    Orbiscan::cartesianPrecision = 2;
    Orbiscan::Geometry::setCurrentCoordSystem(nullptr);
}

void TestOrbiscanSlots::cleanup()
{
    Orbiscan::Geometry::setCurrentCoordSystem(nullptr);
}

void TestOrbiscanSlots::attach(Attached& attached, UpdatableMode mode, int port, const QString& projection)
{
    ProjectFile project;
    project.projection = projection;
    // A body is the reference of the surface view only; the other views look from a
    // satellite's main component.
    if (mode != Orbiscan::Carto::SurfaceMode) {
        project.reference = QStringLiteral("<choice name=\"SceneReference\" type=\"3\" value=\"Default\"/>");
        project.earthContent = QStringLiteral("<satellite name=\"Sat\"><component name=\"Bus\"><geometry>"
                                              "<position coordinates=\"1\" value=\"0 0 700\"/>"
                                              "</geometry></component></satellite>");
        project.state = QStringLiteral("<int name=\"MinStarCount\" value=\"10\"/><int name=\"MaxStarCount\" "
                                       "value=\"100\"/>");
    }
    const QString path = project.write(QDir(dir_.path()), QStringLiteral("project-%1.xml").arg(++files_));
    attached.controller =
        std::make_unique<Controller>(3, port, QFileInfo(path), QDir(QString()), QDir(QString()), mode);
    attached.controller->setWorldView(&attached.view);
    attached.clear();
}

void TestOrbiscanSlots::tickGating()
{
    Attached a;
    attach(a);
    const MyTime start = a.controller->getProject()->getStartTime();
    const MyTime t1 = start + MyDuration(10.0, MyDuration::SECOND);
    const MyTime t2 = start + MyDuration(20.0, MyDuration::SECOND);
    const MyTime t3 = start + MyDuration(30.0, MyDuration::SECOND);

    a.controller->slotTick(t1);
    QCOMPARE(a.view.ticks.times, QList<MyTime>({t1}));
    QVERIFY(a.view.isFramePending());

    // A frame is pending: the tick only keeps its time.
    a.controller->slotTick(t2);
    QCOMPARE(a.view.ticks.times, QList<MyTime>({t1}));
    // The kept time is the one a centre command refreshes at (it does not look at the mark).
    emit a.controller->getTimeLoop()->sigNewProjectionCenter(QQuaternion(0.9f, 0.0f, 0.0f, 0.1f).normalized());
    QCOMPARE(a.view.refreshes.times, QList<MyTime>({t2}));
    QCOMPARE(a.view.ticks.times, QList<MyTime>({t1, t2}));

    // After the paint the next tick updates to its own time; t2 is not replayed.
    a.view.setFramePending(false);
    a.view.ticks.times.clear();
    a.controller->slotTick(t3);
    QCOMPARE(a.view.ticks.times, QList<MyTime>({t3}));

    // The clock thread's ticks arrive queued.
    a.view.setFramePending(false);
    a.view.ticks.times.clear();
    const MyTime t4 = start + MyDuration(40.0, MyDuration::SECOND);
    std::thread([&] { emit a.controller->getTimeLoop()->sigTick(t4); }).join();
    QVERIFY(a.view.ticks.times.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(a.view.ticks.times, QList<MyTime>({t4}), Deadline::generousMs);
}

// One track on a view of 400 x 200 px, painted once.
struct ShownTrack
{
    Orbiscan::Graphics::WorldScene* scene = nullptr;
    Orbiscan::Graphics::CurveItemGroup* track = nullptr;
    QRectF map;
    QPolygonF line;
};

//! False where the view never showed or never painted its first frame.
bool showTrack(Attached& a, ShownTrack* shown)
{
    shown->scene = qobject_cast<Orbiscan::Graphics::WorldScene*>(a.controller->getScene());
    if (!shown->scene)
        return false;
    shown->track = new Orbiscan::Graphics::CurveItemGroup;
    shown->scene->addTrackCurves(shown->track);
    shown->map = shown->scene->sceneRect();
    shown->line = QPolygonF(QVector<QPointF>{shown->map.topLeft(), shown->map.center(), shown->map.bottomRight()});
    shown->track->addCurve(shown->line, Qt::red);
    a.view.resize(400, 200);
    a.view.show();
    if (!QTest::qWaitForWindowExposed(&a.view, Deadline::generousMs))
        return false;
    // The tracks' picture is kept for the viewport once it is painted.
    if (!QTest::qWaitFor([&] { return !a.view.isFramePending(); }, Deadline::generousMs))
        return false;
    a.view.viewport()->repaint();
    return true;
}

//! The track moves by a tenth of the map: the next tick's frame waits for the tracks' picture.
void moveTrack(const ShownTrack& shown)
{
    shown.track->startRedraw();
    shown.track->addCurve(shown.line.translated(shown.map.width() / 10, 0), Qt::red);
    shown.track->finishRedraw();
}

/*!
 * A track shown and moved, then a tick whose frame waits for the tracks' picture: the thread that
 * draws ahead is held by \a held (the picture's job waits behind the one holding it).
 */
bool tickWithTheFrameHeld(Attached& a, std::unique_ptr<HeldAheadThread>* held)
{
    ShownTrack shown;
    if (!showTrack(a, &shown))
        return false;
    moveTrack(shown);
    *held = std::make_unique<HeldAheadThread>();
    a.controller->slotTick(a.controller->getProject()->getStartTime() + MyDuration(10.0, MyDuration::SECOND));
    return a.view.isFrameHeld();
}

void TestOrbiscanSlots::frameWaitsForItsTracks()
{
    Attached a;
    attach(a);
    ShownTrack shown;
    QVERIFY(showTrack(a, &shown));
    Orbiscan::Graphics::WorldScene* scene = shown.scene;
    QWidget* viewport = a.view.viewport();
    const int painted = scene->getTrackCurves()->rasterisations();
    QVERIFY(painted >= 1);
    const MyTime start = a.controller->getProject()->getStartTime();

    // The tracks moved: the tick's frame is painted once their picture is drawn on the worker
    // pool, and meanwhile the event loop goes on.
    moveTrack(shown);
    a.clear();
    const MyTime t1 = start + MyDuration(10.0, MyDuration::SECOND);
    const MyTime t2 = start + MyDuration(15.0, MyDuration::SECOND);
    a.controller->slotTick(t1);
    QVERIFY(a.view.isFramePending());
    QVERIFY(a.view.isFrameHeld());
    // The viewport's updates stay on: nothing of the window's is held up but this frame.
    QVERIFY(viewport->updatesEnabled());
    // A tick met while the frame waits comes right after the frame, as one queued behind a
    // paint would.
    a.controller->slotTick(t2);
    QCOMPARE(a.view.ticks.times, QList<MyTime>({t1}));
    QTRY_VERIFY_WITH_TIMEOUT(!a.view.isFrameHeld(), Deadline::generousMs);
    QCOMPARE(a.view.ticks.times, QList<MyTime>({t1, t2}));
    QTRY_VERIFY_WITH_TIMEOUT(!a.view.isFramePending(), Deadline::generousMs);
    QCOMPARE(scene->getTrackCurves()->rasterisations(), painted + 1);

    // Nothing to draw again: the frame is painted as it comes.
    a.controller->slotTick(start + MyDuration(20.0, MyDuration::SECOND));
    QVERIFY(!a.view.isFrameHeld());
    QTRY_VERIFY_WITH_TIMEOUT(!a.view.isFramePending(), Deadline::generousMs);
    QCOMPARE(scene->getTrackCurves()->rasterisations(), painted + 1);

    // The controller goes while its frame waits (the scene outlives it): the view is not left held.
    shown.track->startRedraw();
    shown.track->addCurve(shown.line, Qt::red);
    shown.track->finishRedraw();
    a.controller->slotTick(start + MyDuration(30.0, MyDuration::SECOND));
    QVERIFY(a.view.isFrameHeld());
    a.view.releaseHandlers();
    a.controller.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!a.view.isFrameHeld(), Deadline::generousMs);
}

void TestOrbiscanSlots::heldTickOfAPictureLetGo()
{
    // The tracks' picture is let go while the frame waits for it (the raster's pictures are
    // dropped): the frame is painted by the loop, and the tick held meanwhile still runs.
    Attached a;
    attach(a);
    ShownTrack shown;
    QVERIFY(showTrack(a, &shown));
    moveTrack(shown);
    Orbiscan::Graphics::WorldScene* scene = shown.scene;
    const MyTime start = a.controller->getProject()->getStartTime();
    a.clear();
    const MyTime t1 = start + MyDuration(10.0, MyDuration::SECOND);
    const MyTime held = start + MyDuration(15.0, MyDuration::SECOND);
    a.controller->slotTick(t1);
    QVERIFY(a.view.isFrameHeld());
    a.controller->slotTick(held);
    scene->getTrackCurves()->setBandCount(2);
    QVERIFY(!a.view.isFrameHeld());
    QTRY_COMPARE_WITH_TIMEOUT(a.view.ticks.times, QList<MyTime>({t1, held}), Deadline::generousMs);
}

void TestOrbiscanSlots::resizeWhileTheFrameWaits()
{
    // A resize while the frame waits for its tracks is painted at once, with the frame.
    Attached a;
    attach(a);
    std::unique_ptr<HeldAheadThread> heldThread;
    QVERIFY(tickWithTheFrameHeld(a, &heldThread));
    a.view.resize(300, 150);
    // The paint of the new size does not wait for the picture's job: it comes with the events
    // the resize posts (drawing the picture itself), and it is the frame.
    QTRY_VERIFY_WITH_TIMEOUT(!a.view.isFramePending(), Deadline::generousMs);
    heldThread->release();
    QTRY_VERIFY_WITH_TIMEOUT(!a.view.isFrameHeld(), Deadline::generousMs);
}

void TestOrbiscanSlots::grabWhileTheFrameWaits()
{
    // A screenshot while the frame waits for its tracks shows the frame, and the viewport's own
    // paint still comes once the picture is drawn.
    Attached a;
    attach(a);
    std::unique_ptr<HeldAheadThread> heldThread;
    QVERIFY(tickWithTheFrameHeld(a, &heldThread));
    auto screenshot = [&] {
        QImage image(a.view.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        a.view.renderInto(&image);
        return image;
    };
    const QImage grabbed = screenshot();
    QVERIFY(a.view.isFrameHeld());
    heldThread->release();
    QTRY_VERIFY_WITH_TIMEOUT(!a.view.isFrameHeld(), Deadline::generousMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.view.isFramePending(), Deadline::generousMs);
    const QImage presented = screenshot();
    QCOMPARE(RenderCheck::countDifferences(grabbed, presented, 0), qint64(0));
}

void TestOrbiscanSlots::staleTickOfAPausedClock_data()
{
    // Seconds after the project's start: the paused clock's time when its thread reads it for a
    // tick, then the broker's time that replaces it before that tick is delivered.
    QTest::addColumn<double>("ticked");
    QTest::addColumn<double>("broker");
    QTest::newRow("the broker's time later") << 10.0 << 3600.0;
    QTest::newRow("the broker's time earlier: a jump back") << 3600.0 << 10.0;
}

void TestOrbiscanSlots::staleTickOfAPausedClock()
{
    QFETCH(double, ticked);
    QFETCH(double, broker);
    Attached a;
    attach(a);
    TimeLoop* loop = a.controller->getTimeLoop();
    const MyTime start = a.controller->getProject()->getStartTime();
    // Instants a broker line carries exactly.
    const MyTime old = MyTime::fromJD1950((start + MyDuration(ticked, MyDuration::SECOND)).toJD1950());
    const MyTime replaced = MyTime::fromJD1950((start + MyDuration(broker, MyDuration::SECOND)).toJD1950());

    // The clock thread of a paused clock reads its time, then a broker time replaces it before
    // the tick it emits is delivered.
    loop->setTime(old.toJD1950(), 0.0);
    QCOMPARE(a.view.ticks.times, QList<MyTime>({old}));
    std::thread([&] { emit loop->sigTick(old); }).join();
    a.view.setFramePending(false);
    loop->setTime(replaced.toJD1950(), 0.0);
    QCOMPARE(a.view.ticks.times, QList<MyTime>({old, replaced}));
    a.view.setFramePending(false);
    QCoreApplication::sendPostedEvents();
    // The overtaken tick leaves the map at the broker's time, and keeps that time for a centre move.
    QCOMPARE(a.view.ticks.times, QList<MyTime>({old, replaced}));
    emit loop->sigNewProjectionCenter(QQuaternion(0.9f, 0.0f, 0.0f, 0.1f).normalized());
    QCOMPARE(a.view.refreshes.times, QList<MyTime>({replaced}));
}

void TestOrbiscanSlots::timeRequest_data()
{
    QTest::addColumn<double>("offsetSeconds"); // from the project's start
    QTest::addColumn<double>("sentOffsetSeconds");
    // The project spans one day.
    QTest::newRow("before the start sends the start") << -3600.0 << 0.0;
    QTest::newRow("inside the span") << 4000.5 << 4000.5;
    QTest::newRow("after the end sends the end") << 2 * 86400.0 << 86400.0;
    QTest::newRow("at the end") << 86400.0 << 86400.0;
}

void TestOrbiscanSlots::timeRequest()
{
    QFETCH(double, offsetSeconds);
    QFETCH(double, sentOffsetSeconds);
    MessageLog log; // the broker's leaving is logged as a connection error
    BrokerProcess broker;
    QVERIFY(broker.start({"--period", "0", "--ratio", "0"}));
    Attached a;
    attach(a, Orbiscan::Carto::SurfaceMode, broker.port());
    a.controller->start();
    QCOMPARE(broker.waitForLine(QStringLiteral("client 1:")),
             QStringLiteral("client 1: INIT Kartovian CONSTRAINT 1.0 3"));

    const MyTime start = a.controller->getProject()->getStartTime();
    const int from = broker.lineCount();
    a.controller->slotSetTime(start + MyDuration(offsetSeconds, MyDuration::SECOND));
    const QString expected = (start + MyDuration(sentOffsetSeconds, MyDuration::SECOND)).toJD1950String();
    QCOMPARE(broker.waitForLine(QStringLiteral("client 1: TIME"), from), QStringLiteral("client 1: TIME ") + expected);
    QCOMPARE(broker.waitForLine(QStringLiteral("client 1: CMD TIME PAUSE"), from),
             QStringLiteral("client 1: CMD TIME PAUSE"));
    // The two lines in this order, nothing of the client between them.
    QStringList sent;
    for (const QString& line : broker.lines().mid(from))
        if (line.startsWith(QLatin1String("client 1: ")))
            sent << line;
    QCOMPARE(sent,
             QStringList({QStringLiteral("client 1: TIME ") + expected, QStringLiteral("client 1: CMD TIME PAUSE")}));
}

void TestOrbiscanSlots::synchronisationAndSaveState()
{
    QTemporaryDir scriptDir;
    QVERIFY(scriptDir.isValid());
    const QString path = scriptDir.filePath(QStringLiteral("script.txt"));
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("0 CMD SERVICE SynchroRequested\n"
                 "0 CMD SERVICE SaveState\n"
                 "60000 CMD SERVICE FlashText late\n");
    script.close();
    MessageLog log;
    BrokerProcess broker;
    QVERIFY(broker.start({"--period", "50", "--ratio", "60", "--clients", "1", "--script", path}));
    Attached a;
    attach(a, Orbiscan::Carto::SurfaceMode, broker.port());
    a.controller->start();
    QVERIFY(!broker.waitForLine(QStringLiteral("client 1: INIT")).isEmpty());
    QCOMPARE(broker.waitForLine(QStringLiteral("client 1: CMD SERVICE Synchronized")),
             QStringLiteral("client 1: CMD SERVICE Synchronized"));
    // A project without tracked stars on a movable map: its centre, then the closing line.
    QCOMPARE(broker.waitForLine(QStringLiteral("client 1: CMD SERVICE StoreCommand")),
             QStringLiteral("client 1: CMD SERVICE StoreCommand CMD PROP ProjectionCenter \"1 0 0 0\""));
    const QString finished = broker.waitForLine(QStringLiteral("client 1: CMD SERVICE Save"));
    QCOMPARE(finished, QStringLiteral("client 1: CMD SERVICE SaveStateFinished"));
    int stored = 0;
    for (const QString& line : broker.lines())
        stored += line.startsWith(QLatin1String("client 1: CMD SERVICE StoreCommand")) ? 1 : 0;
    QCOMPARE(stored, 1);
    // The broker's ticks updated the map.
    QTRY_VERIFY_WITH_TIMEOUT(!a.view.ticks.times.isEmpty(), BrokerProcess::generousMs);
}

void TestOrbiscanSlots::pickedCoordinates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("projection");
    QTest::addColumn<QPointF>("previous"); // geographic, through the projection in force
    QTest::addColumn<QPointF>("current");
    QTest::addColumn<bool>("distance");
    QTest::addColumn<int>("geographicDecimals");
    QTest::addColumn<double>("radius"); // 0: no coordinate system
    QTest::addColumn<QString>("text");
    const int surface = Orbiscan::Carto::SurfaceMode;
    QTest::newRow("padding to nine") << surface << "Equirectangular" << QPointF(0, 0) << QPointF(43.6, 1.44) << false
                                     << 4 << 0.0 << "Latitude = 43.6000   ; Longitude = 1.4400   ";
    QTest::newRow("distance in km, padded before the unit")
        << surface << "Equirectangular" << QPointF(0, 0) << QPointF(0, 90) << true << 4 << 6371.0
        << "Latitude = 0.0000    ; Longitude = 90.0000   ; Distance = 10007.54 km";
    QTest::newRow("a number over nine characters is whole")
        << surface << "Mercator" << QPointF(0, 0) << QPointF(0, -90) << true << 4 << 1.0e6
        << "Latitude = 0.0000    ; Longitude = -90.0000  ; Distance = 1570796.33km";
    QTest::newRow("precision 0") << surface << "Equirectangular" << QPointF(0, 0) << QPointF(43.6, 1.44) << false << 0
                                 << 0.0 << "Latitude = 44        ; Longitude = 1        ";
    QTest::newRow("zenith: elevation and azimuth")
        << int(Orbiscan::Carto::ZenithMode) << "" << QPointF(90, 0) << QPointF(30, 45) << false << 2 << 0.0
        << "Elevation = 30.00     ; Azimuth = 45.00    ";
    QTest::newRow("sensor view of an azimuthal map: latitude and longitude")
        << int(Orbiscan::Carto::SensorMode) << "Azimuthal" << QPointF(90, 0) << QPointF(30, 45) << false << 2 << 0.0
        << "Latitude = 30.00     ; Longitude = 45.00    ";
    QTest::newRow("without a coordinate system, no distance")
        << surface << "Equirectangular" << QPointF(0, 0) << QPointF(10, 20) << true << 1 << 0.0
        << "Latitude = 10.0      ; Longitude = 20.0     ";
}

void TestOrbiscanSlots::pickedCoordinates()
{
    QFETCH(int, mode);
    QFETCH(QString, projection);
    QFETCH(QPointF, previous);
    QFETCH(QPointF, current);
    QFETCH(bool, distance);
    QFETCH(int, geographicDecimals);
    QFETCH(double, radius);
    QFETCH(QString, text);
    Attached a;
    attach(a, UpdatableMode(mode), 0, projection);
    std::unique_ptr<Orbiscan::Geometry::SphericalCoordSystem> sphere;
    if (radius > 0) {
        sphere = std::make_unique<Orbiscan::Geometry::SphericalCoordSystem>(radius, 0.0, false);
        Orbiscan::Geometry::setCurrentCoordSystem(sphere.get());
    } else {
        // The surface view's reference installed its own; these rows have none.
        Orbiscan::Geometry::setCurrentCoordSystem(nullptr);
    }
    Orbiscan::geographicPrecision = geographicDecimals;
    const Orbiscan::Geometry::Projection* inForce = Orbiscan::Geometry::currentProjection;
    QSignalSpy status(a.controller.get(), &Controller::sigStatusBar);
    emit a.view.sigPickedCoordinates(inForce->project(previous), inForce->project(current), distance);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(0).toString(), text);
    QCOMPARE(status.first().at(1).toInt(), 0);
}

void TestOrbiscanSlots::noCoordinatesOffTheMap_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("projection");
    QTest::addColumn<QPointF>("off"); // a scene point off the map
    const int surface = Orbiscan::Carto::SurfaceMode;
    QTest::newRow("left of the equirectangular map") << surface << "Equirectangular" << QPointF(-0.2, 0.5);
    QTest::newRow("below the equirectangular map") << surface << "Equirectangular" << QPointF(1.0, 1.05);
    QTest::newRow("the Mercator map's side band") << surface << "Mercator" << QPointF(1.4, 0.5);
    QTest::newRow("between the polar map's discs") << surface << "Polar" << QPointF(1.0, 0.05);
    QTest::newRow("the sky camera's margin")
        << int(Orbiscan::Carto::SensorMode) << "Equirectangular" << QPointF(1.0, -0.4);
    QTest::newRow("the zenith view beyond the horizon disc")
        << int(Orbiscan::Carto::ZenithMode) << "" << QPointF(0.97, 0.12);
}

// Off the map the status text is emptied: unproject gives a place that is not there.
void TestOrbiscanSlots::noCoordinatesOffTheMap()
{
    QFETCH(int, mode);
    QFETCH(QString, projection);
    QFETCH(QPointF, off);
    Attached a;
    attach(a, UpdatableMode(mode), 0, projection);
    const Orbiscan::Geometry::Projection* inForce = Orbiscan::Geometry::currentProjection;
    const SceneCoord onMap = inForce->getCentre();
    QVERIFY(inForce->isOnMap(onMap));
    QSignalSpy status(a.controller.get(), &Controller::sigStatusBar);
    emit a.view.sigPickedCoordinates(onMap, onMap, true);
    emit a.view.sigPickedCoordinates(onMap, SceneCoord(off), true);
    emit a.view.sigPickedCoordinates(SceneCoord(off), SceneCoord(off), false);
    QCOMPARE(status.count(), 3);
    QVERIFY(!status.at(0).at(0).toString().isEmpty());
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(status.at(i).at(0).toString(), QString());
        QCOMPARE(status.at(i).at(1).toInt(), 0);
    }
}

void TestOrbiscanSlots::centreDrag_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("moves");
    QTest::newRow("surface view moves the centre") << int(Orbiscan::Carto::SurfaceMode) << false << true;
    QTest::newRow("a pending frame drops the step") << int(Orbiscan::Carto::SurfaceMode) << true << false;
    QTest::newRow("zenith view cannot move it") << int(Orbiscan::Carto::ZenithMode) << false << false;
}

void TestOrbiscanSlots::centreDrag()
{
    QFETCH(int, mode);
    QFETCH(bool, pending);
    QFETCH(bool, moves);
    Attached a;
    attach(a, UpdatableMode(mode), 0, QStringLiteral("Equirectangular"));
    a.view.setFramePending(pending);
    Orbiscan::Geometry::Projection* projection = a.controller->getProject()->getProjection();
    const QQuaternion before = projection->orientation();
    QSignalSpy status(a.controller.get(), &Controller::sigStatusBar);
    QSignalSpy changed(a.controller->getScene(), &QGraphicsScene::changed);
    const SceneCoord from(projection->getWidth() * 0.5, projection->getHeight() * 0.5);
    emit a.view.sigUpdateProjectionCenter(from, from + SceneCoord(projection->getWidth() * 0.125, 0.0));

    QCOMPARE(projection->orientation() != before, moves);
    QCOMPARE(status.count(), moves ? 1 : 0);
    QCOMPARE(a.view.refreshes.times.size(), moves ? 1 : 0);
    QCOMPARE(a.view.ticks.times.size(), moves ? 1 : 0);
    QCOMPARE(a.view.isFramePending(), pending || moves);
    if (!moves)
        return;
    // Dragging an eighth of the map's width to the east brings the land 45 degrees west into
    // the centre.
    QCOMPARE(status.first().first().toString(),
             QStringLiteral("Projection center: Latitude = 0.0000    ; Longitude = -45.0000 "));
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, Deadline::generousMs);
}

void TestOrbiscanSlots::centreCommand_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("change"); // 0 none, 1 a turn about the polar axis, 2 the smallest float step
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("moves");
    const int surface = Orbiscan::Carto::SurfaceMode;
    QTest::newRow("a new orientation") << surface << 1 << false << true;
    QTest::newRow("one component apart by the least step") << surface << 2 << false << true;
    QTest::newRow("the current orientation") << surface << 0 << false << false;
    QTest::newRow("a pending frame does not stop it") << surface << 1 << true << true;
    QTest::newRow("zenith view ignores it") << int(Orbiscan::Carto::ZenithMode) << 1 << false << false;
}

void TestOrbiscanSlots::centreCommand()
{
    QFETCH(int, mode);
    QFETCH(int, change);
    QFETCH(bool, pending);
    QFETCH(bool, moves);
    Attached a;
    attach(a, UpdatableMode(mode));
    a.view.setFramePending(pending);
    Orbiscan::Geometry::Projection* projection = a.controller->getProject()->getProjection();
    const QQuaternion before = projection->orientation();
    QQuaternion target = before;
    if (change == 1)
        target = QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 30.0f) * before;
    else if (change == 2)
        target.setScalar(std::nextafter(before.scalar(), 0.0f));
    QSignalSpy status(a.controller.get(), &Controller::sigStatusBar);
    emit a.controller->getTimeLoop()->sigNewProjectionCenter(target);
    QCOMPARE(status.count(), moves ? 1 : 0);
    QCOMPARE(a.view.refreshes.times.size(), moves ? 1 : 0);
    QCOMPARE(a.view.ticks.times.size(), moves ? 1 : 0);
    // The command neither looks at nor sets the mark.
    QCOMPARE(a.view.isFramePending(), pending);
    if (change == 1)
        QCOMPARE(projection->orientation() != before, moves);
}

void TestOrbiscanSlots::selection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected"); // the chosen item's tag, empty for none
    QTest::newRow("the topmost of two with the name") << QStringLiteral("Earth|Sat") << QStringLiteral("top");
    QTest::newRow("a child is above its parent") << QStringLiteral("Group") << QStringLiteral("child");
    QTest::newRow("case counts") << QStringLiteral("earth|sat") << QString();
    QTest::newRow("no such name clears") << QStringLiteral("Mars") << QString();
    QTest::newRow("an empty name matches an empty text, not an item without name")
        << QString(QLatin1String("")) << QStringLiteral("empty");
}

void TestOrbiscanSlots::selection()
{
    QFETCH(QString, name);
    QFETCH(QString, selected);
    Attached a;
    attach(a);
    Orbiscan::Graphics::Scene* scene = a.controller->getScene();
    QCOMPARE(a.controller->getSelectedObjectName(), QString());
    auto add = [scene](const QString& tag, const QVariant& data, double z) {
        auto* item = new QGraphicsRectItem(0, 0, 10, 10);
        item->setData(1, tag);
        if (data.isValid())
            item->setData(0, data);
        item->setZValue(z);
        scene->addItem(item);
        return item;
    };
    add(QStringLiteral("bottom"), QStringLiteral("Earth|Sat"), 110.0);
    add(QStringLiteral("top"), QStringLiteral("Earth|Sat"), 113.0);
    add(QStringLiteral("unnamed"), QVariant(), 200.0);
    add(QStringLiteral("empty"), QString(QLatin1String("")), 100.0);
    QGraphicsItem* other = add(QStringLiteral("other"), QStringLiteral("Mars|Probe"), 90.0);
    QGraphicsItem* parent = add(QStringLiteral("parent"), QStringLiteral("Group"), 50.0);
    auto* child = new QGraphicsRectItem(0, 0, 5, 5, parent);
    child->setData(0, QStringLiteral("Group"));
    child->setData(1, QStringLiteral("child"));

    scene->setSelectedItem(other);
    QCOMPARE(a.controller->getSelectedObjectName(), QStringLiteral("Mars|Probe"));
    a.controller->selectObject(name);
    QGraphicsItem* item = scene->getSelectedItem();
    QCOMPARE(item ? item->data(1).toString() : QString(), selected);
    QCOMPARE(a.controller->getSelectedObjectName(), item ? name : QString());
}

QTEST_MAIN(TestOrbiscanSlots)
#include "tst_OrbiscanSlots.moc"
