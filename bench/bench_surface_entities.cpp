/*
 * Times the redrawing of what lies on a body's surface: points of interest, stations and links on
 * a map, then a station's mask in a zenith view. Each benchmark writes its data to a temporary
 * file, builds a project from it, initialises the Earth with a scene and an updater, and then
 * calls updateGraphics on the entities directly. Teardown is explicit, because the project has to
 * go while the scene, updater and projection it was initialised with still exist. The global
 * projection and coordinate system are reset last.
 */
#include "Carto/Entities/Body.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/Link.h"
#include "Carto/Entities/MaskSurface.h"
#include "Carto/Entities/POI.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/LinkVisibilityStrategy.h"
#include "Geometry/ProjectableFrame.h"
#include "Graphics/WorldScene.h"
#include "support/OffscreenMain.h"

#include <CommonGroundStation.h>
#include <CommonProject.h>
#include <CommonSensorStation.h>
#include <MyTime.h>
#include <ProjectBuilder.h>
#include <VisualizerType.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// One graphics pass of a body's surface entities as the map shows them: every point of
// interest shown and tested against the horizon of an observer, every station moved and
// tested, every link redrawn and relabelled.

using namespace Orbiscan;

namespace {

// The smallest concrete frame: a position that can be hung under another transform.
class Observer : public Geometry::ProjectableFrame
{
public:
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
};

// Keeps every link visible at any date and puts a fixed text in its label, so that the benchmark
// times drawing and labelling and not the computation of visibility or distance. A template "d =
// ${distance} km" becomes "d = 1234.56 km".
class AlwaysInSight : public Geometry::LinkVisibilityStrategy
{
public:
    bool isVisible(const MyTime&) const override { return true; }
    QString getLabel(const MyTime&, const QString& labelTemplate) const override
    {
        return QString(labelTemplate).replace(QStringLiteral("${distance}"), QStringLiteral("1234.56"));
    }
};

// Writes a header such as "WUX_POI_VERS = 1.0", then one line per point, and returns the path. The
// stream is declared after the file, so on return it is flushed before the file closes, and the
// caller can read the data at once.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QString& kind, int count, bool ring)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // qFatal ends the process, so no benchmark runs without its data.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        qFatal("cannot write the benchmark data");
    QTextStream out(&file);
    out << "WUX_" << kind << "_VERS = 1.0\n";
    // For sites, longitudes advance evenly while the factor 37 scatters the latitudes between -60
    // and 60. With 1000 points, i = 1 gives latitude -55.56, longitude -179.64 and the name P1. As
    // 37 and 1000 share no factor, no latitude comes twice.
    for (int i = 0; i < count; ++i) {
        if (ring) // elevation 20 to 40, all round the sky
            out << 30.0 + 10.0 * std::sin(i * 0.05) << ' ' << -180.0 + 360.0 * i / count << '\n';
        else
            out << -60.0 + 120.0 * ((i * 37) % count) / count << ' ' << -180.0 + 360.0 * i / count << " P" << i << '\n';
    }
    return path;
}

