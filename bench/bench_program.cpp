// The whole program from outside, as a user runs it: the built orbiscan (offscreen, its window
// 1920 x 1080) on a generated Walker mission (support/WalkerMission.h) of 100, 1,000 or 3,000
// satellites, every satellite's icon, label and track shown, following the stand-in broker at a
// ratio of 60 with 10 "TIME" lines a second from the middle of the mission's day. Measured from
// outside the process over a stretch of running (10 s unless BENCH_PROGRAM_SECONDS says
// otherwise), after 3 s of settling:
// - gui_cpu_s_per_s: the CPU time (user and system) of the program's GUI thread, its main
//   thread, per second of wall time, from /proc; process_cpu_s_per_s the same for all its
//   threads;
// - savestate_median_ms and savestate_worst_ms: the round trip of "CMD SERVICE SaveState", sent
//   every half second, from the line written to the broker's standard input to the program's
//   "CMD SERVICE SaveStateFinished" printed on the broker's output;
// - peak_rss_MB: the program's peak resident memory (VmHWM).
//
// The programs are those of this build tree; BENCH_PROGRAM_ORBISCAN and BENCH_PROGRAM_BROKER
// name others (another build's, say) to compare. The missions are written once into the build
// tree (bench/walker-<count>/, about 560 MB for the three) and reused.

#include "support/OffscreenMain.h"
#include "support/WalkerMission.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point origin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - origin).count();
}

QString programPath(const char* variable, const QString& inBuild)
{
    const QString named = qEnvironmentVariable(variable);
    return named.isEmpty() ? inBuild : named;
}

//! User and system CPU seconds of /proc/<pid>/stat or /proc/<pid>/task/<tid>/stat; -1 when gone.
double cpuSeconds(const QString& statPath)
{
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray text = file.readAll();
    // The command name in parentheses may hold blanks; the fields after it are fixed.
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return -1.0;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return -1.0;
    // Fields 14 and 15 of the line (utime, stime), counted from the state, field 3.
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

//! The peak resident memory of a process in megabytes; -1 when gone.
double peakResidentMegabytes(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    // A file of /proc has no size: it is read whole, not up to its end.
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified().split(' ').first().toDouble() / 1024.0;
    }
    return -1.0;
}

// The stand-in broker as a process: lines go in through its standard input, and what it prints
// (among it every line its clients send) is read with the time it came.
class Broker
{
public:
    explicit Broker(const QStringList& arguments)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(
            programPath("BENCH_PROGRAM_BROKER", QStringLiteral(ORBISCAN_BINARY_DIR "/platform/broker/wuxbroker")),
            arguments);
    }
    ~Broker()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    void send(const QString& line)
    {
        process_.write(line.toLatin1() + '\n');
        process_.waitForBytesWritten(5000);
    }

    /*!
     * Reads until a printed line matches \a pattern, or \a seconds have passed; answers the match
     * (empty when none) and sets \a at to the milliseconds since \a origin when the line came.
     * The lines before it are passed over.
     */
    QRegularExpressionMatch waitFor(const QRegularExpression& pattern, double seconds, Clock::time_point origin,
                                    double* at = nullptr)
    {
        const Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (;;) {
            while (!lines_.empty()) {
                const Line line = lines_.front();
                lines_.pop_front();
                const QRegularExpressionMatch match = pattern.match(line.text);
                if (match.hasMatch()) {
                    if (at)
                        *at = std::chrono::duration<double, std::milli>(line.came - origin).count();
                    return match;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || process_.state() == QProcess::NotRunning)
                return {};
            read(int(left));
        }
    }

    //! Reads what comes for \a milliseconds, keeping the lines.
    void readFor(double milliseconds)
    {
        const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double, std::milli>(milliseconds));
        for (auto left = milliseconds; left > 0.0;
             left = std::chrono::duration<double, std::milli>(until - Clock::now()).count())
            read(std::max(1, int(left)));
    }

    void quit()
    {
        send(QStringLiteral("quit"));
        process_.waitForFinished(10000);
    }

private:
    struct Line
    {
        Clock::time_point came;
        QString text;
    };

    void read(int milliseconds)
    {
        if (!process_.waitForReadyRead(milliseconds))
            return;
        const Clock::time_point came = Clock::now();
        pending_ += process_.readAll();
        int end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            lines_.push_back(Line{came, QString::fromLatin1(pending_.left(end)).trimmed()});
            pending_.remove(0, end + 1);
        }
    }

    QProcess process_;
    QByteArray pending_;
    std::deque<Line> lines_;
};

