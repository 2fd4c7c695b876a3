// The whole program from outside, as a user runs it: the built orbiscan (offscreen, its window
// 1920 x 1080) on a generated mission, following the stand-in broker at a ratio of 60 with 10
// "TIME" lines a second from the middle of the mission's day.
//
// Set-up: from the program's launch to the answer ("CMD SERVICE SaveStateFinished", printed on
// the broker's output) of a "CMD SERVICE SaveState" that the broker sends, as a broker replays a
// stored state once the program has introduced itself, after "CMD STRUCT SubEntityPointVisible"
// and (with tracks) "CMD STRUCT TrackVisible" for every satellite: setup_s. init_s is the launch
// to the program's "INIT" line (the project read, the scene not built yet); rss_MB and
// peak_rss_MB the program's resident memory (VmRSS, VmHWM) once set up; load_1min the machine's
// load average over a minute when the program was launched.
//
// - BM_ProgramSetup: the set-up alone, on a Walker mission (support/WalkerMission.h) of 100 to
//   10,000 satellites, with and without tracks.
// - BM_ProgramNesting: the set-up of a mission of bodies nested as deep as the argument
//   (support/NestedBodiesMission.h), without per-entity lines.
// - BM_Program: the set-up, then over a stretch of running (10 s unless BENCH_PROGRAM_SECONDS
//   says otherwise) after 3 s of settling:
//   - gui_cpu_s_per_s: the CPU time (user and system) of the program's GUI thread, its main
//     thread, per second of wall time, from /proc; process_cpu_s_per_s the same for all its
//     threads;
//   - savestate_median_ms and savestate_worst_ms: the round trip of "CMD SERVICE SaveState",
//     sent every half second, from the line written to the broker's standard input to the
//     program's "CMD SERVICE SaveStateFinished" printed on the broker's output;
//   - peak_rss_MB: the program's peak resident memory (VmHWM) at the end.
// - BM_ProgramShowTracks: the set-up without tracks, then rounds of, each after 3 s of running,
//   the lines that show the tracks of as many satellites as the second argument says (ones not
//   shown before), then lines that hide a third of them at both ends and show as many others,
//   then lines that hide every track; a SaveState right behind each batch of lines:
//   show_savestate_median_ms and show_savestate_worst_ms the round trip (from the lines written)
//   after the tracks shown, swap_savestate_worst_ms the worst after the other batches.
// - BM_ProgramPastTheData: the set-up with tracks from a minute before the end of the orbit files,
//   then 10 s (BENCH_PROGRAM_SECONDS) of running, ten minutes of the mission past their end:
//   log_lines, the lines the program logged, and no_orbit_data_lines those saying that satellites
//   have no orbit data.
//
// The programs are those of this build tree; BENCH_PROGRAM_ORBISCAN and BENCH_PROGRAM_BROKER
// name others (another build's, say) to compare (bench/compare_program.sh runs both side by side).
// BENCH_PROGRAM_START_SECONDS bounds the set-up (1,800 s unless set). The missions are written
// once into the build tree (bench/walker-<count>/, about 160 MB per 1,000 satellites;
// bench/nested-<depth>/) and reused.

#include "support/NestedBodiesMission.h"
#include "support/OffscreenMain.h"
#include "support/ProgramProcess.h"
#include "support/WalkerMission.h"

#include <MyDuration.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using BenchSupport::Broker;
using BenchSupport::Clock;
using BenchSupport::cpuSeconds;
using BenchSupport::median;
using BenchSupport::millisecondsSince;
using BenchSupport::residentMegabytes;

//! The round trip's answer, printed by the broker.
const QRegularExpression& saveStateAnswer()
{
    static const QRegularExpression closing = BenchSupport::clientLine(QStringLiteral("CMD SERVICE SaveStateFinished"));
    return closing;
}

/*!
 * One run of the program: the broker at noon of the mission day, then the program on \a project;
 * once it has introduced itself, the window's geometry, \a replay and a SaveState, whose answer
 * ends the set-up. The program is killed with the run unless it has ended.
 */
