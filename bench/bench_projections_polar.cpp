#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/PathGenerator.h"
#include "Geometry/PolarProjection.h"
#include "Geometry/ReverseLongitudeProjectionDecorator.h"
#include "Geometry/SphericalCoordSystem.h"
#include <MathTools.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace Orbiscan::Geometry;

// The trackball maps (polar, azimuthal), the longitude-reversing decorator, and the
// great-circle sampler that grids and measuring lines run on every change of the centre.
// Calls go through the base class, as the program makes them.

namespace {

// 0 polar, 1 azimuthal, 2 bare equirectangular, 3 decorated equirectangular, 4 decorated polar.
std::unique_ptr<Projection> makeMap(int kind)
{
    std::unique_ptr<Projection> map;
    switch (kind) {
    case 0:
        map.reset(new PolarProjection());
        break;
    case 1:
        map.reset(new AzimuthalProjection());
        break;
    case 2:
        map.reset(new EquirectangularProjection());
        break;
    case 3:
        map.reset(new ReverseLongitudeProjectionDecorator(new EquirectangularProjection()));
        break;
    default:
        map.reset(new ReverseLongitudeProjectionDecorator(new PolarProjection()));
        break;
    }
    // A centre off the identity, so that the rotation does real work.
    map->setOrientation(QQuaternion::fromAxisAndAngle(0.3f, 0.2f, 1.0f, 35.0f));
    return map;
}

std::string label(int kind, const Projection& map)
{
    return (kind >= 3 ? std::string("decorated ") : std::string()) + map.getName().toStdString();
}

QVector<QPointF> gridPoints()
{
    QVector<QPointF> points;
    for (int i = 0; i < 1024; ++i)
        points << QPointF(-84.0 + 168.0 * ((i * 37) % 1024) / 1023.0, -180.0 + 360.0 * i / 1023.0);
    return points;
}

// A ground track of a low orbit (inclination 51.6 degrees, 5 revolutions in 10,000 samples):
// it crosses the equator ten times, hence the rim of the polar map.
QVector<QPointF> groundTrack()
{
    const double inclination = 51.6 * PI / 180.0;
    const int count = 10000;
    QVector<QPointF> track;
    track.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double u = 2.0 * PI * 5.0 * i / count;
        const double lat = std::asin(std::sin(inclination) * std::sin(u));
        const double lon =
            std::remainder(std::atan2(std::cos(inclination) * std::sin(u), std::cos(u)) - 0.4 * u, 2.0 * PI);
        track << QPointF(lat * 180.0 / PI, lon * 180.0 / PI);
    }
    return track;
}

// A circle of 30 degrees radius about (10, 40), 1,000 points: it crosses the equator twice.
QVector<QPointF> footprintRing()
{
    QVector<QPointF> ring;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2.0 * PI * i / 1000;
        ring << QPointF(10.0 + 30.0 * std::sin(a), 40.0 + 30.0 * std::cos(a));
    }
    return ring;
}

} // namespace

static void BM_Project(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const auto map = makeMap(kind);
    const QVector<QPointF> points = gridPoints();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map->project(points[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(label(kind, *map));
}
BENCHMARK(BM_Project)->DenseRange(0, 4);

static void BM_Unproject(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const auto map = makeMap(kind);
    QVector<QPointF> scene;
    for (const QPointF& p : gridPoints())
        scene << map->project(p);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map->unproject(scene[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(label(kind, *map));
}
BENCHMARK(BM_Unproject)->DenseRange(0, 4);

static void BM_ProjectPolyline(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const auto map = makeMap(kind);
    const QVector<QPointF> track = groundTrack();
    size_t pieces = 0;
    for (auto _ : state) {
        const QList<QPolygonF> result = map->projectPolyline(track);
        pieces = size_t(result.size());
        benchmark::DoNotOptimize(result.size());
    }
    state.SetItemsProcessed(state.iterations() * track.size());
    state.counters["pieces"] = double(pieces);
    state.SetLabel(label(kind, *map));
}
BENCHMARK(BM_ProjectPolyline)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

static void BM_ProjectPolygon(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const auto map = makeMap(kind);
    const QVector<QPointF> ring = footprintRing();
    size_t points = 0;
    for (auto _ : state) {
        const QList<QPolygonF> result = map->projectPolygon(ring, false, 0);
        points = 0;
        for (const QPolygonF& p : result)
            points += size_t(p.size());
        benchmark::DoNotOptimize(result.size());
    }
    state.SetItemsProcessed(state.iterations() * ring.size());
    state.counters["out points"] = double(points);
    state.SetLabel(label(kind, *map));
}
BENCHMARK(BM_ProjectPolygon)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// A 90-degree arc along the equator, from (0, 0) to (0, 90), with the default
// settings and a 1-degree step; range(1) is the minimum step count (1: refined at once, 90: one
// step per degree). range(0) picks the map.
static void BM_PathGenerator90(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const auto map = makeMap(kind);
    SphericalCoordSystem sphere(6378.0, 0.0, false);
    setCurrentProjection(map.get());
    setCurrentCoordSystem(&sphere);
    size_t count = 0;
    PathGenerator generator([&count](const QPointF& p, bool) {
        ++count;
        benchmark::DoNotOptimize(p);
    });
    generator.setMinStepCount(unsigned(state.range(1)));
    const QPointF a(0, 0);
    const QPointF b(0, 90);
    size_t perArc = 0;
    for (auto _ : state) {
        count = 0;
        generator.generate(a, b, 1.0);
        perArc = count;
    }
    state.SetItemsProcessed(state.iterations() * perArc);
    state.counters["points/arc"] = double(perArc);
    state.SetLabel(label(kind, *map) + (state.range(1) > 1 ? " 90 steps" : " refined"));
    setCurrentProjection(nullptr);
    setCurrentCoordSystem(nullptr);
}
BENCHMARK(BM_PathGenerator90)->Args({2, 1})->Args({2, 90})->Args({0, 1})->Args({0, 90})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
