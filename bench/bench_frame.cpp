// The program's frame on a large constellation: the controller and its map view (1920 x 1080,
// offscreen) on the demo Earth with 1,000 satellites of a Walker pattern, every satellite's
// icon, label and track shown. A frame is one clock tick of the controller (the updater's
// geometry and graphics passes at the new time) and one paint through the view's own road.
// The same content, copied after each tick into a scene of plain Qt items set up the fast way,
// is painted through a view of the same size, transform and render hints as the yardstick.
//
// The orbits are written at start into the build tree (support/WalkerMission.h), once: a later
// run reuses them. BENCH_FRAME_NO_ICONS or BENCH_FRAME_NO_TRACKS in the environment leaves the
// icons or the tracks hidden; BENCH_FRAME_SATELLITES sets how many satellites fly (1,000 unless
// set), in the planes bench_program flies them in (WalkerMission::planesFor), so that both read
// one written mission. The worker pool, which rasterises the tracks, gets as many
// threads as the process has processors to run on, so that `taskset -c` gives the paint 1, 4 or
// any number of cores. process_cpu_ms is what a frame costs every thread of the process
// together (the bands and the orbits read ahead included), from the tick to the end of its paint.

#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "Carto/Project.h"
#include "Graphics/CurveItem.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/CurveRasterItem.h"
#include "Graphics/IconItem.h"
#include "Graphics/Scene.h"
#include "Graphics/WorldScene.h"

#include "support/PlainQtScene.h"
#include "support/WalkerMission.h"

#include <MyException.h>
#include <MyTime.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace Orbiscan;

namespace {

// Its satellites are set from BENCH_FRAME_SATELLITES before the mission is written.
BenchSupport::WalkerMission mission{1000, 20};

// The clock's default pace: 10 passes a second at a ratio of 60.
const double secondsPerTick = 6.0;

const MyTime dayStart = BenchSupport::WalkerMission::dayStart();

QString writeMission()
{
    return mission.write(mission.directory());
}

// Counts the paint events of a widget.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

double milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The program on the mission, and the plain scene that copies what it draws.
struct ProgramFrame
{
    QTemporaryDir temporary;
    App::WorldView view{nullptr};
    std::unique_ptr<App::Orbiscan> controller;
    std::vector<Graphics::IconItem*> icons;
    std::vector<Graphics::CurveItemGroup*> tracks;
    std::unique_ptr<BenchSupport::FastView> plainView;
    std::unique_ptr<BenchSupport::PlainItems> plain;
    MyTime time;
    PaintCounter paints;
    PaintCounter plainPaints;

    explicit ProgramFrame(const MyTime& start)
        : time(start)
    {
        try {
            controller = std::make_unique<App::Orbiscan>(1, 0, QFileInfo(writeMission()), QDir(QString()),
                                                         QDir(temporary.path()), Carto::SurfaceMode);
            view.resize(1920, 1080);
            controller->setWorldView(&view);
        } catch (const MyException& e) {
            qFatal("%s", qPrintable(e.getText()));
        }
        view.show();
        view.viewport()->installEventFilter(&paints);
        Carto::Project* project = controller->getProject();
        for (int i = 0; i < mission.satellites; ++i) {
            const QString name = BenchSupport::WalkerMission::fullName(i);
            // Either part can be left out to see what the other costs.
            project->slotEnableSubEntityPoint(name, !qEnvironmentVariableIsSet("BENCH_FRAME_NO_ICONS"));
            project->slotEnableTrack(name, !qEnvironmentVariableIsSet("BENCH_FRAME_NO_TRACKS"));
        }
        frame(); // the first paint finds the view and fills the caches
        buildPlainScene();
    }

    ~ProgramFrame()
    {
        view.releaseHandlers();
        controller.reset();
    }

    //! One tick of the controller; answers its milliseconds.
    double update()
    {
        time += MyDuration(secondsPerTick, MyDuration::SECOND);
        const auto start = std::chrono::steady_clock::now();
        controller->slotTick(time);
        return milliseconds(std::chrono::steady_clock::now() - start);
    }

    //! The paint the tick asked for, through the view's own road; answers its milliseconds.
    double paint()
    {
        const auto start = std::chrono::steady_clock::now();
        // Waits for the events that bring the frame, as the program's own loop does, instead of
        // spinning: a spinning loop takes a core from the bands it waits for. A frame held for
        // its tracks' picture is waited for too: a tick met meanwhile is held, and comes after it.
        while (view.isFramePending() || view.isFrameHeld())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return milliseconds(std::chrono::steady_clock::now() - start);
    }

    void frame()
    {
        update();
        paint();
    }

    /*!
     * The plain scene's paint of what the program drew last, through the framework's road (the
     * scene's change signal, the view's update, the paint event); answers its milliseconds.
     */
    double paintPlain()
    {
        copyToPlain();
        const int before = plainPaints.paints;
        const auto start = std::chrono::steady_clock::now();
        while (plainPaints.paints == before)
            QCoreApplication::processEvents();
        return milliseconds(std::chrono::steady_clock::now() - start);
    }