class ProgramRun
{
public:
    //! \param date the broker's start, in Julian days from 1950
    explicit ProgramRun(double date = noon())
        : broker_({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--date"),
                   QString::number(date, 'f', 8), QStringLiteral("--ratio"), QStringLiteral("60"),
                   QStringLiteral("--period"), QStringLiteral("100")})
    {
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    //! Launches and sets up; false (the state skipped with the reason) on a failure.
    bool setUp(benchmark::State& state, const QString& project, const QByteArray& replay)
    {
        const QString port = broker_.listeningPort();
        if (port.isEmpty()) {
            state.SkipWithError("the broker did not start");
            return false;
        }
        const double startSeconds = qEnvironmentVariableIsSet("BENCH_PROGRAM_START_SECONDS")
                                        ? qEnvironmentVariable("BENCH_PROGRAM_START_SECONDS").toDouble()
                                        : 1800.0;
        launched_ = Clock::now();
        orbiscan_.start({project, QStringLiteral("1"), QStringLiteral("--serverport"), port,
                         QStringLiteral("--closeondisconnected")});
        double introduced = 0.0;
        if (!broker_
                 .waitFor(QRegularExpression(QStringLiteral("^client \\d+: INIT ")), startSeconds, launched_,
                          &introduced)
                 .hasMatch()) {
            orbiscan_.fail(state, "the program did not introduce itself to the broker");
            return false;
        }
        broker_.sendLines("CMD PROP WindowGeometry 0 0 1920 1080\n" + replay + "CMD SERVICE SaveState\n");
        double answered = 0.0;
        if (!broker_.waitFor(saveStateAnswer(), startSeconds, launched_, &answered).hasMatch()) {
            orbiscan_.fail(state, "the program did not answer its first SaveState");
            return false;
        }
        initSeconds_ = introduced / 1000.0;
        setupSeconds_ = answered / 1000.0;
        setUpResident_ = residentMegabytes(orbiscan_.processId(), "VmRSS");
        setUpPeak_ = residentMegabytes(orbiscan_.processId(), "VmHWM");
        return true;
    }

    //! The set-up's figures as counters of \a state.
    void countSetUp(benchmark::State& state) const
    {
        state.counters["load_1min"] = orbiscan_.load();
        state.counters["init_s"] = initSeconds_;
        state.counters["setup_s"] = setupSeconds_;
        state.counters["rss_MB"] = setUpResident_;
        state.counters["setup_peak_rss_MB"] = setUpPeak_;
    }

    //! Ends the run with \a reason, after the program's own messages.
    void fail(benchmark::State& state, const char* reason) const { orbiscan_.fail(state, reason); }

    //! Stops the broker, which closes the program.
    void quit()
    {
        broker_.quit();
        orbiscan_.waitForFinished(30000);
    }

    Broker& broker() { return broker_; }
    qint64 processId() const { return orbiscan_.processId(); }
    //! The lines the program logged so far.
    QStringList logLines() const { return orbiscan_.logLines(); }

private:
    // The middle of the mission's day, in Julian days from 1950.
    static double noon()
    {
        return (BenchSupport::WalkerMission::dayStart() + MyDuration(12.0, MyDuration::HOUR)).toJD1950();
    }

    Broker broker_;
    BenchSupport::ProgramProcess orbiscan_;
    Clock::time_point launched_;
    double initSeconds_ = 0.0;
    double setupSeconds_ = 0.0;
    double setUpResident_ = -1.0;
    double setUpPeak_ = -1.0;
};

// Set-up past the end of the orbit files.
double minuteBeforeTheEnd()
{
    return (BenchSupport::WalkerMission::dayStart() + MyDuration(24.0 * 60.0 - 1.0, MyDuration::MINUTE)).toJD1950();
}

//! The Walker mission of \a satellites in the planes every benchmark flies that count in.
BenchSupport::WalkerMission walkerMission(int satellites)
{
    return BenchSupport::WalkerMission{satellites, BenchSupport::WalkerMission::planesFor(satellites)};
}

//! What a broker replays for every satellite: its icon shown and, \a withTracks, its track.
QByteArray replayedState(const BenchSupport::WalkerMission& mission, bool withTracks)
{
    QByteArray lines;
    for (int i = 0; i < mission.satellites; ++i) {
        const QByteArray name = BenchSupport::WalkerMission::fullName(i).toLatin1();
        lines += "CMD STRUCT SubEntityPointVisible \"" + name + "\" true\n";
        if (withTracks)
            lines += "CMD STRUCT TrackVisible \"" + name + "\" true\n";
    }
    return lines;
}

void BM_ProgramSetup(benchmark::State& state)
{
    const BenchSupport::WalkerMission mission = walkerMission(int(state.range(0)));
    const QString project = mission.write(mission.directory());
    const QByteArray replay = replayedState(mission, state.range(1) != 0);
    for (auto _ : state) {
        ProgramRun run;
        if (!run.setUp(state, project, replay))
            return;
        run.countSetUp(state);
        run.quit();
        state.counters["satellites"] = mission.satellites;
    }
}
BENCHMARK(BM_ProgramSetup)
    ->ArgNames({"satellites", "tracks"})
    ->ArgsProduct({{100, 300, 1000, 3000, 10000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ProgramNesting(benchmark::State& state)
{
    const BenchSupport::NestedBodiesMission mission{int(state.range(0))};
    const QString project = mission.write(mission.directory());
    for (auto _ : state) {
        ProgramRun run;
        if (!run.setUp(state, project, QByteArray()))
            return;
        run.countSetUp(state);
        run.quit();
        state.counters["depth"] = mission.depth;
    }
}
BENCHMARK(BM_ProgramNesting)
    ->ArgNames({"depth"})
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_Program(benchmark::State& state)
{
    const BenchSupport::WalkerMission mission = walkerMission(int(state.range(0)));
    const QString project = mission.write(mission.directory());
    const QByteArray replay = replayedState(mission, state.range(1) != 0);
    const double measuredSeconds = qEnvironmentVariableIsSet("BENCH_PROGRAM_SECONDS")
                                       ? qEnvironmentVariable("BENCH_PROGRAM_SECONDS").toDouble()
                                       : 10.0;
    const double settleSeconds = 3.0;

    for (auto _ : state) {
        ProgramRun run;
        if (!run.setUp(state, project, replay))
            return;
        Broker& broker = run.broker();
        broker.readFor(settleSeconds * 1000.0);

        const qint64 pid = run.processId();
        const QString guiThread = QStringLiteral("/proc/%1/task/%1/stat").arg(pid);
        const QString wholeProcess = QStringLiteral("/proc/%1/stat").arg(pid);
        const Clock::time_point start = Clock::now();
        const double guiBefore = cpuSeconds(guiThread);
        const double processBefore = cpuSeconds(wholeProcess);
        std::vector<double> roundTrips;
        for (int k = 0; millisecondsSince(start) < measuredSeconds * 1000.0; ++k) {
            const double sent = millisecondsSince(start);
            broker.send(QStringLiteral("CMD SERVICE SaveState"));
            double answered = 0.0;
            if (!broker.waitFor(saveStateAnswer(), 30.0, start, &answered).hasMatch()) {
                run.fail(state, "a SaveState was not answered");
                return;
            }
            roundTrips.push_back(answered - sent);
            const double next = 500.0 * (k + 1) - millisecondsSince(start);
            if (next > 0.0)
                broker.readFor(next);
        }
        const double wall = millisecondsSince(start) / 1000.0;
        const double guiAfter = cpuSeconds(guiThread);
        const double processAfter = cpuSeconds(wholeProcess);
        const double peak = residentMegabytes(pid);
        if (guiBefore < 0.0 || guiAfter < 0.0) {
            run.fail(state, "the program ended while it was measured");
            return;
        }
        run.quit();

        run.countSetUp(state);
        state.counters["satellites"] = mission.satellites;
        state.counters["gui_cpu_s_per_s"] = (guiAfter - guiBefore) / wall;
        state.counters["process_cpu_s_per_s"] = (processAfter - processBefore) / wall;
        state.counters["savestate_median_ms"] = median(roundTrips);
        state.counters["savestate_worst_ms"] = *std::max_element(roundTrips.begin(), roundTrips.end());
        state.counters["savestates"] = double(roundTrips.size());
        state.counters["peak_rss_MB"] = peak;
    }
}
BENCHMARK(BM_Program)
    ->ArgNames({"satellites", "tracks"})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({3000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

//! The lines that set the tracks of satellites [\a first, \a first + \a count) \a shown.
QByteArray trackLines(int first, int count, bool shown)
{
    QByteArray lines;
    for (int i = first; i < first + count; ++i)
        lines += "CMD STRUCT TrackVisible \"" + BenchSupport::WalkerMission::fullName(i).toLatin1() + "\" " +
                 (shown ? "true\n" : "false\n");
    return lines;
}

void BM_ProgramShowTracks(benchmark::State& state)
{
    const BenchSupport::WalkerMission mission = walkerMission(int(state.range(0)));
    const int shown = int(state.range(1));
    const QString project = mission.write(mission.directory());
    const QByteArray replay = replayedState(mission, false);
    const int rounds = 5;
    const double settleMilliseconds = 3000.0;
    for (auto _ : state) {
        ProgramRun run;
        if (!run.setUp(state, project, replay))
            return;
        Broker& broker = run.broker();
        // One SaveState right behind \a lines: its round trip, from the lines written.
        auto answerAfter = [&](const QByteArray& lines, std::vector<double>& trips) {
            broker.readFor(settleMilliseconds);
            const Clock::time_point sent = Clock::now();
            broker.sendLines(lines + "CMD SERVICE SaveState\n");
            double answered = 0.0;
            if (!broker.waitFor(saveStateAnswer(), 60.0, sent, &answered).hasMatch())
                return false;
            trips.push_back(answered);
            return true;
        };
        std::vector<double> shownTrips;
        std::vector<double> swappedTrips;
        for (int r = 0; r < rounds; ++r) {
            // Every round shows tracks that were hidden, which the program has not sampled yet.
            const int first = (r * shown) % mission.satellites;
            const int count = std::min(shown, mission.satellites - first);
            const int half = count / 3;
            if (!answerAfter(trackLines(first, count, true), shownTrips) ||
                !answerAfter(trackLines(first, half, false) + trackLines(first + count - half, half, false) +
                                 trackLines((first + count) % mission.satellites, half, true),
                             swappedTrips) ||
                !answerAfter(trackLines(0, mission.satellites, false), swappedTrips)) {
                run.fail(state, "a SaveState was not answered");
                return;
            }
        }
        run.quit();
        run.countSetUp(state);
        state.counters["satellites"] = mission.satellites;
        state.counters["shown"] = shown;
        state.counters["show_savestate_median_ms"] = median(shownTrips);
        state.counters["show_savestate_worst_ms"] = *std::max_element(shownTrips.begin(), shownTrips.end());
        state.counters["swap_savestate_worst_ms"] = *std::max_element(swappedTrips.begin(), swappedTrips.end());
    }
}
BENCHMARK(BM_ProgramShowTracks)
    ->ArgNames({"satellites", "shown"})
    ->Args({10000, 3000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ProgramPastTheData(benchmark::State& state)
{
    const BenchSupport::WalkerMission mission = walkerMission(int(state.range(0)));
    const QString project = mission.write(mission.directory());
    const QByteArray replay = replayedState(mission, true);
    const double runSeconds = qEnvironmentVariableIsSet("BENCH_PROGRAM_SECONDS")
                                  ? qEnvironmentVariable("BENCH_PROGRAM_SECONDS").toDouble()
                                  : 10.0;
    for (auto _ : state) {
        ProgramRun run(minuteBeforeTheEnd());
        if (!run.setUp(state, project, replay))
            return;
        run.broker().readFor(runSeconds * 1000.0);
        run.quit();
        const QStringList lines = run.logLines();
        run.countSetUp(state);
        state.counters["satellites"] = mission.satellites;
        state.counters["log_lines"] = double(lines.size());
        state.counters["no_orbit_data_lines"] =
            double(lines.filter(QRegularExpression(QStringLiteral("^No orbit data "))).size());
    }
}
BENCHMARK(BM_ProgramPastTheData)
    ->ArgNames({"satellites"})
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

ORBISCAN_CORE_BENCHMARK_MAIN()
