/*
 * Times the same latitude and longitude points through three routes: the Projection classes, PROJ,
 * and a formula written inline. The two helpers gridPoints and groundTrack supply the inputs as
 * QPointF(latitude, longitude) in degrees, so x holds the latitude. Where a benchmark takes
 * arguments, range(0) selects the map and range(1) the aspect, and both the map and the PROJ
 * definition are chosen from that pair. Set-up stays outside the timed loops, and results are only
 * kept alive for the compiler, not compared.
 */
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Geometry/PolarProjection.h"

#include <MathTools.h>

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Orbiscan::Geometry;

// The maps against PROJ's spherical projections (radius 1) of the same kind, per point and over
// a 10,000-point ground track, and the equirectangular map against its bare formula written
// inline. PROJ serves as the yardstick only: the program itself never links it.

namespace {

// The order matters: mapName uses the value as an array index, and mapsAndAspects loops over the
// range and treats everything from ePolar on as having an oblique aspect.
enum Map { eEquirectangular, eMercator, ePolar, eAzimuthal };
// Untilted: a turn about the polar axis only (the cylindrical maps' centre longitude, the
// trackball maps' pole at the centre). Oblique: the trackball maps turned about a tilted axis.
enum Aspect { eUntilted, eOblique };

// In degrees. The PROJ definitions repeat this value as text (lon_0=35), so both must change
// together.
const double centreLongitude = 35.0;

// The caller owns the map. Any value other than the first three gives the azimuthal map. The
// aspect is applied to whichever map is asked for; mapsAndAspects is what keeps oblique to the
// trackball maps.
std::unique_ptr<Projection> makeMap(int map, int aspect)
{
    std::unique_ptr<Projection> p;
    switch (map) {
    case eEquirectangular:
        p.reset(new EquirectangularProjection());
        break;
    case eMercator:
        p.reset(new MercatorProjection());
        break;
    case ePolar:
        p.reset(new PolarProjection());
        break;
    default:
        p.reset(new AzimuthalProjection());
        break;
    }
    if (aspect == eOblique)
        p->setOrientation(QQuaternion::fromAxisAndAngle(QVector3D(1.0f, 2.0f, 3.0f).normalized(), 35.0f));
    else
        p->setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, float(centreLongitude)));
    return p;
}

// The aspect is ignored for the cylindrical maps. The oblique centre (latitude 40, longitude 20)
// is written here by hand and not derived from the quaternion in makeMap, so the two sides do the
// same kind of work without having to give equal coordinates.
const char* projDefinition(int map, int aspect)
{
    switch (map) {
    case eEquirectangular:
        return "+proj=eqc +R=1 +lon_0=35";
    case eMercator:
        return "+proj=merc +R=1 +lon_0=35";
    case ePolar:
        return aspect == eOblique ? "+proj=ortho +R=1 +lat_0=40 +lon_0=20" : "+proj=ortho +R=1 +lat_0=90 +lon_0=35";
    default:
        return aspect == eOblique ? "+proj=aeqd +R=1 +lat_0=40 +lon_0=20" : "+proj=aeqd +R=1 +lat_0=90 +lon_0=35";
    }
}

const char* mapName(int map)
{
    static const char* names[] = {"Equirectangular", "Mercator", "Polar", "Azimuthal"};
    return names[map];
}

std::string labelOf(int map, int aspect)
{
    return std::string(mapName(map)) + (aspect == eOblique ? " oblique" : "");
}

// Exactly 1024 points, a power of two: the point benchmarks wrap their index with "& 1023" and
// rely on it.
QVector<QPointF> gridPoints()
{
    QVector<QPointF> points;
    // Longitude climbs steadily while latitude jumps: 37 has no common factor with 1024, so each
    // of the 1024 latitude steps is used once. For i = 28, 1036 % 1024 = 12 gives latitude -82.03
    // and longitude -170.15. Latitudes stop at 84 degrees, clear of the poles, where Mercator
    // grows without bound.
    for (int i = 0; i < 1024; ++i)
        points << QPointF(-84.0 + 168.0 * ((i * 37) % 1024) / 1023.0, -180.0 + 360.0 * i / 1023.0);
    return points;
}

// A ground track of a low orbit (inclination 51.6 degrees, 5 revolutions in 10,000 samples).
QVector<QPointF> groundTrack()
{
    const double inclination = 51.6 * PI / 180.0;
    const int count = 10000;
    QVector<QPointF> track;
    track.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The angle along the orbit, 2000 samples a revolution. At i = 500 it is a quarter turn:
        // latitude 51.6 degrees, longitude 90 degrees less a drift of 0.1 radian, about 84.3.
        const double u = 2.0 * PI * 5.0 * i / count;
        const double lat = std::asin(std::sin(inclination) * std::sin(u));
        double lon = std::atan2(std::cos(inclination) * std::sin(u), std::cos(u)) - 0.4 * u / (2.0 * PI);
        // The drift of 0.4 radian a revolution can carry the longitude below -PI. The remainder
        // brings it back within half a turn: -4.0 becomes about 2.28.
        lon = std::remainder(lon, 2.0 * PI);
        track << QPointF(lat * 180.0 / PI, lon * 180.0 / PI);
    }
    return track;
}

// Holds a PROJ context and the projection made in it. A refused definition leaves pj null, which
// the benchmarks test before use.
struct Proj
{
    // Member initialisers run before the constructor's body, so the context exists when
    // proj_create needs it.
    PJ_CONTEXT* context = proj_context_create();
    PJ* pj = nullptr;

    explicit Proj(const char* definition) { pj = proj_create(context, definition); }
    ~Proj()
    {
        // The projection goes before the context it was created in.
        proj_destroy(pj);
        proj_context_destroy(context);
    }
};

