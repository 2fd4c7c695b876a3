#include "Geometry/EquirectangularProjection.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/CurveRasterItem.h"
#include "Graphics/IconItem.h"
#include "Graphics/IconRasterItem.h"

#include "support/OffscreenMain.h"
#include "support/PlainQtScene.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace Orbiscan;

// One frame of a busy mission: every icon moves, every ground track is projected again and
// handed to its curve group, and the view paints the whole scene into an image. The same frame
// is measured on a scene of plain Qt items set up the fast way, as the yardstick.

namespace {

const int viewWidth = 1600;
const int viewHeight = 900;
const int trackPoints = 200;

QImage iconImage()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(Qt::yellow);
    painter.setPen(Qt::black);
    painter.drawEllipse(1, 1, 13, 13);
    return image;
}

// A ground track of one revolution of a low orbit, in geographic degrees.
QVector<Geometry::GeoCoord> trackOf(int index, double phase)
{
    const double inclination = (30.0 + index % 60) * M_PI / 180.0;
    QVector<Geometry::GeoCoord> track;
    track.reserve(trackPoints);
    for (int i = 0; i < trackPoints; ++i) {
        const double u = phase + 2.0 * M_PI * i / trackPoints + index * 0.37;
        const double lat = std::asin(std::sin(inclination) * std::sin(u));
        const double lon =
            std::remainder(std::atan2(std::cos(inclination) * std::sin(u), std::cos(u)) + index * 0.11, 2.0 * M_PI);
        track << Geometry::GeoCoord(lat * 180.0 / M_PI, lon * 180.0 / M_PI);
    }
    return track;
}

QPointF iconPlace(int index, int frame)
{
    const double t = index * 0.618 + frame * 0.01;
    return QPointF(1.0 + 0.95 * std::sin(t * 1.3), 0.5 + 0.45 * std::cos(t * 0.7));
}

// The view both scenes are painted through: the whole map (2 x 1 scene units) fills 1600 x 900.
struct Frame : BenchSupport::FastView
{
    QImage image{viewWidth, viewHeight, QImage::Format_ARGB32_Premultiplied};
    Geometry::EquirectangularProjection projection;
    std::vector<QVector<Geometry::GeoCoord>> tracks;
    // Each track's pieces at two phases, projected once, for the updates of moving tracks.
    std::vector<std::array<QList<QPolygonF>, 2>> movingPieces;

    Frame(int trackCount)
        : FastView(QRectF(0, 0, 2, 1), QSize(viewWidth, viewHeight))
    {
        for (int i = 0; i < trackCount; ++i)
            tracks.push_back(trackOf(i, 0.0));
    }

    void paint() { paintInto(&image); }

    //! The pieces track \a i hands over in frame \a n: projected again (the same every frame), or
    //! when \a moving those of the frame's phase, projected beforehand so that the projection
    //! stays out of the update.
    QList<QPolygonF> piecesOf(size_t i, int n, bool moving)
    {
        if (!moving)
            return projection.projectPolyline(tracks[i]);
        while (movingPieces.size() <= i) {
            const int k = int(movingPieces.size());
            movingPieces.push_back(
                {projection.projectPolyline(trackOf(k, 0.0)), projection.projectPolyline(trackOf(k, 0.3))});
        }
        return movingPieces[i][size_t(n % 2)];
    }
};

// The program's items: icons with their labels, one curve group per track; with \a rasters the
// icons and the curves drawn by the banded raster items, as the program's map draws them.
struct ItemScene : Frame
{
    std::vector<std::unique_ptr<Graphics::IconItem>> icons;
    std::vector<std::unique_ptr<Graphics::CurveItemGroup>> groups;
    std::unique_ptr<Graphics::IconRasterItem> iconRaster;
    std::unique_ptr<Graphics::CurveRasterItem> curveRaster;

    ItemScene(int iconCount, int trackCount, bool rasters = false)
        : Frame(trackCount)
    {
        if (rasters) {
            iconRaster.reset(new Graphics::IconRasterItem);
            curveRaster.reset(new Graphics::CurveRasterItem);
            const std::array<Graphics::BandedRasterItem*, 2> both{{iconRaster.get(), curveRaster.get()}};
            for (Graphics::BandedRasterItem* raster : both) {
                raster->setArea(scene.sceneRect());
                scene.addItem(raster);
            }
        }
        const QImage image = iconImage();
        for (int i = 0; i < iconCount; ++i) {
            icons.emplace_back(new Graphics::IconItem(nullptr));
            Graphics::IconItem* icon = icons.back().get();
            icon->setImage(image);
            icon->setText(QStringLiteral("SAT-%1").arg(i));
            icon->setTextColor(Qt::white);
            scene.addItem(icon);
            if (iconRaster)
                iconRaster->addIcon(icon);
        }
        for (int i = 0; i < trackCount; ++i) {
            groups.emplace_back(new Graphics::CurveItemGroup);
            scene.addItem(groups.back().get());
            if (curveRaster)
                curveRaster->addGroup(groups.back().get());
        }
    }

    ~ItemScene()
    {
        // The items go before the rasters that draw them.
        icons.clear();
        groups.clear();
    }

    void frame(int n, bool moving = false)
    {
        update(n, moving);
        paint();
    }

    //! What the program's controller does before a paint: the whole scene's repaint asked, then
    //! every icon moved and every track handed its pieces.
    void update(int n, bool moving)
    {
        scene.update(QRectF());
        for (size_t i = 0; i < icons.size(); ++i)
            icons[i]->setPos(iconPlace(int(i), n));
        for (size_t i = 0; i < groups.size(); ++i) {
            Graphics::CurveItemGroup* group = groups[i].get();
            group->startRedraw();
            for (const QPolygonF& piece : piecesOf(i, n, moving))
                group->addCurve(piece, QColor::fromHsv(int(i * 7) % 360, 255, 255));
            group->finishRedraw();
        }
    }
};

