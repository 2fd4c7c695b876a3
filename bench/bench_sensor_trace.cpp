/*
 * Times how fast footprints enter a sensor trace and how long the result takes to paint. Synthetic
 * footprints, precomputed so that only the feeding is timed, go through addFootprint in two trace
 * modes, with fixed iteration counts because the trace grows as it is fed. The painting benchmarks
 * share a fixture whose view maps the 2 x 1 scene exactly onto 1920 x 1080 pixels. Two of them
 * call the paint methods of a footprint item and of the offscreen delegate directly, and the last
 * renders the whole viewport. The merging threshold is a global, so the benchmark that changes it
 * also puts it back.
 */
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/SensorTrace/OffscreenItem.h"
#include "Graphics/SensorTrace/PolygonItem.h"
#include "Graphics/SensorTrace/SensorTrace.h"
#include "Graphics/SensorTrace/SensorTraceCoverageItemDelegate.h"
#include "Graphics/SensorTrace/SensorTraceItemOffscreenDelegate.h"
#include "support/OffscreenMain.h"

#include <CommonSensorProp.h>
#include <MathTools.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QVector2D>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// A sensor trace fed along a ground track, and painted on a full-HD view.

using Orbiscan::Graphics::OffscreenItem;
using Orbiscan::Graphics::PolygonItem;
using Orbiscan::Graphics::SensorTrace;

namespace {

const MyTime start = MyTime::fromJD1950(27000.0);

// The trace keeps only a raw pointer to what is returned here, so callers hold the property in a
// variable of their own. The colour is set from the same date as the first footprint, so no
// footprint comes before it.
std::unique_ptr<CommonSensorProp> traceProp(const MyDuration& duration)
{
    auto prop = std::make_unique<CommonSensorProp>(nullptr);
    prop->setTraceDuration(duration);
    prop->setTraceOpacity(50);
    prop->setTraceColorFrom(start, Qt::blue);
    return prop;
}

// A footprint of 128 vertices, radius 0.05 (a 2 x 1 map), around a point of a sinusoidal track
// that goes once round the map in \a steps footprints.
QPolygonF footprintAt(int i, int steps, QVector2D* direction)
{
    // Fraction of the turn done. For i = 2500 of 10000, u = 0.25, so the centre is x = 0.5, y =
    // 0.8 and the slope is 0, which gives the direction (1, 0).
    const double u = double(i) / steps;
    const double x = std::fmod(2.0 * u, 2.0);
    // The centre stays between 0.2 and 0.8, so with the radius of 0.05 the footprint never leaves
    // the map at the top or bottom. Nothing is clipped in x: near 0 or 2 some vertices lie up to
    // 0.05 outside.
    const double y = 0.5 + 0.3 * std::sin(2.0 * PI * u);
    // Slope dy/dx of the track: the derivative of y by u, divided by 2 because x advances by 2
    // while u advances by 1.
    const double dy = 0.3 * 2.0 * PI * std::cos(2.0 * PI * u) / 2.0;
    if (direction)
        *direction = QVector2D(1.0f, float(dy)).normalized();
    QPolygonF polygon;
    polygon.reserve(128);
    // The polygon is left open: vertex 127 is one step short of vertex 0, which is not repeated.
    for (int k = 0; k < 128; ++k) {
        const double a = 2.0 * PI * k / 128;
        polygon << QPointF(x + 0.05 * std::cos(a), y + 0.05 * std::sin(a));
    }
    return polygon;
}

// Takes the second field of statm, the resident pages, and counts 4096 bytes for each: 25,000
// pages give 102.4 MB. Returns 0 if the file can't be opened or has too few fields, so a failed
// reading shows up as a meaningless difference and not as an error.
long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

} // namespace

