/*
 * Times the graphics pass of satellite and ground station sensors on a small map built in memory.
 * Each benchmark builds its map, sets up the sensor, runs init and one update outside the timed
 * loop, then calls updateGraphics repeatedly. The satellite passes advance the date a little each
 * time, while the station pass repeats the same date. Counters report the size of the computed
 * geometry, so that a change in time can be told from a change in workload.
 */
#include "Carto/Sensors/SensorSatellite.h"
#include "Carto/Sensors/SensorStation.h"
#include "Graphics/SurfaceItem.h"

#include "SensorMap.h"
#include "support/OffscreenMain.h"

#include <CommonGroundStation.h>
#include <CommonSensorProp.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>

// A satellite sensor's footprint on a spherical Earth, 128 sections whose field of view
// straddles the limb (entry and exit refinements, a limb arc); its whole graphics pass with the
// contour and the swath trace shown (projection split at the seams); and a ground station's
// sensor with two altitude contours.

using namespace Orbiscan;

namespace {

// In kilometres, like the altitudes added to it.
const double R = SensorMap::earthRadius;

// A straddling sensor 700 km up: the boresight on the limb, a 45-degree cone.
Carto::SensorSatellite* straddling(SensorMap& map)
{
    // Angle at the satellite between the Earth's centre and the tangent to the sphere. For a
    // radius near 6378 km it is asin(6378 / 7078), about 64 degrees. Aimed there, part of the cone
    // meets the Earth and part misses it.
    const double limb = std::asin(R / (R + 700.0));
    return map.addSensor(700.0, QVector3D(float(std::cos(limb)), 0, float(-std::sin(limb))), 0, 45, 45);
}

// One millisecond per step: each pass gets a new date, yet 1000 passes cover only one second, so
// the geometry stays nearly the same.
MyTime later(int step)
{
    return SensorMap::time() + MyDuration(0.001 * step, MyDuration::SECOND);
}

void BM_SatelliteFootprint(benchmark::State& state)
{
    SensorMap map;
    Carto::SensorSatellite* sensor = straddling(map);
    map.init();
    map.update();
    int step = 1;
    for (auto _ : state) {
        // The contour item is hidden and there is no trace: the pass only computes the footprint.
        sensor->updateGraphics(later(step++));
        // Uses the result, so that the compiler can't drop the work.
        benchmark::DoNotOptimize(sensor->getContour().getPoints().constData());
    }
    state.counters["sections"] = sensor->getSectionDirections().size();
    state.counters["ring points"] = sensor->getContour().getPoints().size();
}
BENCHMARK(BM_SatelliteFootprint)->Unit(benchmark::kMicrosecond);

void BM_SatelliteSensorGraphicsPass(benchmark::State& state)
{
    SensorMap map;
    Carto::SensorSatellite* sensor = straddling(map);
    CommonSensorProp* prop = sensor->getSensorProp();
    // At one millisecond per pass, it takes 600,000 passes to go through this duration.
    prop->setTraceDuration(MyDuration(600.0, MyDuration::SECOND));
    prop->setTraceColorFrom(SensorMap::time(), Qt::yellow);
    map.init();
    sensor->setContourVisible(true);
    sensor->setSurfaceVisible(true);
    sensor->setTraceMode(1);
    // A first pass with everything switched on, kept out of the timing.
    map.update();
    int step = 1;
    for (auto _ : state) {
        sensor->updateGraphics(later(step++));
        benchmark::DoNotOptimize(sensor->getContourItem()->getPolygons().size());
    }
    state.counters["polygons"] = sensor->getContourItem()->getPolygons().size();
}
BENCHMARK(BM_SatelliteSensorGraphicsPass)->Unit(benchmark::kMicrosecond);

// A ground station that can also be placed in the transform tree. MessageHandler is a virtual
// base, so this most derived class has to construct it itself.
class BenchStation : public CommonGroundStation, public Geometry::ProjectableFrame
{
public:
    explicit BenchStation(CommonProject* project)
        : MessageHandler(QString())
        , CommonGroundStation(project)
    {
    }
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
};

// Makes the builder create BenchStation objects. With another station type the dynamic_cast in the
// benchmark below would give null, and the next call would go through it.
class BenchFactory : public Carto::Factory
{
public:
    CommonGroundStation* newGroundStation(CommonProject* project) override { return new BenchStation(project); }
};

void BM_StationSensorTwoContours(benchmark::State& state)
{
    SensorMap map(Carto::SurfaceMode, new Geometry::EquirectangularProjection, new BenchFactory);
    QList<CommonSatellite*> satellites;
    // One satellite per contour altitude, both on the Z axis.
    for (double altitude : {800.0, 20000.0}) {
        CommonSatellite* satellite = map.builder.addSatellite(QStringLiteral("Sat%1").arg(altitude), map.earth);
        // Constant positions are given in metres, hence the factor 1000, while the station's
        // setPosition below takes kilometres.
        map.builder.setConstantPosition(ProjectBuilder::mainComponent(satellite),
                                        QVector3D(0, 0, float((R + altitude) * 1000.0)));
        satellites.append(satellite);
    }
    auto* station =
        dynamic_cast<BenchStation*>(map.builder.addGroundStation(QStringLiteral("Kourou"), map.earth, 0, 0, 0));
    // Latitude 0, longitude 0 is on the X axis, one radius from the centre.
    station->setPosition(QVector3D(float(R), 0, 0));
    station->setParentTransform(map.earth->getInnermostTranslation());
    auto* sensor = dynamic_cast<Carto::SensorStation*>(station->getMainSensor());
    map.builder.setConstantPosition(sensor, QVector3D());
    // A quarter turn about Y takes the Z axis onto X, the outward direction at the station's
    // position.
    map.builder.setConstantOrientation(sensor, QQuaternion::fromAxisAndAngle(0, 1, 0, 90));
    sensor->getSensorProp()->setHalfAngles(0.5, 0.5);
    sensor->altitudeMode_ = 1;
    sensor->satellites_ = satellites;
    sensor->setParentTransform(station->getRotation());
    map.init();
    // This sensor is started by hand, with the map's own scene and updater, before the first
    // update.
    sensor->init(map.scene.get(), &map.updater);
    map.update();
    for (auto _ : state) {
        sensor->updateGraphics(SensorMap::time());
        benchmark::DoNotOptimize(sensor->getSurfaceItem()->getPolygons().size());
    }
    state.counters["contours"] = sensor->getContours().size();
}
BENCHMARK(BM_StationSensorTwoContours)->Unit(benchmark::kMicrosecond);

} // namespace

ORBISCAN_OFFSCREEN_BENCHMARK_MAIN()