// The same scene from plain Qt items, set up the fast way.
struct PlainScene : Frame
{
    BenchSupport::PlainItems items{&scene};

    PlainScene(int iconCount, int trackCount)
        : Frame(trackCount)
    {
        const QPixmap pixmap = QPixmap::fromImage(iconImage());
        for (int i = 0; i < iconCount; ++i)
            items.addIcon(pixmap, QStringLiteral("SAT-%1").arg(i), Qt::white);
    }

    void frame(int n, bool moving = false)
    {
        update(n, moving);
        paint();
    }

    //! The same content set the plain way: every item moved, every track's paths set.
    void update(int n, bool moving)
    {
        for (int i = 0; i < items.iconCount(); ++i)
            items.setIconPos(i, iconPlace(i, n));
        for (size_t i = 0; i < tracks.size(); ++i)
            items.setTrack(int(i), piecesOf(i, n, moving), QColor::fromHsv(int(i * 7) % 360, 255, 255));
    }
};

template <class S>
void runFrames(benchmark::State& state)
{
    S s(int(state.range(0)), int(state.range(1)));
    int n = 0;
    s.frame(n++); // the first paint finds the view and fills the caches
    for (auto _ : state)
        s.frame(n++);
}

void BM_FrameItems(benchmark::State& state)
{
    runFrames<ItemScene>(state);
}

void BM_FramePlain(benchmark::State& state)
{
    runFrames<PlainScene>(state);
}

// The program's frame with the icons and curves drawn by the raster items, as on its map.
void BM_FrameRasters(benchmark::State& state)
{
    ItemScene s(int(state.range(0)), int(state.range(1)), true);
    int n = 0;
    s.frame(n++);
    for (auto _ : state)
        s.frame(n++);
}

/*
 * The frame's update alone, as the program makes it at a tick: every icon moved and every
 * track handed the pieces of its new place (projected beforehand). Each update is followed by
 * an untimed paint, so that what the framework leaves for the paint is done before the next.
 */
template <class S>
void runUpdates(benchmark::State& state, S& s)
{
    int n = 0;
    s.frame(n++, true);
    for (auto _ : state) {
        s.update(n++, true);
        state.PauseTiming();
        s.paint();
        state.ResumeTiming();
    }
}

// The program's items, with (third argument 1) or without the raster items drawing them.
void BM_FrameItemsUpdate(benchmark::State& state)
{
    ItemScene s(int(state.range(0)), int(state.range(1)), state.range(2) == 1);
    runUpdates(state, s);
}

void BM_FramePlainUpdate(benchmark::State& state)
{
    PlainScene s(int(state.range(0)), int(state.range(1)));
    runUpdates(state, s);
}

/*
 * The hand-over alone, without the paint: 1,000 curve groups take their tracks' pieces again,
 * redrawn by clear() then addCurve() (mode 0, every reused curve set twice) or between
 * startRedraw() and finishRedraw() (mode 1, set once). The tracks either stay (the same pieces
 * again) or move (every other redraw takes the pieces of tracks half a revolution on).
 */
void BM_CurveRedraw(benchmark::State& state)
{
    const bool once = state.range(0) == 1;
    const bool moving = state.range(1) == 1;
    Frame f(0);
    std::vector<std::unique_ptr<Graphics::CurveItemGroup>> groups;
    std::vector<QList<QPolygonF>> pieces[2];
    for (int i = 0; i < 1000; ++i) {
        groups.emplace_back(new Graphics::CurveItemGroup);
        f.scene.addItem(groups.back().get());
        pieces[0].push_back(f.projection.projectPolyline(trackOf(i, 0.0)));
        pieces[1].push_back(f.projection.projectPolyline(trackOf(i, moving ? M_PI : 0.0)));
    }
    f.paint();
    int n = 0;
    for (auto _ : state) {
        const std::vector<QList<QPolygonF>>& now = pieces[n++ % 2];
        for (size_t i = 0; i < groups.size(); ++i) {
            Graphics::CurveItemGroup* group = groups[i].get();
            if (once)
                group->startRedraw();
            else
                group->clear();
            for (const QPolygonF& piece : now[i])
                group->addCurve(piece, Qt::green);
            if (once)
                group->finishRedraw();
        }
    }
    state.SetLabel(std::string(once ? "set once" : "clear, then set") + (moving ? ", moving" : ", unchanged"));
}

} // namespace

// Arguments: set once (1) or clear first (0); moving tracks (1) or unchanged (0).
BENCHMARK(BM_CurveRedraw)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);
// Arguments: icons with labels, tracks of 200 points.
BENCHMARK(BM_FrameItems)->Args({1000, 1000})->Args({1000, 0})->Args({5000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePlain)->Args({1000, 1000})->Args({1000, 0})->Args({5000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRasters)->Args({1000, 1000})->Args({1000, 0})->Args({5000, 0})->Unit(benchmark::kMillisecond);
// Arguments: icons with labels, moving tracks of 200 points, raster items (1) or not (0).
BENCHMARK(BM_FrameItemsUpdate)
    ->Args({1000, 1000, 0})
    ->Args({1000, 1000, 1})
    ->Args({1000, 0, 0})
    ->Args({1000, 0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePlainUpdate)->Args({1000, 1000})->Args({1000, 0})->Unit(benchmark::kMillisecond);

ORBISCAN_OFFSCREEN_BENCHMARK_MAIN()