void BM_SurfaceEntitiesGraphicsPass(benchmark::State& state)
{
    // Declared first, so the directory is removed only after everything that was built from its
    // files.
    QTemporaryDir dir;
    Carto::Factory factory;
    ProjectBuilder builder(&factory);
    const MyTime epoch = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));
    builder.setTimeSpan(epoch, epoch + MyDuration(1.0, MyDuration::HOUR));
    auto* earth = dynamic_cast<Carto::Body*>(builder.addBody(QStringLiteral("Earth"), 6378.137));
    // A custom ephemeris with a constant null position keeps the Earth at the origin.
    earth->setEphemerisMode(CommonBody::eEphemerisCustom);
    builder.setConstantPosition(earth, QVector3D());
    auto* poi = dynamic_cast<Carto::POI*>(
        builder.addPOI(QStringLiteral("Sites"), earth, writeFile(dir, "poi.txt", "POI", 1000, false)));
    std::vector<Carto::GroundStation*> stations;
    // Stations run diagonally over the map, from latitude -50, longitude -170 to latitude 49,
    // longitude 166.6.
    for (int i = 0; i < 100; ++i)
        stations.push_back(dynamic_cast<Carto::GroundStation*>(builder.addGroundStation(
            QStringLiteral("S%1").arg(i), earth, -50.0 + i, -170.0 + 3.4 * i, 100.0, QString())));

    Geometry::EquirectangularProjection projection;
    Geometry::setCurrentProjection(&projection);
    Graphics::WorldScene scene(&projection);
    // The body's grid is drawn for a view: the scene must be shown by one.
    QGraphicsView view(&scene);
    Carto::Updater updater(Carto::SurfaceMode);
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    earth->init(&scene, &updater);

    std::vector<std::unique_ptr<Structure::Visualizers::Visualizer>> links;
    for (int i = 0; i < 100; ++i) {
        links.emplace_back(factory.newVisualizer(Structure::Visualizers::VisualizerType(0), builder.project()));
        auto* link = dynamic_cast<Carto::Link*>(links.back().get());
        link->setFirstEntity(stations[i]);
        // Links station i to station i + 37, wrapping round: 70 goes with 7. No station is linked
        // to itself, no pair comes twice, and each station belongs to two links.
        link->setSecondEntity(stations[(i + 37) % 100]);
        std::unique_ptr<Geometry::LinkVisibilityStrategy> strategy(new AlwaysInSight);
        link->setStrategy(strategy);
        link->setAnchors(nullptr);
        link->init(&scene, &updater);
    }

    Observer observer;
    // Hung under the Earth's rotation, the observer turns with the Earth and stays above the same
    // point.
    observer.setParentTransform(earth->getRotation());
    // About 32,000 km from the centre, so the horizon is some 78 degrees away from the point
    // below. Some stations are in sight and others hidden, and both outcomes of the test are
    // exercised.
    observer.setPosition(QVector3D(30000.0f, 10000.0f, 5000.0f));
    poi->setObserver(&observer);
    earth->switches().pois = true;
    earth->switches().stations = true;
    poi->setVisibility(0, true, true);
    for (Carto::GroundStation* station : stations) {
        station->setObserver(&observer);
        station->setVisibility(0, true, true);
    }
    // The middle of the project's one-hour time span.
    const MyTime now = epoch + MyDuration(0.5, MyDuration::HOUR);
    // Links come after the stations, so they are drawn between the positions of this same pass.
    for (auto _ : state) {
        poi->updateGraphics(now);
        for (Carto::GroundStation* station : stations)
            station->updateGraphics(now);
        for (auto& visualizer : links)
            dynamic_cast<Carto::Link*>(visualizer.get())->updateGraphics(now);
    }
    // The links belong to this function and not to the project. They are unregistered while they
    // still exist, then destroyed before the stations they refer to.
    for (auto& visualizer : links)
        updater.unregisterUpdatable(dynamic_cast<Carto::Link*>(visualizer.get()));
    links.clear();
    // takeProject() hands over ownership. Left to the builder, which is declared before the scene
    // and the updater, the project would outlive both.
    delete builder.takeProject();
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}
BENCHMARK(BM_SurfaceEntitiesGraphicsPass)->Unit(benchmark::kMillisecond);

// A shown zenith mask surface of 10,000 points, projected again in one pass.
void BM_ZenithMaskSurfacePass(benchmark::State& state)
{
    QTemporaryDir dir;
    Carto::Factory factory;
    ProjectBuilder builder(&factory);
    auto* earth = dynamic_cast<Carto::Body*>(builder.addBody(QStringLiteral("Earth"), 6378.137));
    earth->setEphemerisMode(CommonBody::eEphemerisCustom);
    builder.setConstantPosition(earth, QVector3D());
    auto* station = dynamic_cast<Carto::GroundStation*>(
        builder.addGroundStation(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0, QStringLiteral("Antenna")));
    // The file gives elevations that wave between 20 and 40 degrees while the azimuth goes once
    // round from -180. The mask is attached to the station's main sensor, so the station is
    // created first.
    auto* mask = dynamic_cast<Carto::MaskSurface*>(builder.addMaskSurface(
        QStringLiteral("Hills"), station->getMainSensor(), writeFile(dir, "mask.txt", "MASK", 10000, true)));

    Geometry::AzimuthalProjection projection;
    Geometry::setCurrentProjection(&projection);
    Graphics::WorldScene scene(&projection);
    // The body's grid is drawn for a view: the scene must be shown by one.
    QGraphicsView view(&scene);
    Carto::Updater updater(Carto::ZenithMode);
    earth->setParentTransform(nullptr);
    // Here the station is the reference of the view, where the map benchmark above gives that mode
    // to the Earth.
    station->setReferenceMode(Carto::ZenithMode);
    earth->init(&scene, &updater);
    // The station sensor is still the library's: the mask is started as the sensor will do it.
    mask->init(&scene, &updater);
    mask->setVisibility(0, true);
    // One default date serves for all passes: the mask file holds only angles, no dates.
    const MyTime now;
    for (auto _ : state)
        mask->updateGraphics(now);
    state.counters["points"] = 10000;
    // Deleted here for the same reason as in the map benchmark: the scene, updater and projection
    // are locals that must still exist.
    delete builder.takeProject();
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}
BENCHMARK(BM_ZenithMaskSurfacePass)->Unit(benchmark::kMillisecond);

} // namespace

ORBISCAN_OFFSCREEN_BENCHMARK_MAIN()