    void buildPlainScene()
    {
        Graphics::Scene* scene = controller->getScene();
        for (QGraphicsItem* item : scene->items()) {
            if (auto* icon = dynamic_cast<Graphics::IconItem*>(item))
                icons.push_back(icon);
            else if (auto* group = dynamic_cast<Graphics::CurveItemGroup*>(item))
                tracks.push_back(group);
        }
        // The map without items, as the plain view's cached background.
        QList<QGraphicsItem*> hidden;
        for (QGraphicsItem* item : scene->items()) {
            if (!item->parentItem() && item->isVisible()) {
                item->setVisible(false);
                hidden << item;
            }
        }
        QImage background(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&background);
            view.viewport()->render(&painter);
        }
        for (QGraphicsItem* item : hidden)
            item->setVisible(true);

        plainView = std::make_unique<BenchSupport::FastView>(scene->sceneRect(), view.viewport()->size());
        plainView->view.setRenderHints(view.renderHints());
        plainView->view.setOptimizationFlags(view.optimizationFlags());
        plainView->view.setTransform(view.transform());
        plainView->view.centerOn(view.mapToScene(view.viewport()->rect().center()));
        plainView->view.setCacheMode(QGraphicsView::CacheBackground);
        QBrush brush(background);
        brush.setTransform(plainView->view.viewportTransform().inverted());
        plainView->scene.setBackgroundBrush(brush);
        plain = std::make_unique<BenchSupport::PlainItems>(&plainView->scene);
        for (Graphics::IconItem* icon : icons) {
            const QPixmap pixmap = icon->getPixmap();
            plain->addIcon(pixmap, icon->getText(), icon->getTextColor(),
                           QPointF(-pixmap.width() / 2.0, -pixmap.height() / 2.0),
                           QPointF(pixmap.width() / 2.0 + 2.0, -pixmap.height() / 2.0));
        }
        plainView->view.viewport()->installEventFilter(&plainPaints);
        plainView->view.viewport()->repaint();
    }

    void copyToPlain()
    {
        for (size_t i = 0; i < icons.size(); ++i) {
            plain->setIconVisible(int(i), icons[i]->isVisible());
            plain->setIconPos(int(i), icons[i]->scenePos());
        }
        for (size_t i = 0; i < tracks.size(); ++i) {
            QList<QPolygonF> pieces;
            QColor colour;
            if (tracks[i]->isVisible()) {
                for (QGraphicsItem* child : tracks[i]->childItems()) {
                    auto* curve = static_cast<QGraphicsPathItem*>(child);
                    if (curve->path().isEmpty())
                        continue;
                    pieces << curve->path().toSubpathPolygons();
                    colour = curve->pen().color();
                }
            }
            plain->setTrack(int(i), pieces, colour);
        }
    }

    int visibleIcons() const
    {
        int count = 0;
        for (Graphics::IconItem* icon : icons)
            count += icon->isVisible() ? 1 : 0;
        return count;
    }

    int drawnCurves() const
    {
        int count = 0;
        for (Graphics::CurveItemGroup* group : tracks) {
            if (!group->isVisible())
                continue;
            for (QGraphicsItem* child : group->childItems())
                count += static_cast<QGraphicsPathItem*>(child)->path().isEmpty() ? 0 : 1;
        }
        return count;
    }
};

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

//! The CPU time of every thread of the process so far, in milliseconds.
double processCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One program for the whole run: the process-wide projection is set once.
ProgramFrame* program = nullptr;

// Frames from \a start on, a tick of six seconds each.
void runFrames(benchmark::State& state, const MyTime& start)
{
    ProgramFrame& frame = *program;
    frame.time = start;
    // Two frames: the first at the new time samples every track, the second keeps samples.
    frame.frame();
    frame.frame();
    frame.paints.paints = 0;
    frame.plainPaints.paints = 0;
    double update = 0.0;
    double paint = 0.0;
    double plain = 0.0;
    double processCpu = 0.0;
    for (auto _ : state) {
        const double cpuBefore = processCpuMilliseconds();
        const double u = frame.update();
        const double p = frame.paint();
        processCpu += processCpuMilliseconds() - cpuBefore;
        state.PauseTiming();
        plain += frame.paintPlain();
        state.ResumeTiming();
        update += u;
        paint += p;
    }
    const double n = double(state.iterations());
    state.counters["update_ms"] = update / n;
    state.counters["paint_ms"] = paint / n;
    state.counters["process_cpu_ms"] = processCpu / n;
    state.counters["plain_paint_ms"] = plain / n;
    state.counters["paint_ratio"] = plain > 0.0 ? paint / plain : 0.0;
    state.counters["icons"] = frame.visibleIcons();
    state.counters["curves"] = frame.drawnCurves();
    // One paint of each view per frame, or the paints measured hold more than their own.
    state.counters["paints"] = frame.paints.paints / n;
    state.counters["plain_paints"] = frame.plainPaints.paints / n;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
    // What the tracks' picture, kept for the view, holds.
    auto* world = qobject_cast<Graphics::WorldScene*>(frame.controller->getScene());
    Graphics::CurveRasterItem* raster = world ? world->getTrackCurves() : nullptr;
    state.counters["picture_MB"] = raster ? double(raster->keptBytes()) / (1024.0 * 1024.0) : 0.0;
}

