/*
 * Times the map's event icons and a cluster of orbiting objects, offscreen. The event benchmarks
 * each build a scene in which one satellite circles the equator with a row of events spread evenly
 * in time, then drive one thing in the loop: the event manager's update, the projection's
 * orientation or the view's paint. The cluster benchmark builds its own project from generated
 * orbit files and times the geometry pass alone. Each setup points the process-wide projection and
 * coordinate system at its own objects and clears them at the end, so only one may be alive at a
 * time.
 */
#include "Carto/Entities/Cluster.h"
#include "Carto/Entities/Track.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Entities/Trackable.h"
#include "Carto/Events/Event.h"
#include "Carto/Events/EventManager.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"
#include "Carto/Updatable.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/WorldScene.h"

#include <CommonBody.h>
#include <CommonEventDecoration.h>
#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonFileCcsds.h>
#include <CommonIcon.h>
#include <CommonSatellite.h>
#include <MyDuration.h>
#include <MyTime.h>
#include <ProjectBuilder.h>
#include <ShapeIconLayer.h>

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTime>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// The event icons follow every painted tick (the window moves a little), every projection change
// (every icon is placed again) and every paint (stacks and labels); a cluster moves all its icons
// at every geometry pass.

using namespace Orbiscan;

namespace {

// The common time axis: event dates, the satellite's motion and the cluster's orbit files all
// count from this instant.
MyTime second(double s)
{
    return MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00")) + MyDuration(s, MyDuration::SECOND);
}

// Runs east along the equator of the unit sphere, a tenth of a degree a second from -180.
class BenchSatellite : public QObject,
                       public CommonSatellite,
                       public Carto::Trackable,
                       public Carto::Updatable,
                       public Geometry::ProjectableFrame
{
    Q_OBJECT

public:
    // MessageHandler is a virtual base, so the most derived class has to construct it; the
    // initialiser in CommonSatellite is not used for it.
    explicit BenchSatellite(CommonProject* project)
        : MessageHandler(QString())
        , CommonSatellite(project)
    {
        ProjectableFrame::setUpdatable(this);
    }
    bool isTrackable() override { return true; }
    // The empty overrides keep the satellite from adding items or work of its own to what is
    // measured.
    void setupTrack(Carto::Track*, Carto::Updater*) override {}
    void setStreamWindow(const MyDuration&) override {}
    void init(Graphics::Scene*, Carto::Updater*) override {}
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 1; }
    void updateGeometry(const MyTime& time) override
    {
        // At 500 s the longitude is -180 + 50 = -130 degrees. A full turn takes 3,600 s, after
        // which positions repeat.
        const double longitude = (-180.0 + 0.1 * (time - second(0)).toSeconds()) * M_PI / 180.0;
        setPosition(QVector3D(float(std::cos(longitude)), float(std::sin(longitude)), 0.0f));
    }
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }

signals:
    void sigUpdateStreamBoundaries(MyTime startDate, MyTime endDate);
};

class BenchFactory : public Carto::Factory
{
public:
    // The builder creates its satellites through this override, which is what makes the
    // static_cast in EventScene valid.
    CommonSatellite* newSatellite(CommonProject* project) override { return new BenchSatellite(project); }
};

// Members are destroyed in reverse order, so the order of declaration matters: the view goes
// before the scene, the scene before the projection it was given, and the builder before its
// factory.
struct EventScene
{
    BenchFactory factory;
    ProjectBuilder builder{&factory};
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem coords{1.0, 0.0, false};
    Graphics::WorldScene scene{&projection};
    QGraphicsView view;
    Geometry::RootTransform root;
    Carto::Updater updater{Carto::SurfaceMode};
    BenchSatellite* satellite = nullptr;
    std::unique_ptr<Carto::TrackHelper> helper;