// Coverage mode with the default thresholds: 10,000 footprints into a 90-minute trace, one
// orbit long (0.54 s apart).
static void BM_CoverageAddFootprint(benchmark::State& state)
{
    const int count = 10000;
    auto prop = traceProp(MyDuration(90.0, MyDuration::MINUTE));
    // Built before the first memory reading, so that the input polygons don't count in "resident
    // MB".
    QVector<QPolygonF> footprints;
    for (int i = 0; i < count; ++i)
        footprints << footprintAt(i, count, nullptr);
    const long before = residentBytes();
    auto trace = std::make_unique<SensorTrace>(0, prop.get());
    const MyDuration step = MyDuration(90.0, MyDuration::MINUTE) / count;
    int i = 0;
    for (auto _ : state) {
        trace->addFootprint(footprints[i % count], start + step * double(i), QVector2D());
        ++i;
    }
    state.counters["kept items"] = double(trace->getOffscreenDelegate()->childItems().size());
    qint64 points = 0;
    // The cast is unchecked: it relies on every child of the delegate being a PolygonItem.
    for (const QGraphicsItem* child : trace->getOffscreenDelegate()->childItems())
        points += static_cast<const PolygonItem*>(child)->getPolygon().size();
    state.counters["kept vertices"] = double(points);
    state.counters["resident MB"] = double(residentBytes() - before) / 1e6;
    state.SetItemsProcessed(state.iterations());
}
// Exactly one pass over the prepared footprints. The kept items and the memory depend on how many
// were fed, so a count chosen by the library would make the counters vary from run to run.
BENCHMARK(BM_CoverageAddFootprint)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// Cutting-all mode: 6,000 footprints into one section (a trace of 9 days: sections of a day).
static void BM_CuttingAllAddFootprint(benchmark::State& state)
{
    const int count = 6000;
    auto prop = traceProp(MyDuration(9.0, MyDuration::DAY));
    auto trace = std::make_unique<SensorTrace>(1, prop.get());
    QVector<QPolygonF> footprints;
    // Sized at once, because footprintAt writes each direction through a pointer to its element.
    QVector<QVector2D> directions(count);
    for (int i = 0; i < count; ++i)
        footprints << footprintAt(i, count, &directions[i]);
    // 6,000 steps of one second span 100 minutes, a small part of a one-day section.
    const MyDuration step(1.0, MyDuration::SECOND);
    int i = 0;
    for (auto _ : state) {
        trace->addFootprint(footprints[i % count], start + step * double(i), directions[i % count]);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CuttingAllAddFootprint)->Iterations(6000)->Unit(benchmark::kMicrosecond);

namespace {

// The scene is declared before the view, so the view is destroyed first. The scene owns the trace
// once it has been added, which is why the trace is a plain pointer.
struct FullHdView
{
    QGraphicsScene scene;
    QGraphicsView view;
    std::unique_ptr<CommonSensorProp> prop = traceProp(MyDuration(90.0, MyDuration::MINUTE));
    SensorTrace* trace;
    QImage target{1920, 1080, QImage::Format_ARGB32_Premultiplied};

    FullHdView()
    {
        scene.setSceneRect(0, 0, 2, 1);
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        view.setScene(&scene);
        // Without frame and scroll bars, and aligned to the top left, the viewport gets all 1920 x
        // 1080 pixels and scene point (0, 0) falls on its first pixel.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(1920, 1080);
        // 2 x 960 = 1920 and 1 x 1080 = 1080: the scene fills the view, with different scales in x
        // and y.
        view.setTransform(QTransform::fromScale(960, 1080));
        view.show();
        trace = new SensorTrace(0, prop.get());
        scene.addItem(trace);
    }
};

} // namespace

// The delegate's share of a paint: laying the buffer onto the view with the trace's opacity and
// clearing what was used, for a footprint a quarter of the view wide.
static void BM_OffscreenDelegateBlitAndClear(benchmark::State& state)
{
    FullHdView v;
    // On the view this is 0.5 x 960 = 480 pixels by 0.5 x 1080 = 540.
    v.trace->addFootprint(QPolygonF(QRectF(0.5, 0.25, 0.5, 0.5)), start, QVector2D());
    auto* delegate = v.trace->getOffscreenDelegate();
    auto* item = static_cast<PolygonItem*>(delegate->childItems().first());
    QStyleOptionGraphicsItem option;
    // A direct call to paint bypasses the view, which would normally fill in the exposed
    // rectangle. The whole bounding rectangle is given, read after the footprint was added.
    option.exposedRect = delegate->boundingRect();
    QPainter painter(&v.target);
    for (auto _ : state) {
        // The delegate clears the buffer when it paints, so the footprint has to be drawn again
        // before each timed call. Without this, only the first iteration would have something to
        // lay down.
        state.PauseTiming();
        item->paint(&painter, &option, v.view.viewport());
        state.ResumeTiming();
        delegate->paint(&painter, &option, v.view.viewport());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OffscreenDelegateBlitAndClear)->Unit(benchmark::kMillisecond);

// The same with a footprint as large as the whole view.
static void BM_OffscreenDelegateBlitAndClearFullView(benchmark::State& state)
{
    FullHdView v;
    // 1920 x 1080 pixels, eight times the area of the 480 x 540 footprint above.
    v.trace->addFootprint(QPolygonF(QRectF(0, 0, 2, 1)), start, QVector2D());
    auto* delegate = v.trace->getOffscreenDelegate();
    auto* item = static_cast<PolygonItem*>(delegate->childItems().first());
    QStyleOptionGraphicsItem option;
    option.exposedRect = delegate->boundingRect();
    QPainter painter(&v.target);
    for (auto _ : state) {
        state.PauseTiming();
        item->paint(&painter, &option, v.view.viewport());
        state.ResumeTiming();
        delegate->paint(&painter, &option, v.view.viewport());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OffscreenDelegateBlitAndClearFullView)->Unit(benchmark::kMillisecond);

// A whole paint of the view (white background included) with a trace of 200 kept footprints,
// each drawn into the buffer.
static void BM_ViewPaintWith200KeptFootprints(benchmark::State& state)
{
    // No merging, so that all 200 stay apart.
    const int merging = Orbiscan::sensorCoverageMergingThreshold;
    // Set before the first footprint is added, and restored at the end because the other
    // benchmarks of the process read the same global.
    Orbiscan::sensorCoverageMergingThreshold = 100;
    FullHdView v;
    const MyDuration step(1.0, MyDuration::SECOND);
    for (int i = 0; i < 200; ++i) {
        QVector2D d;
        // Every 20th of 4000 positions, so 200 footprints go once round the map. Neighbours are
        // 0.01 apart in x for a width of 0.1, so they overlap heavily.
        v.trace->addFootprint(footprintAt(i * 20, 4000, &d), start + step * double(i), d);
    }
    // Shows whether all 200 really stayed apart.
    state.counters["kept items"] = double(v.trace->getOffscreenDelegate()->childItems().size());
    // render() paints synchronously into the image, so no event loop has to run.
    for (auto _ : state)
        v.view.viewport()->render(&v.target);
    state.SetItemsProcessed(state.iterations());
    Orbiscan::sensorCoverageMergingThreshold = merging;
}
BENCHMARK(BM_ViewPaintWith200KeptFootprints)->Unit(benchmark::kMillisecond);

ORBISCAN_OFFSCREEN_BENCHMARK_MAIN()
