// One frame of the map view over a scene of moving labelled icons: every icon moved, then the
// view painted once through its own road (a whole-scene update, the viewport's paint, the
// foreground pass clearing the frame-pending mark), as the controller drives it per tick.

#include "App/ScreenshotWriter.h"
#include "App/WorldView.h"
#include "Carto/Updater.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/IconItem.h"
#include "Graphics/WorldScene.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <memory>
#include <random>
#include <vector>

using namespace Orbiscan;

namespace {

constexpr int iconCount = 1000;

struct MovingIcons
{
    Geometry::EquirectangularProjection projection;
    Carto::Updater updater{Carto::SurfaceMode};
    std::unique_ptr<Graphics::WorldScene> scene;
    std::unique_ptr<App::WorldView> view;
    std::vector<Graphics::IconItem*> icons;
    std::vector<QPointF> speeds;

    //! count icons, with labels or not
    MovingIcons(int count, bool labelled)
        : scene(std::make_unique<Graphics::WorldScene>(&projection))
        , view(std::make_unique<App::WorldView>())
    {
        view->resize(1920, 1080);
        view->setScene(scene.get());
        view->createOverlayText();
        view->setUpdater(&updater);
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(255, 200, 0));
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0.0, 2.0);
        std::uniform_real_distribution<double> y(0.0, 1.0);
        std::uniform_real_distribution<double> speed(-0.002, 0.002);
        for (int i = 0; i < count; ++i) {
            auto* icon = new Graphics::IconItem(nullptr);
            icon->setImage(image);
            if (labelled)
                icon->setText(QStringLiteral("SAT-%1").arg(i, 4, 10, QLatin1Char('0')));
            icon->setPos(x(random), y(random));
            scene->addItem(icon);
            icons.push_back(icon);
            speeds.emplace_back(speed(random), speed(random));
        }
        view->show();
        paintOnce();
    }
    ~MovingIcons() { view.reset(); }

    void move()
    {
        for (size_t i = 0; i < icons.size(); ++i) {
            QPointF p = icons[i]->pos() + speeds[i];
            if (p.x() < 0.0 || p.x() > 2.0)
                speeds[i].rx() = -speeds[i].x();
            if (p.y() < 0.0 || p.y() > 1.0)
                speeds[i].ry() = -speeds[i].y();
            icons[i]->setPos(icons[i]->pos() + speeds[i]);
        }
    }

    void paintOnce()
    {
        view->setFramePending(true);
        scene->update();
        while (view->isFramePending())
            QCoreApplication::processEvents();
    }
};

// The target case: 1,000 labelled icons.
void BM_WorldViewFrame(benchmark::State& state)
{
    MovingIcons map(iconCount, true);
    for (auto _ : state) {
        map.move();
        map.paintOnce();
    }
    state.SetItemsProcessed(state.iterations() * iconCount);
}
BENCHMARK(BM_WorldViewFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Where the frame's time goes: the same frame without labels, and with no icon at all (the
// cached background, the overlay text and the copy to the window).
void BM_WorldViewFrameUnlabelled(benchmark::State& state)
{
    MovingIcons map(iconCount, false);
    for (auto _ : state) {
        map.move();
        map.paintOnce();
    }
}
BENCHMARK(BM_WorldViewFrameUnlabelled)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WorldViewFrameEmpty(benchmark::State& state)
{
    MovingIcons map(0, false);
    for (auto _ : state)
        map.paintOnce();
}
BENCHMARK(BM_WorldViewFrameEmpty)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A screenshot's encoding, which is most of its time: a 4K view of the Earth's picture written
// as PNG at Qt's default quality and at the program's, zlib's fastest level.
void BM_ScreenshotEncoding(benchmark::State& state)
{
    QImage map(3840, 2160, QImage::Format_RGB32);
    map.fill(Qt::black);
    {
        QPainter painter(&map);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int column = 0; column < 2; ++column)
            painter.drawImage(QRectF(column * 1920, 0, 1920, 2160),
                              QImage(QStringLiteral(ORBISCAN_NE2_DIR "/local/level0/tx_%1_0.jpg").arg(column)));
        painter.setPen(QPen(Qt::green, 2));
        for (int i = 0; i < 60; ++i)
            painter.drawLine(QPointF(i * 64, 0), QPointF(3840 - i * 64, 2160));
    }
    const QPixmap pixmap = QPixmap::fromImage(map);
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        pixmap.save(&buffer, "PNG", int(state.range(0)));
        bytes = file.size();
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ScreenshotEncoding)->Arg(-1)->Arg(App::ScreenshotWriter::quality)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
