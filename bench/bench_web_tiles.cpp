/*
 * Measures three costs: answering tile requests from files placed in the disk cache, fetching
 * tiles through a local mapproxy, and reading a capabilities text with many reference systems.
 * Both tile benchmarks start a server, build a Bench on its URL, check that the manager became
 * ready, then request 128 tiles and count the completion signals. The cache run expects its
 * answers during the request calls, while the download run pumps the event loop until the count is
 * reached.
 */
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TileMatrixSet.h"
#include "Graphics/Tiles/WebRequester.h"
#include "Graphics/Tiles/WebTile.h"

#include "FaultTileServer.h"
#include "MapproxyServer.h"

#include <WMS/Requester.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Web tiles reach the view from the disk cache (a decode per tile, on the requester's thread)
// or from the service (at most WebRequester::maximumDownloads at a time). One requester, unthreaded, so that the
// figures are the requester's own work and the server's.

using namespace Orbiscan;
using namespace Orbiscan::Graphics;

namespace {

struct Bench
{
    explicit Bench(const QString& url)
        : scene(0, 0, 2, 1)
    {
        temporaryDirectory = QDir(cache.path());
        manager.reset(new TileManager(nullptr, 2.0, url, false));
        QElapsedTimer limit;
        limit.start();
        // Readiness can depend on events, so they are pumped for up to 30 seconds. After a timeout
        // the matrix set stays uninitialised, and callers must test isReady() before using the
        // bench.
        while (!manager->isReady() && limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (manager->isReady())
            manager->getTileMatrixSet()->initialize(&scene, &projection, levels);
    }
    ~Bench() { temporaryDirectory = QDir(QString()); }
    WebRequester* requester() const { return manager->getWebRequester(); }

    QTemporaryDir cache;
    QGraphicsScene scene;
    Geometry::EquirectangularProjection projection;
    QMap<float, uint> levels;
    std::vector<std::unique_ptr<WebTile>> tiles;
    // Declared last and so destroyed first, while the scene, projection and tiles handed out by
    // pointer still exist.
    std::unique_ptr<TileManager> manager;
};

// Disk cache: 128 cached 256-pixel tiles (the painted pyramid's level 3), answered in turn.
void BM_CacheHits(benchmark::State& state)
{
    // Declared before the bench so that the server outlives the manager using its URL.
    FaultTileServer server;
    Bench b(server.url());
    const QString pyramid = QStringLiteral(ORBISCAN_BINARY_DIR "/test-data/gradient-tms");
    if (!b.manager->isReady() || !MapproxyServer::writeGradientPyramid(pyramid)) {
        state.SkipWithError("no service");
        return;
    }
    for (uint c = 0; c < 16; ++c)
        for (uint r = 0; r < 8; ++r) {
            b.tiles.emplace_back(new WebTile(QStringLiteral("3"), 3, c, r, 256));
            const QString path = b.requester()->cacheFilePath(b.tiles.back().get());
            // QFile::copy does not overwrite an existing file, so the target is removed first.
            QFile::remove(path);
            // The pyramid's rows run the other way: tile row 0 takes file 7, and row 7 takes file
            // 0.
            QFile::copy(QStringLiteral("%1/3/%2/%3.png").arg(pyramid).arg(c).arg(7 - r), path);
        }
    int answered = 0;
    QObject::connect(b.requester(), &WebRequester::sigImageCompleted, [&answered] { ++answered; });
    for (auto _ : state) {
        for (auto& tile : b.tiles)
            b.requester()->slotRetrieveTile(tile.get(), 256);
    }
    // No events are processed in the loop, so only answers signalled by this point count: 10
    // iterations need 1280.
    if (answered != int(state.iterations()) * int(b.tiles.size()))
        state.SkipWithError("not every tile came from the cache");
    state.SetItemsProcessed(state.iterations() * int64_t(b.tiles.size()));
}
BENCHMARK(BM_CacheHits)->Unit(benchmark::kMillisecond);

// The local mapproxy, WMS, 512-pixel tiles: level 3's 128 tiles, downloaded, decoded and
// cached; the cache is emptied between rounds.
void BM_MapproxyDownloads(benchmark::State& state)
{
    MapproxyServer mapproxy;
    if (!mapproxy.start()) {
        state.SkipWithError(qPrintable(mapproxy.error()));
        return;
    }
    Bench b(mapproxy.url(QStringLiteral("SERVICE=WMS&LAYERS=ne2&CRS=EPSG:4326&FORMAT=image/png")));
    if (!b.manager->isReady()) {
        state.SkipWithError("mapproxy did not give its capabilities");
        return;
    }
    for (uint c = 0; c < 16; ++c)
        for (uint r = 0; r < 8; ++r)
            b.tiles.emplace_back(new WebTile(QStringLiteral("3"), 3, c, r, 512));
    int answered = 0;
    QObject::connect(b.requester(), &WebRequester::sigImageCompleted, [&answered] { ++answered; });
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, later rounds could be answered from the tiles that the first one stored.
        QDir(b.requester()->getCacheDirectory()).removeRecursively();
        answered = 0;
        state.ResumeTiming();
        for (auto& tile : b.tiles)
            b.requester()->slotRetrieveTile(tile.get(), 512);
        QElapsedTimer limit;
        limit.start();
        while (answered < int(b.tiles.size()) && limit.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (answered < int(b.tiles.size())) {
            state.SkipWithError("tiles missing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(b.tiles.size()));
}
// Wall-clock time is used because much of a round is spent waiting for the server, which this
// process's CPU time would miss.
BENCHMARK(BM_MapproxyDownloads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// WMS capabilities of one layer listing N reference systems (about 22 bytes each), read whole:
// the time per code stays flat as N grows a hundredfold.
void BM_WmsCapabilitiesOfManySystems(benchmark::State& state)
{
    const int count = int(state.range(0));
    QString codes;
    // One entry with a six-digit code takes 22 characters. From i = 900000 the codes have seven
    // digits, so the largest case outgrows the reservation slightly and the string reallocates.
    codes.reserve(count * 22);
    for (int i = 0; i < count; ++i)
        codes += QStringLiteral("<CRS>EPSG:%1</CRS>").arg(100000 + i);
    const QString document = QStringLiteral("<WMS_Capabilities version=\"1.3.0\"><Capability><Layer><Name>many</Name>"
                                            "%1<CRS>CRS:84</CRS></Layer></Capability></WMS_Capabilities>")
                                 .arg(codes);
    WMS::Requester wms;
    for (auto _ : state) {
        wms.initFromXml(document);
        benchmark::DoNotOptimize(wms.hasLayer(QStringLiteral("many")));
    }
    // Counting codes rather than documents makes the rates of the three sizes comparable.
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_WmsCapabilitiesOfManySystems)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when the application is constructed, so it must be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