    //! \a count events \a spacing seconds apart; labels on.
    EventScene(int count, double spacing)
    {
        // Both globals point at members of this object; the destructor resets them before those
        // members go.
        Geometry::setCurrentProjection(&projection);
        Geometry::setCurrentCoordSystem(&coords);
        // The last event comes one spacing before count * spacing, so it lies inside the span with
        // over an hour to spare: 10,000 events a second apart end at 9,999 s in a span of 13,600
        // s.
        builder.setTimeSpan(second(0), second(count * spacing + 3600.0));
        CommonBody* earth = builder.addBody(QStringLiteral("Earth"), 1.0);
        satellite = static_cast<BenchSatellite*>(builder.addSatellite(QStringLiteral("SAT"), earth, QString()));
        satellite->setParentTransform(&root);
        root.setAsRoot();
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        // Without frame and scroll bars the viewport keeps the full 1920 x 1080 pixels.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(1920, 1080);
        // At 960 pixels a unit the view shows 1920 / 960 = 2 units across, x from 0 to 2 around
        // the centre. That is the whole turn of longitude, about 5.3 pixels a degree.
        view.scale(960, 960);
        view.centerOn(1.0, 0.5);
        helper.reset(new Carto::TrackHelper(satellite, &scene, &updater, satellite, satellite->getTrack()));
        // The project gets a plain pointer while the unique_ptr keeps ownership, so the destructor
        // must take it back before it deletes the helper.
        project()->setTrackHelper(satellite, helper.get());
        // Reaching 600 s each way, the window holds about 1,200 events when they are a second
        // apart.
        helper->setTrackWindow(MyDuration(600.0, MyDuration::SECOND), MyDuration(600.0, MyDuration::SECOND));

        // One type, hence one decoration and one icon definition, serves all the events.
        CommonEventType* type = builder.project()->getEventTypeManager()->findOrCreateType(QStringLiteral("AOS"));
        auto* decoration = new CommonEventDecoration(nullptr, type);
        auto* icon = new CommonIcon(builder.project());
        auto* layer = new ShapeIconLayer(builder.project());
        layer->setShape(ShapeIconLayer::eCircle);
        layer->setSymbolSize(12);
        icon->addLayer(layer);
        decoration->setCustomIcon(icon);
        type->addDecoration(decoration);

        // The manager knows the scene and the updater before the first event is added.
        manager()->init(&scene, &updater);
        for (int i = 0; i < count; ++i) {
            auto* event = dynamic_cast<Carto::Event*>(
                factory.newEvent(second(i * spacing), QStringLiteral("Event %1").arg(i), type, nullptr, satellite));
            manager()->addEvent(event);
            event->setTextVisible(true);
        }
    }
    ~EventScene()
    {
        // Withdrawn first, so that the project never holds a pointer to a deleted helper.
        project()->setTrackHelper(satellite, nullptr);
        helper.reset();
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }
    // The builder deals in the common base class; the cast succeeds because BenchFactory, a
    // Carto::Factory, made the project.
    Carto::Project* project() { return dynamic_cast<Carto::Project*>(builder.project()); }
    Carto::EventManager* manager() { return dynamic_cast<Carto::EventManager*>(satellite->getEventManager()); }
};

void BM_TickAmong10000Events(benchmark::State& state)
{
    EventScene events(10000, 1.0);
    double t = 2000.0;
    // Untimed: the first update brings the manager to the window around 2,000 s, and the loop then
    // times small moves only.
    events.manager()->updateGraphics(second(t));
    for (auto _ : state) {
        // With events a second apart, ten ticks pass for each event that the window's edge
        // crosses.
        t += 0.1;
        events.manager()->updateGraphics(second(t));
    }
}
BENCHMARK(BM_TickAmong10000Events)->Unit(benchmark::kMicrosecond);

