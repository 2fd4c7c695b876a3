/*
 * Times four MyTime operations one by one: building from a JD1950 number, formatting to a string,
 * adding a duration and subtracting two instants. Fixed inputs are built ahead of the timed loops,
 * so setup stays out of the figures.
 */
#include <MyTime.h>

#include <benchmark/benchmark.h>

// The clock thread and every track sample convert instants; these set the cost floor.

static void BM_FromJD1950(benchmark::State& state)
{
    double jd = 27000.123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MyTime::fromJD1950(jd));
        // The argument grows by a millionth on each pass, so consecutive conversions never see the
        // same value.
        jd += 1e-6;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FromJD1950);

static void BM_ToJD1950String(benchmark::State& state)
{
    const MyTime t = MyTime::fromJD1950(27000.123456);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.toJD1950String());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToJD1950String);

static void BM_AddDuration(benchmark::State& state)
{
    MyTime t = MyTime::fromJD1950(27000.5);
    const MyDuration step(0.1, MyDuration::SECOND);
    for (auto _ : state) {
        // The sum carries over, so each addition starts from the previous result.
        t += step;
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddDuration);

static void BM_Difference(benchmark::State& state)
{
    const MyTime a = MyTime::fromJD1950(27000.5);
    const MyTime b = MyTime::fromJD1950(27001.25);
    for (auto _ : state)
        benchmark::DoNotOptimize((b - a).toMSecs());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Difference);

BENCHMARK_MAIN();
