#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace BenchSupport {

//! Google Benchmark's own main, run inside an application of the class \a Application.
template <typename Application>
int runBenchmarks(int& argc, char** argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchSupport

/*!
 * The main function of a benchmark program that needs a widget application: Google Benchmark's
 * own main, run inside an application on the offscreen platform so that it runs without a display.
 */
#define ORBISCAN_OFFSCREEN_BENCHMARK_MAIN()                                                                            \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
        return BenchSupport::runBenchmarks<QApplication>(argc, argv);                                                  \
    }

/*!
 * The same for a benchmark program that needs no widgets (the broker's lines, the whole program
 * run as a process): inside a core application.
 */
#define ORBISCAN_CORE_BENCHMARK_MAIN()                                                                                 \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return BenchSupport::runBenchmarks<QCoreApplication>(argc, argv);                                              \
    }