void BM_ProjectionChange1000Events(benchmark::State& state)
{
    EventScene events(1000, 1.0);
    // At 500 s the window reaches past both ends of the events (0 to 999 s), so all 1,000 take
    // part.
    events.manager()->updateGraphics(second(500.0));
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 1.0f;
        // Each pass turns the map by one more degree, so the orientation is new each time. No
        // event loop runs here: the time is that of the work done within this call.
        events.projection.setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, angle));
    }
}
BENCHMARK(BM_ProjectionChange1000Events)->Unit(benchmark::kMillisecond);

// Every icon shown, a new one every 4 s: neighbours 0.4 degrees, about 2 pixels, apart, so they stack.
// Each frame returns to the event loop, as the program's frames do: the stacks are found afresh.
void BM_PaintEventIcons(benchmark::State& state)
{
    const int count = int(state.range(0));
    // At 4 s apart, 900 events make a full turn of the equator; with 1,000 or more, later icons
    // land on the places of earlier ones.
    EventScene events(count, 4.0);
    // The largest run lasts 20,000 * 4 = 80,000 s, well within this window, so no icon is left
    // out.
    events.helper->setTrackWindow(MyDuration(1e6, MyDuration::SECOND), MyDuration(1e6, MyDuration::SECOND));
    events.manager()->updateGraphics(second(0.0));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        events.view.render(&painter);
        painter.end();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PaintEventIcons)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

void BM_ClusterPass1000Objects(benchmark::State& state)
{
    // The library may call this function several times to settle the number of iterations; a
    // static directory lets each call write over the same files.
    static QTemporaryDir dir;
    Carto::Factory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    Geometry::EquirectangularProjection projection;
    // Radius and orbits are in kilometres here, unlike the unit sphere of EventScene.
    Geometry::SphericalCoordSystem coords{6378.0, 0.0, false};
    Graphics::WorldScene scene{&projection};
    Geometry::RootTransform root;
    Carto::Updater updater{Carto::SurfaceMode};
    Geometry::setCurrentProjection(&projection);
    Geometry::setCurrentCoordSystem(&coords);
    root.setAsRoot();
    auto* cluster = dynamic_cast<Carto::Cluster*>(factory.newCluster(project.get()));
    cluster->setParentTransform(&root);
    for (int i = 0; i < 1000; ++i) {
        const QString path = dir.filePath(QStringLiteral("o%1.oem").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            qFatal("cannot write");
        QTextStream out(&file);
        out << "CCSDS_OEM_VERS = 2.0\nMETA_START\nOBJECT_NAME = O\nTIME_SYSTEM = UTC\nMETA_STOP\n";
        for (int m = 0; m <= 60; ++m) {
            // Object i starts 0.001 i radians along the circle and every object advances 0.01
            // radians a minute, so the thousand keep their spacing along an arc of about one
            // radian.
            const double u = 0.001 * i + 0.01 * m;
            out << "2024-01-01T" << QTime(0, 0).addSecs(m * 60).toString(QStringLiteral("HH:mm:ss")) << ' '
                << 7000.0 * std::cos(u) << ' ' << 7000.0 * std::sin(u) << " 100\n";
        }
        // Closed before the path is handed on, so that a reader finds the whole text.
        file.close();
        auto* orbit = new CommonFileCcsds(project.get());
        orbit->setFileInfo(QFileInfo(path));
        cluster->addObject(QStringLiteral("o%1").arg(i, 4, 10, QLatin1Char('0')), orbit);
    }
    cluster->init(&scene, &updater);
    double t = 60.0;
    for (auto _ : state) {
        // Time runs from 60 to 3,000 s and starts over, always inside the hour that the 61 lines
        // of each file cover.
        t = t < 3000.0 ? t + 1.0 : 60.0;
        cluster->updateGeometry(second(t));
    }
    // The scene's items go first, then the cluster, while the root transform, the updater and the
    // project it was built with still exist.
    scene.clear();
    delete cluster;
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}
BENCHMARK(BM_ClusterPass1000Objects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application is constructed, since Qt picks its platform plugin there; no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "bench_events.moc"
