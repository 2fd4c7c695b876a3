// Paints of the view grids at 1920 x 1080 offscreen, a planetographic grid redraw of a body that
// fills the view, and the closest-point searches of the measures.
#include "Carto/Entities/PlanetographicGrid.h"
#include "Carto/Updater.h"
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/ClosestPoint.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/RootTransform.h"
#include "Geometry/Rotation.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Geometry/Translation.h"
#include "Graphics/CardinalPoints.h"
#include "Graphics/CylindricalViewGrid.h"
#include "Graphics/SphericalViewGrid.h"
#include "Graphics/WorldScene.h"

#include <MyTime.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace Orbiscan;

namespace {

const QSize screen(1920, 1080);

// The view takes its own scene rect, so it can show an area larger than the scene's. Frame and
// scroll bars are off because either would take pixels from the viewport, which has to stay at the
// full 1920 x 1080.
void prepareView(QGraphicsView& view, QGraphicsScene& scene, const QRectF& shown)
{
    view.setScene(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFixedSize(screen);
    view.show();
    view.setSceneRect(shown);
    // The smaller ratio keeps the whole area in view without distortion. A 1.2 x 0.675 area gives
    // 1600 both ways and fills the screen; 2 x 1 gives min(960, 1080) = 960, which leaves 120
    // pixels of height over.
    const double scale = std::min(screen.width() / shown.width(), screen.height() / shown.height());
    view.setTransform(QTransform::fromScale(scale, scale));
}

// One paint of the items into a 1920 x 1080 image, as the view would call it.
template <typename... Items>
void paintAll(QImage& image, QWidget* viewport, Items*... items)
{
    // The painter has no transform and the option keeps its defaults, so the viewport passed to
    // paint() is all the items receive of the view. They are painted in argument order, later ones
    // over earlier ones.
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    (items->paint(&painter, &option, viewport), ...);
}

void BM_CylindricalViewGridPaint(benchmark::State& state)
{
    Geometry::EquirectangularProjection projection;
    QGraphicsScene scene(0, 0, 2, 1);
    QGraphicsView view;
    prepareView(view, scene, QRectF(0.3, 0.1, 1.2, 0.675));
    // The grid is not added to the scene: paint() is called directly, so the scene's own item
    // handling stays out of the time.
    Graphics::CylindricalViewGrid grid(&projection);
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintAll(image, view.viewport(), &grid);
}
BENCHMARK(BM_CylindricalViewGridPaint)->Unit(benchmark::kMillisecond);

void BM_SphericalViewGridAndCardinalPointsPaint(benchmark::State& state)
{
    Geometry::AzimuthalProjection projection;
    QGraphicsScene scene(0, 0, 1, 1);
    QGraphicsView view;
    // The map is 1 x 1, so the area reaches 0.4 past it on both sides to suit the wide screen. The
    // scale is min(1920 / 1.8, 1080) = 1066.7.
    prepareView(view, scene, QRectF(-0.4, 0, 1.8, 1));
    Graphics::SphericalViewGrid grid(&projection);
    Graphics::CardinalPoints letters(&projection);
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintAll(image, view.viewport(), &grid, &letters);
}
BENCHMARK(BM_SphericalViewGridAndCardinalPointsPaint)->Unit(benchmark::kMillisecond);

// The body is the scene reference and fills the map; the observer sits 3 radii above it.
void BM_PlanetographicGridRedraw(benchmark::State& state)
{
    const double radius = 6378.0;
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem sphere(radius, 0.0, false);
    Geometry::setCurrentProjection(&projection);
    Geometry::setCurrentCoordSystem(&sphere);
    Geometry::RootTransform root;
    root.setAsRoot();
    // The grid hangs from root, then rotation, then translation, while the observer hangs from the
    // root directly, so turning the body would not carry the observer along.
    Geometry::Rotation bodyRotation;
    bodyRotation.setParent(&root);
    Geometry::Translation bodyFixed;
    bodyFixed.setParent(&bodyRotation);
    struct Observer : Geometry::ProjectableFrame
    {
        void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
    } observer;
    observer.setParentTransform(&root);
    // Measured from the root's origin, in the unit of the radius: 3 x 6378 = 19134 along x.
    observer.setPosition(QVector3D(float(3 * radius), 0, 0));

    Graphics::WorldScene scene(&projection);
    QGraphicsView view;
    prepareView(view, scene, QRectF(0, 0, 2, 1));
    Carto::Updater updater(Carto::SurfaceMode);
    {
        // The inner block ends the grid's life while the updater, the scene and the current
        // projection and coordinate system are still there.
        Carto::PlanetographicGrid grid(radius, &bodyRotation);
        grid.setParentTransform(&bodyFixed);
        grid.init(&scene, &updater);
        grid.setObserver(&observer);
        grid.setVisible(true);
        const MyTime time;
        for (auto _ : state)
            grid.updateGraphics(time);
        state.counters["lines"] = double(grid.getLines().size());
        // Done while the grid still exists, since the updater outlives it.
        updater.unregisterUpdatable(&grid);
    }
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}
BENCHMARK(BM_PlanetographicGridRedraw)->Unit(benchmark::kMillisecond);

// Makes its projection and sphere the current ones for as long as it lives. Use one at a time: the
// end of any instance resets both to null. The destructor body runs before the members are
// destroyed, so the globals never point at dead objects.
struct MeasureMap
{
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem sphere{6378.0, 0.0, false};

    MeasureMap()
    {
        Geometry::setCurrentProjection(&projection);
        Geometry::setCurrentCoordSystem(&sphere);
    }
    ~MeasureMap()
    {
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }
};

// A wavy track across the map, in scene units.
QPolygonF track(int vertices, double phase, double offset)
{
    QPolygonF polygon;
    polygon.reserve(vertices);
    for (int i = 0; i < vertices; ++i) {
        // Runs from 0 to 1 with both ends included, so at least two vertices are needed; one would
        // divide zero by zero.
        const double s = double(i) / (vertices - 1);
        // x runs from 0.05 to 1.95, inside the map's width of 2, and y stays within 0.2 of the
        // offset.
        polygon.append(QPointF(0.05 + 1.9 * s, offset + 0.2 * std::sin(12.0 * s + phase)));
    }
    return polygon;
}

void BM_NearestPointOnPath(benchmark::State& state)
{
    MeasureMap map;
    const QList<QPolygonF> path{track(int(state.range(0)), 0.0, 0.5)};
    QPointF nearest;
    for (auto _ : state) {
        // The track's y lies between 0.3 and 0.7, so the point at 0.8 is never on it and the
        // distance is at least 0.1.
        benchmark::DoNotOptimize(Geometry::closestPointOnPolygons(QPointF(1.03, 0.8), path, false, &nearest));
        benchmark::DoNotOptimize(nearest);
    }
}
BENCHMARK(BM_NearestPointOnPath)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NearestVerticesBetweenSurfaces(benchmark::State& state)
{
    MeasureMap map;
    const int n = int(state.range(0));
    // The first track keeps y within 0.1 to 0.5 and the second within 0.55 to 0.95, so they never
    // cross. With 1000 vertices each there are a million possible pairs.
    const QList<QPolygonF> first{track(n, 0.0, 0.3)};
    const QList<QPolygonF> second{track(n, 1.0, 0.75)};
    QPointF a;
    QPointF b;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Geometry::closestVertexPair(first, true, second, true, &a, &b));
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_NearestVerticesBetweenSurfaces)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept. This has to come before QApplication,
    // which loads the platform plugin as it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until after the benchmarks have run, since they create widgets. It also removes Qt's
    // own options from the arguments before the benchmark library reads them.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
