/*
 * Measures updates of a map whose satellites all read one orbit file written into a temporary
 * directory. SatelliteMap builds the project, attaches the satellites to the Earth, then
 * initialises the Earth on a scene and an updater. It also sets the current projection, which is
 * shared state outside the object, and clears it on destruction, so two of these maps must not
 * live at once. runPasses moves the clock at every iteration, while the terminator benchmark holds
 * one instant and repeats the graphics step of a single circle.
 */
#include "Carto/Entities/Body.h"
#include "Carto/Entities/Component.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/Terminator.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/WorldScene.h"
#include "support/OffscreenMain.h"

#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonPosition.h>
#include <ProjectBuilder.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// One painted frame of a map full of satellites: the updater's geometry pass (every main
// component reads its orbit) and graphics pass (every icon moved; geographic ones also turned,
// which brings the component one second ahead and back), and the ring of one visible
// terminator projected and cut at the seams.

using namespace Orbiscan;

namespace {

const MyTime epoch = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));
const int satelliteCount = 1000;

// Six hours of a 7000 km orbit, a line a minute; geographic files give latitude, longitude
// (degrees) and altitude (metres) of the same orbit over a body that does not turn.
QString writeOrbit(const QTemporaryDir& dir, bool geographic)
{
    const QString path = dir.filePath(geographic ? QStringLiteral("geo.oem") : QStringLiteral("orbit.oem"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        qFatal("cannot write the benchmark orbit");
    // Declared after the file, so destroyed before it: the text is flushed while the file is still
    // open, and the orbit is complete when the path is returned.
    QTextStream out(&file);
    out << "CCSDS_OEM_VERS = 1.0\nCREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = BENCH\n"
           "META_START\nOBJECT_NAME = BENCH\nOBJECT_ID = 2024-000A\nCENTER_NAME = EARTH\n"
           "REF_FRAME = EME2000\nTIME_SYSTEM = UTC\nSTART_TIME = 2024-01-01T00:00:00\n"
           "STOP_TIME = 2024-01-01T06:00:00\nMETA_STOP\n";
    // Angular speed in radians per second, about 0.001078 for this radius: one revolution takes
    // some 5830 s, and the six hours hold about 3.7 of them.
    const double n = std::sqrt(398600.4418 / std::pow(7000.0, 3));
    const double inclination = 51.6 * M_PI / 180.0;
    // Both ends are included, 361 lines, so that the last one falls on the STOP_TIME of the header
    // (360 x 60 s = 6 h).
    for (int k = 0; k <= 360; ++k) {
        const double t = 60.0 * k;
        const double x = 7000 * std::cos(n * t);
        const double y = 7000 * std::sin(n * t) * std::cos(inclination);
        const double z = 7000 * std::sin(n * t) * std::sin(inclination);
        const QString tag = (epoch + MyDuration(0, t)).toString();
        out << tag.left(tag.size() - 1) << ' ';
        if (geographic) {
            out << QString::number(std::asin(z / 7000.0) * 180.0 / M_PI, 'f', 6) << ' '
                << QString::number(std::atan2(y, x) * 180.0 / M_PI, 'f', 6) << ' '
                << QString::number((7000.0 - 6378.137) * 1000.0, 'f', 3) << '\n';
        } else {
            out << QString::number(x, 'f', 6) << ' ' << QString::number(y, 'f', 6) << ' ' << QString::number(z, 'f', 6)
                << '\n';
        }
    }
    return path;
}

// The Earth's surface view on the equirectangular map, in a view, with its satellites.
struct SatelliteMap
{
    // Declared before the scene and the view, which are built on it in turn. Members are destroyed
    // in reverse order, so each outlives what points to it.
    Geometry::EquirectangularProjection projection;
    Graphics::WorldScene scene{&projection};
    QGraphicsView view{&scene};
    Carto::Updater updater{Carto::SurfaceMode};
    Carto::Factory factory;
    std::unique_ptr<ProjectBuilder> builder{new ProjectBuilder(&factory)};
    Carto::Body* earth = nullptr;
    QList<Carto::Satellite*> satellites;

    SatelliteMap(const QString& orbit, bool geographic, int count)
    {
        Geometry::setCurrentProjection(&projection);
        builder->setTimeSpan(epoch, epoch + MyDuration(6.0, MyDuration::HOUR));
        earth = dynamic_cast<Carto::Body*>(builder->addBody(QStringLiteral("Earth"), 6378.137));
        // A custom ephemeris with a constant zero position keeps the Earth at the origin for the
        // whole span.
        earth->setEphemerisMode(CommonBody::eEphemerisCustom);
        builder->setConstantPosition(earth, QVector3D());
        for (int i = 0; i < count; ++i) {
            auto* satellite =
                dynamic_cast<Carto::Satellite*>(builder->addSatellite(QStringLiteral("Sat%1").arg(i), earth));
            // Each satellite has a position and a file object of its own, although all of them
            // name the same file on disk.
            auto* position = new CommonPosition(builder->project());
            auto* file = new CommonFileCcsds(builder->project());
            file->setFileInfo(QFileInfo(orbit));
            position->setFile(file);
            position->setDataKind(CommonValue::FILE);
            // Must match the kind of file that writeOrbit produced: the columns are either x, y, z
            // or latitude, longitude, altitude.
            position->setCoordinateKind(geographic ? CommonPosition::GEOGRAPHIC : CommonPosition::CARTESIAN);
            satellite->getMainComponent()->getGeometry()->setPosition(position);
            satellite->getMainComponent()->setPositionInKm(true);
            satellites.append(satellite);
        }
        earth->setReferenceMode(Carto::SurfaceMode);
        earth->setParentTransform(nullptr);
        // Called on the Earth alone, once all the satellites hang from it and have their
        // positions.
        earth->init(&scene, &updater);
        for (Carto::Satellite* satellite : satellites)
            satellite->setSubPointVisible(true);
    }
    ~SatelliteMap()
    {
        // The project goes first, while its projection is still the current one and the scene and
        // updater still exist. Only then are the shared pointers cleared.
        builder.reset();
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }
};

void runPasses(benchmark::State& state, bool geographic)
{
    // Declared before the map, so that the orbit file stays on disk as long as the satellites may
    // read it.
    QTemporaryDir dir;
    SatelliteMap map(writeOrbit(dir, geographic), geographic, satelliteCount);
    // The instants run from 3600 s to 4199 s and start over, well inside the six hours of the
    // orbit, however many iterations are run.
    int second = 0;
    for (auto _ : state) {
        // A new instant at every frame, as while the clock runs.
        map.updater.update(epoch + MyDuration(0, 3600.0 + (second++ % 600)));
    }
    state.counters["satellites"] = satelliteCount;
    // An inverted rate, so it reads as time per satellite: 10 iterations in 50 ms make 10,000
    // satellite updates, hence 5 microseconds each.
    state.counters["per satellite"] = benchmark::Counter(double(satelliteCount) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SatellitesBothPasses(benchmark::State& state)
{
    runPasses(state, false);
}
BENCHMARK(BM_SatellitesBothPasses)->Unit(benchmark::kMillisecond);

void BM_GeographicSatellitesBothPasses(benchmark::State& state)
{
    runPasses(state, true);
}
BENCHMARK(BM_GeographicSatellitesBothPasses)->Unit(benchmark::kMillisecond);

void BM_TerminatorGraphicsPass(benchmark::State& state)
{
    QTemporaryDir dir;
    SatelliteMap map(writeOrbit(dir, false), false, 1);
    Carto::Satellite* satellite = map.satellites.first();
    Carto::Terminator* circle = map.earth->createTerminator(satellite, satellite->getVisibilityCircle(), false);
    // The circle is created after the Earth's init has run, so it needs its own.
    circle->init(&map.scene, &map.updater);
    circle->setVisible(true);
    // Over the seam, so that the ring is cut: the satellite near longitude 180.
    const MyTime now = epoch + MyDuration(0, 2900.0);
    // One full, untimed update brings the satellite to this instant. The orbit angle is then
    // 0.001078 x 2900 = 3.126 radians, about 179 degrees from its start on the x axis. The loop
    // below repeats only the circle's graphics for the same time.
    map.updater.update(now);
    int polygons = 0;
    for (auto _ : state) {
        circle->updateGraphics(now);
        polygons = circle->getSurface()->getPolygons().size();
        benchmark::DoNotOptimize(polygons);
    }
    state.counters["ring points"] = Carto::Terminator::ringSegments + 1;
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_TerminatorGraphicsPass)->Unit(benchmark::kMicrosecond);

} // namespace

ORBISCAN_OFFSCREEN_BENCHMARK_MAIN()
