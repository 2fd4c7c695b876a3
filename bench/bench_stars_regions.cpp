/*
 * Times two things a sensor view does at each frame: moving and filtering the background stars,
 * and cutting a region's outline at the horizon. The star benchmarks share a fixture that loads
 * the catalogue, hangs it under a root transform and shows its items in a scene. The region
 * benchmark builds its own Earth, observer and ring. Both set the current projection and
 * coordinate system, which are global pointers to objects of limited life, and so must reset them
 * to null before those objects go.
 */
#include "Carto/Entities/Body.h"
#include "Carto/Entities/ROI.h"
#include "Carto/Entities/Star.h"
#include "Carto/Entities/StarCatalog.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProjectableLightWeight.h"
#include "Geometry/ReverseLongitudeProjectionDecorator.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/WorldScene.h"
#include "support/OffscreenMain.h"

#include <CommonProject.h>
#include <CommonSky.h>
#include <ProjectBuilder.h>

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsView>

#include <benchmark/benchmark.h>

#include <cmath>

// The star background's graphics pass (every star's item moved to its scene position) and its
// level-of-detail switch, and the horizon cut of a large region ring, as the sensor view runs
// them at every painted frame.

using namespace Orbiscan;

namespace {

const MyTime noon = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T12:00:00"));

// The sensor view's sky: the catalogue of 5000 stars under the root, every star shown.
struct SensorSky
{
    Carto::Factory factory;
    // The decorator owns the projection it wraps.
    Geometry::EquirectangularProjection* projection = new Geometry::EquirectangularProjection;
    Geometry::ReverseLongitudeProjectionDecorator reversed{projection};
    // Radius 1: stars are handled as directions on a unit sphere.
    Geometry::SphericalCoordSystem directions{1.0, 0.0, false};
    Graphics::WorldScene scene{projection};
    QGraphicsView view;
    Geometry::RootTransform root;
    Carto::Updater updater{Carto::SensorMode};
    ProjectBuilder builder{&factory};
    Carto::StarCatalog* catalog = nullptr;

    SensorSky()
    {
        // Set before the catalogue is fetched. It changes the environment of the whole process and
        // stays set after the fixture is gone.
        qputenv("WUX_CATALOG_DIR", ORBISCAN_TEST_DATA "/catalog");
        Geometry::setCurrentProjection(&reversed);
        Geometry::setCurrentCoordSystem(&directions);
        const int application = builder.project()->getApplicationId();
        // Both star counts are set before getStarCatalog() is called.
        builder.setInitialStateProperty(application, QStringLiteral("MinStarCount"), 100);
        builder.setInitialStateProperty(application, QStringLiteral("MaxStarCount"), 5000);
        catalog = dynamic_cast<Carto::StarCatalog*>(builder.project()->getSky()->getStarCatalog());
        root.setAsRoot();
        catalog->setParentTransform(&root);
        view.setScene(&scene);
        view.resize(1200, 600);
        // The stars' items are used just below, so init has to come first.
        catalog->init(&scene, &updater);
        for (Carto::Star* star : catalog->getStars())
            star->getItem()->setVisible(true);
    }
    // The body runs before any member is destroyed, so the global pointers never refer to a dead
    // object.
    ~SensorSky()
    {
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }
};

void BM_StarGraphicsPass(benchmark::State& state)
{
    SensorSky sky;
    // After SkipWithError the timed loop runs no iteration, which also protects constFirst() from
    // an empty list. The function still goes on to the counter, which reports the number of stars
    // found.
    if (sky.catalog->getStars().size() != 5000)
        state.SkipWithError("the catalogue file did not give 5000 stars");
    for (auto _ : state) {
        sky.catalog->updateGraphics(noon);
        benchmark::DoNotOptimize(sky.catalog->getStars().constFirst()->getItem()->pos());
    }
    state.counters["stars"] = double(sky.catalog->getStars().size());
}
BENCHMARK(BM_StarGraphicsPass)->Unit(benchmark::kMillisecond);

// The slot is called by name, so the compiler doesn't check it: after a renaming or a change of
// its argument type the call would fail at run time and the loop would time almost nothing. The
// direct connection makes it run inside the timed loop.
void BM_LevelOfDetailChange(benchmark::State& state)
{
    SensorSky sky;
    bool zoomedIn = false;
    for (auto _ : state) {
        // Alternating makes every iteration a real change. The reported time is the mean of the
        // two directions.
        zoomedIn = !zoomedIn;
        // Every other change shows all the blocks, then only the first ones again.
        QMetaObject::invokeMethod(sky.catalog, "slotUpdateVisibleStars", Qt::DirectConnection,
                                  Q_ARG(double, zoomedIn ? 3000.0 : 0.0));
    }
    state.counters["stars"] = double(sky.catalog->getStars().size());
}
BENCHMARK(BM_LevelOfDetailChange)->Unit(benchmark::kMillisecond);

void BM_RegionHorizonCut(benchmark::State& state)
{
    const double radius = 6378.137;
    Carto::Factory factory;
    ProjectBuilder builder(&factory);
    auto* earth = dynamic_cast<Carto::Body*>(builder.addBody(QStringLiteral("Earth"), radius));
    auto* roi = dynamic_cast<Carto::ROI*>(builder.addROI(QStringLiteral("Zone"), earth, true, QString()));
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem coords(radius, 0.0, false);
    Geometry::setCurrentProjection(&projection);
    Geometry::setCurrentCoordSystem(&coords);
    Geometry::RootTransform root;
    root.setAsRoot();
    earth->setParentTransform(&root);
    // Seen from two radii above latitude 0, longitude 0: the horizon is 60 degrees away.
    Geometry::ProjectableLightWeight observer(&root, QVector3D(float(2 * radius), 0, 0));
    // The observer is 2 R from the Earth's centre, and acos(R / 2R) = acos(0.5) gives the 60
    // degrees.
    roi->setObserver(&observer);

    // A circle of 70 degrees about latitude 0, longitude 40: it crosses the horizon twice.
    const int count = int(state.range(0));
    const QVector3D centre(float(std::cos(40 * M_PI / 180)), float(std::sin(40 * M_PI / 180)), 0.0f);
    // With the centre on the equator, u points west along it and v points north. They form a
    // right-angled base in which the circle is drawn.
    const QVector3D u = QVector3D::crossProduct(centre, QVector3D(0, 0, 1)).normalized();
    const QVector3D v = QVector3D::crossProduct(u, centre).normalized();
    const double a = 70.0 * M_PI / 180.0;
    QVector<QVector3D> ring;
    ring.reserve(count);
    for (int k = 0; k < count; ++k) {
        // t = 0 gives longitude 40 - 70 = -30, in sight of the observer, and t = pi gives
        // longitude 110, beyond the 60-degree horizon. The ring isn't closed by a repeated first
        // point.
        const double t = 2.0 * M_PI * k / count;
        const QVector3D d =
            float(std::cos(a)) * centre + float(std::sin(a)) * (float(std::cos(t)) * u + float(std::sin(t)) * v);
        // Normalized again to remove float rounding, so each point lies on the sphere.
        ring.append(float(radius) * d.normalized());
    }
    int polygons = 0;
    for (auto _ : state) {
        const QList<QPolygonF> cut = roi->cutRingAtHorizon(ring, true, 0);
        polygons = cut.size();
        benchmark::DoNotOptimize(cut);
    }
    state.counters["points"] = count;
    state.counters["polygons"] = polygons;
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}
// The argument is the number of ring points, read through state.range(0).
BENCHMARK(BM_RegionHorizonCut)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

ORBISCAN_OFFSCREEN_BENCHMARK_MAIN()