//! Ends the run with \a reason, after the program's own messages.
void fail(benchmark::State& state, const char* reason, const QString& log)
{
    QFile file(log);
    if (file.open(QIODevice::ReadOnly))
        fprintf(stderr, "%s\n", file.readAll().right(4000).constData());
    state.SkipWithError(reason);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void BM_Program(benchmark::State& state)
{
    const BenchSupport::WalkerMission mission{int(state.range(0)), int(state.range(1))};
    const QString project = mission.write(mission.directory());
    const double measuredSeconds = qEnvironmentVariableIsSet("BENCH_PROGRAM_SECONDS")
                                       ? qEnvironmentVariable("BENCH_PROGRAM_SECONDS").toDouble()
                                       : 10.0;
    const double settleSeconds = 3.0;
    // The middle of the mission's day, in Julian days from 1950.
    const double noon = (BenchSupport::WalkerMission::dayStart() + MyDuration(12.0, MyDuration::HOUR)).toJD1950();
    // Loading thousands of orbit files takes a while on a loaded machine: far beyond it.
    const double startSeconds = 600.0;

    for (auto _ : state) {
        const Clock::time_point origin = Clock::now();
        Broker broker({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--date"),
                       QString::number(noon, 'f', 8), QStringLiteral("--ratio"), QStringLiteral("60"),
                       QStringLiteral("--period"), QStringLiteral("100")});
        const QRegularExpressionMatch listening =
            broker.waitFor(QRegularExpression(QStringLiteral("^listening on port (\\d+)$")), 30.0, origin);
        if (!listening.hasMatch()) {
            state.SkipWithError("the broker did not start");
            return;
        }
        QTemporaryDir logs;
        const QString log = logs.filePath(QStringLiteral("orbiscan.log"));
        QProcess orbiscan;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        orbiscan.setProcessEnvironment(environment);
        orbiscan.setStandardOutputFile(QProcess::nullDevice());
        orbiscan.setStandardErrorFile(log);
        orbiscan.start(programPath("BENCH_PROGRAM_ORBISCAN", QStringLiteral(ORBISCAN_BINARY_DIR "/app/orbiscan")),
                       {project, QStringLiteral("1"), QStringLiteral("--serverport"), listening.captured(1),
                        QStringLiteral("--closeondisconnected")});
        const QRegularExpression closing(QStringLiteral("^client \\d+: CMD SERVICE SaveStateFinished$"));
        if (!broker.waitFor(QRegularExpression(QStringLiteral("^client \\d+: INIT ")), startSeconds, origin)
                 .hasMatch()) {
            fail(state, "the program did not introduce itself to the broker", log);
            return;
        }
        broker.send(QStringLiteral("CMD PROP WindowGeometry 0 0 1920 1080"));
        for (int i = 0; i < mission.satellites; ++i) {
            const QString name = BenchSupport::WalkerMission::fullName(i);
            broker.send(QStringLiteral("CMD STRUCT SubEntityPointVisible \"%1\" true").arg(name));
            broker.send(QStringLiteral("CMD STRUCT TrackVisible \"%1\" true").arg(name));
        }
        // Answered once everything before it is shown.
        broker.send(QStringLiteral("CMD SERVICE SaveState"));
        if (!broker.waitFor(closing, startSeconds, origin).hasMatch()) {
            fail(state, "the program did not answer its first SaveState", log);
            return;
        }
        broker.readFor(settleSeconds * 1000.0);

        const qint64 pid = orbiscan.processId();
        const QString guiThread = QStringLiteral("/proc/%1/task/%1/stat").arg(pid);
        const QString wholeProcess = QStringLiteral("/proc/%1/stat").arg(pid);
        const Clock::time_point start = Clock::now();
        const double guiBefore = cpuSeconds(guiThread);
        const double processBefore = cpuSeconds(wholeProcess);
        std::vector<double> roundTrips;
        for (int k = 0; millisecondsSince(start) < measuredSeconds * 1000.0; ++k) {
            const double sent = millisecondsSince(origin);
            broker.send(QStringLiteral("CMD SERVICE SaveState"));
            double answered = 0.0;
            if (!broker.waitFor(closing, 30.0, origin, &answered).hasMatch()) {
                fail(state, "a SaveState was not answered", log);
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
        const double peak = peakResidentMegabytes(pid);
        if (guiBefore < 0.0 || guiAfter < 0.0) {
            fail(state, "the program ended while it was measured", log);
            return;
        }
        broker.quit();
        orbiscan.waitForFinished(30000);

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
    ->ArgNames({"satellites", "planes"})
    ->Args({100, 10})
    ->Args({1000, 20})
    ->Args({3000, 30})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

ORBISCAN_CORE_BENCHMARK_MAIN()
