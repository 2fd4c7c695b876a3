#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include <MathTools.h>

#include "SeamRings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace Orbiscan::Geometry;

// Every entity projects its points through the current projection on every update: these set
// the per-point floor. Calls go through the base class, as the program makes them.

namespace {

std::unique_ptr<Projection> makeMap(int kind)
{
    std::unique_ptr<Projection> map;
    if (kind == 0)
        map.reset(new EquirectangularProjection());
    else
        map.reset(new MercatorProjection());
    // A centre off zero, so that the longitude wrap takes both branches.
    map->setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 35.0f));
    return map;
}

QVector<QPointF> gridPoints()
{
    QVector<QPointF> points;
    for (int i = 0; i < 1024; ++i)
        points << QPointF(-84.0 + 168.0 * ((i * 37) % 1024) / 1023.0, -180.0 + 360.0 * i / 1023.0);
    return points;
}

// A ground track of a low orbit (inclination 51.6 degrees, 5 revolutions in 10,000 samples)
// under a rotating planet: it crosses the antimeridian several times.
QVector<QPointF> groundTrack()
{
    const double inclination = 51.6 * PI / 180.0;
    const int count = 10000;
    const double revolutions = 5.0;
    const double planetTurnPerRevolution = 2.0 * PI * 92.0 / 1436.0;
    QVector<QPointF> track;
    track.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double u = 2.0 * PI * revolutions * i / count;
        const double lat = std::asin(std::sin(inclination) * std::sin(u));
        double lon =
            std::atan2(std::cos(inclination) * std::sin(u), std::cos(u)) - planetTurnPerRevolution * u / (2.0 * PI);
        lon = std::remainder(lon, 2.0 * PI);
        track << QPointF(lat * 180.0 / PI, lon * 180.0 / PI);
    }
    return track;
}

} // namespace

static void BM_Project(benchmark::State& state)
{
    const auto map = makeMap(int(state.range(0)));
    const QVector<QPointF> points = gridPoints();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map->project(points[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(map->getName().toStdString());
}
BENCHMARK(BM_Project)->Arg(0)->Arg(1);

static void BM_Unproject(benchmark::State& state)
{
    const auto map = makeMap(int(state.range(0)));
    QVector<QPointF> scene;
    for (const QPointF& p : gridPoints())
        scene << map->project(p);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map->unproject(scene[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(map->getName().toStdString());
}
BENCHMARK(BM_Unproject)->Arg(0)->Arg(1);

static void BM_ProjectPolyline(benchmark::State& state)
{
    const auto map = makeMap(int(state.range(0)));
    const QVector<QPointF> track = groundTrack();
    size_t pieces = 0;
    for (auto _ : state) {
        const QList<QPolygonF> result = map->projectPolyline(track);
        pieces = size_t(result.size());
        benchmark::DoNotOptimize(result.size());
    }
    state.SetItemsProcessed(state.iterations() * track.size());
    state.counters["pieces"] = double(pieces);
    state.SetLabel(map->getName().toStdString());
}
BENCHMARK(BM_ProjectPolyline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_ProjectPolygon(benchmark::State& state)
{
    const auto map = makeMap(int(state.range(0)));
    const bool split = state.range(1) != 0;
    const QVector<QPointF> track = groundTrack();
    size_t pieces = 0;
    for (auto _ : state) {
        const QList<QPolygonF> result = map->projectPolygon(track, split, 0);
        pieces = size_t(result.size());
        benchmark::DoNotOptimize(result.size());
    }
    state.SetItemsProcessed(state.iterations() * track.size());
    state.counters["pieces"] = double(pieces);
    state.SetLabel(map->getName().toStdString() + (split ? " split" : ""));
}
BENCHMARK(BM_ProjectPolygon)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// The cut of 4,096-point contours at the seam (sensor contours at the largest section count).
// 0 and 1: a polar station's field of view at 700 km on the Mercator map centred on 180 degrees:
// the ring round the pole, and the slit of its two elevation legs, 1,024 points at the zenith.
// In 0 the slit passes the pole (its step over the pole is a crossing), and about 300 points of
// each leg lie on the top edge, where the map clamps the latitude; in 1 it points west across
// the seam. 2: a flower of 32 lobes whose eastern lobes cross the seam of the equirectangular
// map (10 pieces). 3: a circle astride the seam (2 crossings). 4: the demo mission's station on
// the Mercator map centred on 0 degrees: its slit runs over the pole along the top edge, both
// legs on the far side of the seam.
static void BM_SplitContour(benchmark::State& state)
{
    const int kind = int(state.range(0));
    std::unique_ptr<Projection> map;
    QVector<QPointF> ring;
    if (kind == 4) {
        map.reset(new MercatorProjection());
        ring = SeamRings::stationContour(SeamRings::StationFan(), 4096);
    } else if (kind <= 1) {
        map.reset(new MercatorProjection());
        map->setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 180.0f));
        SeamRings::StationFan fan;
        fan.azimuthMin = kind == 0 ? -1e-5 : 1.5 * PI;
        fan.azimuthMax = fan.azimuthMin + 2.0 * PI;
        ring = SeamRings::stationContour(fan, 4096);
    } else {
        map.reset(new EquirectangularProjection());
        ring = kind == 2 ? SeamRings::flower(0.0, 165.0, 18.0, 8.0, 32, 4096)
                         : SeamRings::flower(0.0, 180.0, 20.0, 0.0, 1, 4096);
    }
    size_t pieces = 0;
    for (auto _ : state) {
        const QList<QPolygonF> result = map->projectPolygon(ring, true, 0);
        pieces = size_t(result.size());
        benchmark::DoNotOptimize(result.size());
    }
    state.SetItemsProcessed(state.iterations() * ring.size());
    state.counters["pieces"] = double(pieces);
    static const char* const labels[] = {"polar station, slit over the pole", "polar station, slit across the seam",
                                         "flower of 32 lobes", "circle", "polar station, map centred on 0"};
    state.SetLabel(labels[kind]);
}
BENCHMARK(BM_SplitContour)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
