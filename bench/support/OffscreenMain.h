#pragma once

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

/*!
 * The main function of a benchmark program that needs a widget application: Google Benchmark's
 * own main, run inside an application on the offscreen platform so that it runs without a display.
 */
#define ORBISCAN_OFFSCREEN_BENCHMARK_MAIN()                                                                            \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
        QApplication app(argc, argv);                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                                        \
            return 1;                                                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
