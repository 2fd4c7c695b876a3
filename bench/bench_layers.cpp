#include "Geometry/CurrentProjection.h"
#include "Geometry/PolarProjection.h"
#include "Graphics/TexturePainter.h"
#include "Graphics/Tiles/AbstractTile.h"
#include "Graphics/Tiles/LocalTile.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TileMatrixSet.h"
#include "Graphics/Tiles/TiledMap.h"
#include "Layers/GraphicTextureLayer.h"
#include "Layers/TextureStrategy.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QQuaternion>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <memory>

using namespace Orbiscan;

// Background and tile costs per frame of a 1920 x 1080 view: the turned polar map's
// reprojection (one core, then the worker pool), a paint from its cache, the tile manager's
// work for a view full of loaded tiles, and decoding the Natural Earth II tiles.

namespace {

const QSize frame(1920, 1080);

class HandStrategy : public Carto::TextureStrategy
{
public:
    QString getTexturePath(uint) const override { return QString(); }
    void setLoadedTexture(uint, const QPixmap& texture) override { emit sigTextureLoaded(texture); }
    void deliver(const QPixmap& texture) { setLoadedTexture(0, texture); }

protected:
    void slotUpdateTexture(MyTime) override {}
};

QImage polarTexture()
{
    QImage image(2048, 1024, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    return image;
}

// A local pyramid of 256-pixel tiles over a 2 x 1 scene, levels 0 to lastLevel, each tile one
// colour.
void writePyramid(const QString& root, int lastLevel)
{
    for (int level = 0; level <= lastLevel; ++level) {
        QDir().mkpath(QStringLiteral("%1/level%2").arg(root).arg(level));
        for (int c = 0; c < (2 << level); ++c)
            for (int r = 0; r < (1 << level); ++r) {
                QImage tile(256, 256, QImage::Format_RGB32);
                tile.fill(QColor(40 * level, c * 8, r * 16));
                tile.save(QStringLiteral("%1/level%2/tx_%3_%4.png").arg(root).arg(level).arg(c).arg(r));
            }
    }
}

QTransform frameTransform()
{
    return QTransform::fromScale(frame.width() / 2.0, frame.height() / 1.0);
}

void BM_PolarReprojection(benchmark::State& state)
{
    const bool oneCore = state.range(0) == 1;
    const QImage texture = polarTexture();
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(1, 0, 0, 40);
    for (auto _ : state) {
        QImage image = Graphics::TexturePainter::reproject(texture, QRectF(0, 0, 2, 1), Geometry::PolarProjection::NAME,
                                                           turn, QRectF(0, 0, 2, 1), frameTransform(), frame, oneCore);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(
        oneCore ? "one core"
                : QStringLiteral("pool of %1").arg(QThreadPool::globalInstance()->maxThreadCount()).toStdString());
}
BENCHMARK(BM_PolarReprojection)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PaintFromCache(benchmark::State& state)
{
    Geometry::PolarProjection projection;
    Geometry::setCurrentProjection(&projection);
    projection.setOrientation(QQuaternion::fromAxisAndAngle(1, 0, 0, 40));
    auto* strategy = new HandStrategy;
    Layers::GraphicTextureLayer layer("Earth", strategy);
    strategy->deliver(QPixmap::fromImage(polarTexture()));
    QImage target(frame, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        QPainter painter(&target);
        painter.setTransform(frameTransform());
        layer.paintBackground(&painter, QRectF(0, 0, 2, 1), QPointF());
    };
    paint();
    for (auto _ : state)
        paint();
    state.counters["reprojections"] = layer.getReprojectionCount();
    Geometry::setCurrentProjection(nullptr);
}
BENCHMARK(BM_PaintFromCache)->Unit(benchmark::kMillisecond);

// A local pyramid of levels 0 to lastLevel over a 2 x 1 scene and its tile manager, its matrix
// set initialised.
struct LocalPyramid
{
    explicit LocalPyramid(int lastLevel)
        : scene(0, 0, 2, 1)
        , mapItem(new QGraphicsRectItem())
    {
        writePyramid(dir.path(), lastLevel);
        scene.addItem(mapItem);
        manager.reset(new Graphics::TileManager(mapItem, 2.0, dir.path(), false));
        manager->getTileMatrixSet()->initialize(&scene, nullptr, map);
    }
    QTemporaryDir dir;
    QGraphicsScene scene;
    QGraphicsRectItem* mapItem;
    QMap<float, uint> map;
    std::unique_ptr<Graphics::TileManager> manager;
};

void BM_DisplayTiles(benchmark::State& state)
{
    // Level 3 of 256-pixel tiles over the whole 2 x 1 scene: 16 x 8 tiles, about what a
    // 1920 x 1080 view shows at the level it chooses.
    LocalPyramid pyramid(3);
    Graphics::TileManager& manager = *pyramid.manager;
    const QPointF topLeft(0.001, 0.001), bottomRight(1.999, 0.999);
    manager.displayTiles(topLeft, bottomRight, 3, false);
    QElapsedTimer guard;
    guard.start();
    while (manager.getDisplayedItems().size() < 128 && guard.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        manager.displayTiles(topLeft, bottomRight, 3, false);
    }
    if (manager.getDisplayedItems().size() < 128) {
        state.SkipWithError("tiles did not load");
        return;
    }
    for (auto _ : state)
        manager.displayTiles(topLeft, bottomRight, 3, false);
    state.counters["tiles"] = double(manager.getDisplayedItems().size());
}
BENCHMARK(BM_DisplayTiles)->Unit(benchmark::kMicrosecond);

// A paint at level 15 of a pyramid that has only level 0 (every tile of the view asks for its
// parents, up to level 0), 8 x 5 tiles in view, at a place not shown before, after as many such
// paints as the argument: the manager keeps every tile it made, and a paint's cost must not grow
// with them.
void BM_DeepPaintAfterPaints(benchmark::State& state)
{
    LocalPyramid pyramid(0);
    Graphics::TileManager& manager = *pyramid.manager;
    const uint level = 15;
    const double span = 1.0 / (1 << level);
    quint64 place = 0;
    // Places spread over the map in a fixed order, each one new.
    const auto paint = [&] {
        ++place;
        const double x = std::fmod(place * 0.6180339887, 1.99);
        const double y = std::fmod(place * 0.4142135623, 0.99);
        manager.displayTiles(QPointF(x, y), QPointF(x + 8 * span, y + 5 * span), level, true);
    };
    for (int i = 0; i < state.range(0); ++i)
        paint();
    for (auto _ : state)
        paint();
    state.counters["paints before"] = double(state.range(0));
}
BENCHMARK(BM_DeepPaintAfterPaints)->Arg(0)->Arg(300)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond);

// A tile pyramid of the polar map on a turned map, a 1920 x 960 view of the whole scene: a frame
// whose turn changed (the tiles composed again when the part shown moved, then reprojected),
// and a frame of an unchanged view (the manager's work and the cached picture drawn).
void BM_TurnedTiledMap(benchmark::State& state)
{
    const bool turning = state.range(0) == 1;
    QTemporaryDir dir;
    writePyramid(dir.path(), 2);
    Geometry::PolarProjection projection;
    Geometry::setCurrentProjection(&projection);
    QGraphicsScene scene(0, 0, 2, 1);
    auto* map = new Graphics::TiledMap(dir.path(), &projection);
    qint64 now = 0;
    map->setClock([&now] { return now; });
    scene.addItem(map);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(frame.width(), frame.width() / 2);
    view.setTransform(QTransform::fromScale(frame.width() / 2.0, frame.width() / 2.0));
    view.centerOn(1.0, 0.5);
    double angle = 40.0;
    projection.setOrientation(QQuaternion::fromAxisAndAngle(1, 0, 0, angle));
    // Past the settle time, until the tiles the view shows no longer change.
    QElapsedTimer guard;
    guard.start();
    int before = -1;
    for (;;) {
        now += 1000;
        view.viewport()->grab();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const int shown = map->getTileManager()->getDisplayedItems().size();
        if ((shown == before && shown > 0) || guard.elapsed() > 20000)
            break;
        before = shown;
    }
    const int made = map->getReprojectionCount();
    for (auto _ : state) {
        if (turning) {
            angle += 0.5;
            projection.setOrientation(QQuaternion::fromAxisAndAngle(1, 0, 0, angle));
        }
        view.viewport()->grab();
    }
    state.counters["reprojections"] = map->getReprojectionCount() - made;
    state.SetLabel(turning ? "turning" : "unchanged view");
    scene.removeItem(map);
    delete map;
    Geometry::setCurrentProjection(nullptr);
}
BENCHMARK(BM_TurnedTiledMap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DecodeNaturalEarthTiles(benchmark::State& state)
{
    const QString root = QStringLiteral(ORBISCAN_NE2_DIR "/local");
    std::vector<std::unique_ptr<Graphics::LocalTile>> tiles;
    for (int level = 0; level <= 2; ++level)
        for (int c = 0; c < (2 << level); ++c)
            for (int r = 0; r < (1 << level); ++r)
                tiles.emplace_back(new Graphics::LocalTile(root, uint(level), uint(c), uint(r), 256));
    if (tiles.front()->readImage().isNull()) {
        state.SkipWithError("Natural Earth II was not fetched");
        return;
    }
    for (auto _ : state)
        for (const auto& tile : tiles)
            benchmark::DoNotOptimize(tile->readImage().constBits());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tiles.size()));
}
BENCHMARK(BM_DecodeNaturalEarthTiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
