#include "App/BrokerProtocol.h"
#include "App/TimeLoop.h"

#include "support/OffscreenMain.h"

#include <QObject>
#include <QStringList>

#include <benchmark/benchmark.h>

// The parser handles every complete line of an arrival without yielding to the event loop: the
// cost per line bounds how long a burst of broker commands (a played-back state) holds the GUI.

namespace {

class BenchTimeLoop : public Orbiscan::App::TimeLoop
{
public:
    using TimeLoop::handleLine;
};

QList<QByteArray> mixOfLines()
{
    QStringList coordinates;
    for (int i = 0; i < 50; ++i)
        coordinates << QString::number(-45.0 + i * 0.5, 'f', 4) << QString::number(10.0 + i * 0.25, 'f', 4);
    return {QByteArray("CMD STRUCT TrackVisible \"Earth/Sat 1\" true\n"),
            QByteArray("CMD PROP ViewInfos 1.5 1.5 120 340\n"),
            "CMD SERVICE CreateROI Zone Earth \"" + coordinates.join(QLatin1Char(' ')).toLatin1() + "\"\n"};
}

void BM_BrokerLineMix(benchmark::State& state)
{
    Orbiscan::App::BrokerProtocol protocol(Orbiscan::Carto::SurfaceMode);
    BenchTimeLoop loop;
    loop.setBrokerProtocol(&protocol);
    // One receiver per signal, as the controller connects them.
    int received = 0;
    QObject::connect(&loop, &Orbiscan::App::TimeLoop::sigEnableTrack, [&received](QString, bool) { ++received; });
    QObject::connect(&loop, &Orbiscan::App::TimeLoop::sigSetViewInfos,
                     [&received](double, double, double, double) { ++received; });
    QObject::connect(&loop, &Orbiscan::App::TimeLoop::sigCreateROI,
                     [&received](QString, QString, QStringList) { ++received; });
    const QList<QByteArray> lines = mixOfLines();
    for (auto _ : state)
        for (const QByteArray& line : lines)
            loop.handleLine(line);
    if (received != int(state.iterations()) * lines.size())
        state.SkipWithError("a line gave no signal");
    state.SetItemsProcessed(state.iterations() * lines.size());
    // Seconds per line, shown in microseconds.
    state.counters["per_line"] = benchmark::Counter(double(state.iterations() * lines.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BrokerLineMix);

// Each line of the mix alone: 0 the display flag, 1 the view, 2 the region.
void BM_BrokerLine(benchmark::State& state)
{
    Orbiscan::App::BrokerProtocol protocol(Orbiscan::Carto::SurfaceMode);
    BenchTimeLoop loop;
    loop.setBrokerProtocol(&protocol);
    const QByteArray line = mixOfLines().at(int(state.range(0)));
    for (auto _ : state)
        loop.handleLine(line);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrokerLine)->DenseRange(0, 2);

} // namespace

ORBISCAN_CORE_BENCHMARK_MAIN()