// The demo's opening: time runs from the start of the data, so for two hours every track's
// window starts on its lower bound and keeps the instants it sampled the tick before.
void BM_ProgramFrame(benchmark::State& state)
{
    runFrames(state, dayStart + MyDuration(10.0, MyDuration::MINUTE));
}
BENCHMARK(BM_ProgramFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

// Updates alone from \a start on, timed without the paint: a frame held for its tracks' picture
// is let paint (untimed), the frame-pending mark cleared by hand, to profile the update apart.
void runUpdates(benchmark::State& state, const MyTime& start)
{
    ProgramFrame& frame = *program;
    frame.time = start;
    frame.frame();
    double update = 0.0;
    for (auto _ : state) {
        update += frame.update();
        state.PauseTiming();
        // Else every later tick would wait behind the held frame, and update nothing.
        while (frame.view.isFrameHeld())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        frame.view.setFramePending(false);
        state.ResumeTiming();
    }
    state.counters["update_ms"] = update / double(state.iterations());
}

// The opening's updates alone.
void BM_ProgramUpdateOnly(benchmark::State& state)
{
    runUpdates(state, dayStart + MyDuration(10.0, MyDuration::MINUTE));
}
BENCHMARK(BM_ProgramUpdateOnly)->Unit(benchmark::kMillisecond)->Iterations(300);

// The mid-day updates alone (below).
void BM_ProgramUpdateOnlyMidDay(benchmark::State& state)
{
    runUpdates(state, dayStart + MyDuration(12.0, MyDuration::HOUR));
}
BENCHMARK(BM_ProgramUpdateOnlyMidDay)->Unit(benchmark::kMillisecond)->Iterations(300);

// Mid-day: the window moves with the time, so six seconds later both its ends have moved; the
// sampling grid stays, so a track samples its two ends again and, every hundred seconds, the
// grid instant that entered its window.
void BM_ProgramFrameMidDay(benchmark::State& state)
{
    runFrames(state, dayStart + MyDuration(12.0, MyDuration::HOUR));
}
BENCHMARK(BM_ProgramFrameMidDay)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first frame after a change of the view: from the change to the end of the paint it asks
// for, with every item drawn at the new transform (the tracks' picture of the tick before no
// longer fits). Mid-day ticks run between the changes, so that each change finds the steady state.
void runViewChanges(benchmark::State& state, const std::function<void(bool)>& change)
{
    ProgramFrame& frame = *program;
    frame.time = dayStart + MyDuration(12.0, MyDuration::HOUR);
    frame.frame();
    frame.frame();
    bool forth = true;
    for (auto _ : state) {
        const int before = frame.paints.paints;
        change(forth);
        while (frame.paints.paints == before)
            QCoreApplication::processEvents();
        state.PauseTiming();
        forth = !forth;
        frame.frame();
        frame.frame();
        state.ResumeTiming();
    }
}

// A zoom in, then out, by the view's own step.
void BM_ProgramZoomFrame(benchmark::State& state)
{
    runViewChanges(state, [](bool in) {
        if (in)
            program->view.slotZoomIn();
        else
            program->view.slotZoomOut();
    });
}
BENCHMARK(BM_ProgramZoomFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// A pan by 200 pixels, forth and back, on the map zoomed in once.
void BM_ProgramPanFrame(benchmark::State& state)
{
    program->view.slotZoomIn();
    QScrollBar* bar = program->view.horizontalScrollBar();
    runViewChanges(state, [bar](bool forth) { bar->setValue(bar->value() + (forth ? 200 : -200)); });
    program->view.slotZoomOut();
}
BENCHMARK(BM_ProgramPanFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The processors this process may run on (what `taskset` leaves it).
int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return QThread::idealThreadCount();
    return std::max(1, CPU_COUNT(&set));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("BENCH_FRAME_SATELLITES")) {
        // In as many planes as bench_program flies the same count in, so that both read one mission.
        const int wanted = std::max(1, qEnvironmentVariableIntValue("BENCH_FRAME_SATELLITES"));
        mission.planes = BenchSupport::WalkerMission::planesFor(wanted);
        mission.satellites = std::max(mission.planes, wanted / mission.planes * mission.planes);
    }
    // The framework counts every processor of the machine, whatever the affinity.
    QThreadPool::globalInstance()->setMaxThreadCount(usableProcessors());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    program = new ProgramFrame(dayStart);
    benchmark::RunSpecifiedBenchmarks();
    delete program;
    benchmark::Shutdown();
    return 0;
}