// The equirectangular formula written inline, as a caller would without the class: dividing
// by 180 (the map's first formula) or multiplying by its inverse (the map's formula now).
template <bool product>
inline QPointF bareEquirectangular(const QPointF& geo)
{
    // For longitudes of -180 to 180 this is 35 to 395, so one correction by 360 is enough.
    // Longitude 160 gives 375, then 15, and x = 0.0833.
    double s = 180.0 + geo.y() + centreLongitude;
    if (s > 360.0)
        s -= 360.0;
    else if (s < 0.0)
        s += 360.0;
    // x covers two units for 360 degrees. The right edge folds onto the left one: longitude 145
    // gives s = 360 and x = 0, not 2.
    const double x = s > 359.9999 ? 0.0 : product ? s * (1.0 / 180.0) : s / 180.0;
    // y runs from 0 at the north pole to 1 at the south pole; latitude 45 gives 0.25.
    const double lat = geo.x();
    const double y = lat < -89.9999  ? 1.0
                     : lat > 89.9999 ? 0.0
                     : product       ? (90.0 - lat) * (1.0 / 180.0)
                                     : (90.0 - lat) / 180.0;
    return QPointF(x, y);
}

const char* bareLabel(int product)
{
    return product ? "Equirectangular, inline formula, product" : "Equirectangular, inline formula, division";
}

} // namespace

static void BM_MapPoint(benchmark::State& state)
{
    const auto map = makeMap(int(state.range(0)), int(state.range(1)));
    const QVector<QPointF> points = gridPoints();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map->project(points[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(labelOf(int(state.range(0)), int(state.range(1))));
}

static void BM_ProjPoint(benchmark::State& state)
{
    Proj proj(projDefinition(int(state.range(0)), int(state.range(1))));
    if (!proj.pj) {
        state.SkipWithError("PROJ refused the definition");
        return;
    }
    // PROJ takes longitude first and in radians. Converting here keeps that cost out of the
    // per-point time.
    std::vector<PJ_COORD> points;
    for (const QPointF& p : gridPoints())
        points.push_back(proj_coord(proj_torad(p.y()), proj_torad(p.x()), 0, 0));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(proj_trans(proj.pj, PJ_FWD, points[size_t(i)]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(labelOf(int(state.range(0)), int(state.range(1))));
}

template <bool product>
static void BM_BarePoint(benchmark::State& state)
{
    const QVector<QPointF> points = gridPoints();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareEquirectangular<product>(points[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(bareLabel(product));
}

static void BM_MapPolyline(benchmark::State& state)
{
    const auto map = makeMap(int(state.range(0)), int(state.range(1)));
    const QVector<QPointF> track = groundTrack();
    for (auto _ : state) {
        const QList<QPolygonF> result = map->projectPolyline(track);
        benchmark::DoNotOptimize(result.size());
    }
    state.SetItemsProcessed(state.iterations() * track.size());
    state.SetLabel(labelOf(int(state.range(0)), int(state.range(1))));
}

// PROJ's own batch call, into one reused buffer; it cuts nothing at the seams.
static void BM_ProjPolyline(benchmark::State& state)
{
    Proj proj(projDefinition(int(state.range(0)), int(state.range(1))));
    if (!proj.pj) {
        state.SkipWithError("PROJ refused the definition");
        return;
    }
    const QVector<QPointF> track = groundTrack();
    std::vector<double> lon(size_t(track.size()));
    std::vector<double> lat(size_t(track.size()));
    for (auto _ : state) {
        // proj_trans_generic writes its results over its input, so the arrays are refilled at
        // every pass. The conversion to radians is therefore part of the time measured here,
        // unlike in BM_ProjPoint.
        for (int i = 0; i < track.size(); ++i) {
            lon[size_t(i)] = proj_torad(track[i].y());
            lat[size_t(i)] = proj_torad(track[i].x());
        }
        proj_trans_generic(proj.pj, PJ_FWD, lon.data(), sizeof(double), lon.size(), lat.data(), sizeof(double),
                           lat.size(), nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(lon.data());
    }
    state.SetItemsProcessed(state.iterations() * track.size());
    state.SetLabel(labelOf(int(state.range(0)), int(state.range(1))));
}

// The inline formula over the track, into a polyline of the track's size, without seam cuts.
template <bool product>
static void BM_BarePolyline(benchmark::State& state)
{
    const QVector<QPointF> track = groundTrack();
    for (auto _ : state) {
        QPolygonF polyline;
        polyline.reserve(track.size());
        for (const QPointF& g : track)
            polyline.append(bareEquirectangular<product>(g));
        benchmark::DoNotOptimize(polyline.data());
    }
    state.SetItemsProcessed(state.iterations() * track.size());
    state.SetLabel(bareLabel(product));
}

// Yields six pairs: the cylindrical maps untilted only, the trackball maps in both aspects. The
// map and PROJ benchmarks share it, so their results pair up line by line.
static void mapsAndAspects(benchmark::internal::Benchmark* b)
{
    for (int map = eEquirectangular; map <= eAzimuthal; ++map) {
        b->Args({map, eUntilted});
        if (map >= ePolar)
            b->Args({map, eOblique});
    }
}

BENCHMARK(BM_MapPoint)->Apply(mapsAndAspects);
BENCHMARK(BM_ProjPoint)->Apply(mapsAndAspects);
BENCHMARK_TEMPLATE(BM_BarePoint, false);
BENCHMARK_TEMPLATE(BM_BarePoint, true);
BENCHMARK(BM_MapPolyline)->Apply(mapsAndAspects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjPolyline)->Apply(mapsAndAspects)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BarePolyline, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BarePolyline, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
