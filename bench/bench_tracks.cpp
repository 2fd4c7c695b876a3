#include "Carto/Entities/Body.h"
#include "Carto/Entities/Component.h"
#include "Carto/Entities/Track.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/WorldScene.h"
#include "support/OffscreenMain.h"

#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <ProjectBuilder.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cmath>

// The graphics pass of a visible track. Sampling its whole window costs, per sample, one geometry
// pass of every entity on its path (the component, the catalogue Earth) and one projection; a
// pass at a clock tick keeps what the previous pass sampled and samples its window's two ends
// (and now and then a grid instant that entered the window).

using namespace Orbiscan;

namespace {

const MyTime epoch = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));

// Six hours of the circular 7000 km orbit, a line a minute.
QString writeOrbit(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("orbit.oem"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        qFatal("cannot write the benchmark orbit");
    QTextStream out(&file);
    out << "CCSDS_OEM_VERS = 1.0\nCREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = BENCH\n"
           "META_START\nOBJECT_NAME = BENCH\nOBJECT_ID = 2024-000A\nCENTER_NAME = EARTH\n"
           "REF_FRAME = EME2000\nTIME_SYSTEM = UTC\nSTART_TIME = 2024-01-01T00:00:00\n"
           "STOP_TIME = 2024-01-01T06:00:00\nMETA_STOP\n";
    const double n = std::sqrt(398600.4418 / std::pow(7000.0, 3));
    const double inclination = 51.6 * M_PI / 180.0;
    for (int k = 0; k <= 360; ++k) {
        const double t = 60.0 * k;
        const double c = std::cos(n * t);
        const double s = std::sin(n * t);
        const QString tag = (epoch + MyDuration(0, t)).toString();
        out << tag.left(tag.size() - 1) << ' ' << QString::number(7000 * c, 'f', 6) << ' '
            << QString::number(7000 * s * std::cos(inclination), 'f', 6) << ' '
            << QString::number(7000 * s * std::sin(inclination), 'f', 6) << '\n';
    }
    return path;
}

// Passes of a visible track: at \a tick seconds apart as the clock runs, or, for a tick of 0, in
// stream mode, where a track keeps nothing (streamed data can change) and every pass samples its
// whole window.
void runTrackPasses(benchmark::State& state, double tick)
{
    QTemporaryDir dir;
    Carto::Factory factory;
    ProjectBuilder builder(&factory);
    builder.setTimeSpan(epoch, epoch + MyDuration(6.0, MyDuration::HOUR));
    auto* earth = dynamic_cast<Carto::Body*>(builder.addBody(QStringLiteral("Earth"), 6378.137));
    earth->setEphemerisMode(CommonBody::eEphemerisCatalog);
    auto* bus = dynamic_cast<Carto::Component*>(
        ProjectBuilder::mainComponent(builder.addSatellite(QStringLiteral("Sat"), earth)));
    auto* position = new CommonPosition(builder.project());
    auto* file = new CommonFileCcsds(builder.project());
    file->setFileInfo(QFileInfo(writeOrbit(dir)));
    position->setFile(file);
    position->setDataKind(CommonValue::FILE);
    bus->getGeometry()->setPosition(position);

    Geometry::EquirectangularProjection projection;
    Geometry::setCurrentProjection(&projection);
    Graphics::WorldScene scene(&projection);
    // The body's grid is drawn for a view: the scene must be shown by one.
    QGraphicsView view(&scene);
    Carto::Updater updater(Carto::SurfaceMode);
    earth->setReferenceMode(Carto::SurfaceMode);
    earth->setParentTransform(nullptr);
    bus->setParentTransform(earth->getTransform());
    earth->init(&scene, &updater);
    bus->init(&scene, &updater);

    {
        Carto::Track track(bus, nullptr);
        track.init(&scene, &updater);
        track.setBounds(epoch, epoch + MyDuration(6.0, MyDuration::HOUR));
        track.setWindow(MyDuration(2.0, MyDuration::HOUR), MyDuration(2.0, MyDuration::HOUR));
        track.setVisible(true);
        track.setStreamMode(tick == 0.0);
        MyTime now = epoch + MyDuration(3.0, MyDuration::HOUR);
        int samples = 0;
        for (auto _ : state) {
            track.updateGraphics(now);
            now += MyDuration(tick, MyDuration::SECOND);
            samples = 0;
            for (const Carto::Track::Piece& piece : track.getSampledPieces())
                samples += piece.points.size();
            benchmark::DoNotOptimize(samples);
        }
        state.counters["points drawn"] = samples;
        if (tick == 0.0) {
            state.counters["samples"] = 146;
            state.counters["per sample"] = benchmark::Counter(
                146.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        }
        track.stop(&updater);
    }
    // The project's items belong to the scene: the project goes first.
    delete builder.takeProject();
    Geometry::setCurrentProjection(nullptr);
}
// Every pass samples the whole window (146 samples).
void BM_TrackGraphicsPass(benchmark::State& state)
{
    runTrackPasses(state, 0.0);
}
BENCHMARK(BM_TrackGraphicsPass)->Unit(benchmark::kMicrosecond);

// Passes six seconds apart, the clock's default pace (10 a second at a ratio of 60), within the
// six hours of data (an hour of passes at most).
void BM_TrackGraphicsPassTicking(benchmark::State& state)
{
    runTrackPasses(state, 6.0);
}
BENCHMARK(BM_TrackGraphicsPassTicking)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace

ORBISCAN_OFFSCREEN_BENCHMARK_MAIN()
