// Screenshots of the whole program from outside, as a user takes them on a HiDPI screen: the
// built orbiscan (offscreen, at the framework's scale factor 2) on the demo mission's map with
// its imagery, following the stand-in broker, its window maximised on a 4K screen (1920 x 1080,
// a view of 3824 x 2098 device pixels) or on a 5K screen (2560 x 1440, 5104 x 2818).
//
// The clock stays at a zero ratio without being paused (the broker's time mode "REGULATED", then
// "CMD TIME PLAY"): a paused clock ticks on every pass and each tick repaints the map, which is
// none of the screenshots' time.
//
// BM_Screenshots: after two seconds at rest (gui_rest_ms_per_s, the GUI thread's CPU time per
// second then, 0 when nothing runs), rounds (5) of four "CMD SERVICE TakeScreenshot" lines
// written at once, followed by a "CMD SERVICE SynchroRequested", each round to files of its own:
// - gui_ms_per_shot: the CPU time (user and system) of the program's GUI thread, its main
//   thread, from /proc (in steps of 10 ms), over a round, per screenshot: the median and the
//   worst round;
// - answer_s: from the lines written to the broker's standard input to the program's
//   "CMD SERVICE Synchronized" printed on the broker's output, the median and the worst round;
//   each of the four files is checked whole (the view's device size) once the answer is there;
// - process_cpu_s: the CPU time of all the program's threads over a round (the encodings);
// - peak_rss_MB: the program's peak resident memory at the end; load_1min the machine's load
//   average when the program was launched.
//
// The programs are those of this build tree; BENCH_PROGRAM_ORBISCAN and BENCH_PROGRAM_BROKER
// name others (another build's, say) to compare.

#include "DemoCommands.h"
#include "support/OffscreenMain.h"
#include "support/ProgramProcess.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using BenchSupport::Broker;
using BenchSupport::Clock;
using BenchSupport::cpuSeconds;
using BenchSupport::median;
using BenchSupport::millisecondsSince;

constexpr int shotsPerRound = 4;
constexpr int rounds = 5;

const QRegularExpression& synchronized()
{
    static const QRegularExpression answer = BenchSupport::clientLine(QStringLiteral("CMD SERVICE Synchronized"));
    return answer;
}

/*!
 * The program on the demo mission's map at scale 2, its window \a width x \a height, set up
 * and synchronised once its imagery shows. The program is killed with the run unless it ended.
 */
class ScreenshotRun
{
public:
    ScreenshotRun()
        : broker_({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--ratio"), QStringLiteral("0"),
                   QStringLiteral("--period"), QStringLiteral("0"), QStringLiteral("--keep")})
    {
    }
    ScreenshotRun(const ScreenshotRun&) = delete;
    ScreenshotRun& operator=(const ScreenshotRun&) = delete;

    bool setUp(benchmark::State& state, int width, int height)
    {
        const QString port = broker_.listeningPort();
        if (port.isEmpty()) {
            state.SkipWithError("the broker did not start");
            return false;
        }
        orbiscan_.start({DemoCommands::missionPath(), QStringLiteral("1"), QStringLiteral("--serverport"), port,
                         QStringLiteral("--closeondisconnected"), QStringLiteral("--tempdir"), shots_.path()},
                        {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
        if (!broker_.waitFor(QRegularExpression(QStringLiteral("^client \\d+: INIT ")), 120.0, Clock::now())
                 .hasMatch()) {
            fail(state, "the program did not introduce itself to the broker");
            return false;
        }
        QByteArray lines;
        for (const QString& line : DemoCommands::lines(QStringLiteral("surface")))
            lines += line.toLatin1() + '\n';
        lines += QStringLiteral("CMD PROP WindowGeometry 0 0 %1 %2\n").arg(width).arg(height).toLatin1();
        // The clock at a zero ratio and not paused (see above).
        lines += "CMD TIME TimeModeChangedTo REGULATED\nCMD TIME PLAY\n";
        broker_.sendLines(lines);
        if (!sync()) {
            fail(state, "the program did not answer after the demo's lines");
            return false;
        }
        // The imagery is decoded in the background: shot again until the picture holds it (a
        // file several times larger than one of lines on black) or the size stays.
        qint64 last = -1;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const QString probe = shots_.filePath(QStringLiteral("probe.png"));
            broker_.send(QStringLiteral("CMD SERVICE TakeScreenshot \"%1\"").arg(probe));
            if (!sync()) {
                fail(state, "the program did not answer a screenshot");
                return false;
            }
            const qint64 size = QFileInfo(probe).size();
            device_ = QImageReader(probe).size();
            if (size > 4000000 || (size == last && size > 0))
                break;
            last = size;
        }
        if (!device_.isValid()) {
            fail(state, "the program wrote no screenshot");
            return false;
        }
        return true;
    }

    //! Sends a synchronisation and waits for the answer; false when none comes.
    bool sync(double seconds = 60.0)
    {
        broker_.send(QStringLiteral("CMD SERVICE SynchroRequested"));
        return broker_.waitFor(synchronized(), seconds, Clock::now()).hasMatch();
    }

    void fail(benchmark::State& state, const char* reason) const { orbiscan_.fail(state, reason); }

    void quit()
    {
        broker_.quit();
        orbiscan_.waitForFinished(30000);
    }

    Broker& broker() { return broker_; }
    qint64 processId() const { return orbiscan_.processId(); }
    QString shotPath(const QString& name) const { return shots_.filePath(name); }
    QSize device() const { return device_; }
    double load() const { return orbiscan_.load(); }

private:
    Broker broker_;
    QTemporaryDir shots_;
    BenchSupport::ProgramProcess orbiscan_;
    QSize device_;
};

void BM_Screenshots(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    for (auto _ : state) {
        ScreenshotRun run;
        if (!run.setUp(state, width, height))
            return;
        const qint64 pid = run.processId();
        const QString guiThread = QStringLiteral("/proc/%1/task/%1/stat").arg(pid);
        const QString wholeProcess = QStringLiteral("/proc/%1/stat").arg(pid);
        // The GUI thread at rest, over two seconds without screenshots: nothing should run.
        const double restBefore = cpuSeconds(guiThread);
        const Clock::time_point restStart = Clock::now();
        run.broker().readFor(2000.0);
        const double guiAtRest = (cpuSeconds(guiThread) - restBefore) / (millisecondsSince(restStart) / 1000.0);
        std::vector<double> guiPerShot;
        std::vector<double> answers;
        std::vector<double> processCpu;
        for (int round = 0; round < rounds; ++round) {
            QStringList paths;
            QByteArray lines;
            for (int i = 0; i < shotsPerRound; ++i) {
                paths << run.shotPath(QStringLiteral("round%1-%2.png").arg(round).arg(i));
                lines += "CMD SERVICE TakeScreenshot \"" + paths.last().toLatin1() + "\"\n";
            }
            lines += "CMD SERVICE SynchroRequested\n";
            const double guiBefore = cpuSeconds(guiThread);
            const double processBefore = cpuSeconds(wholeProcess);
            const Clock::time_point sent = Clock::now();
            run.broker().sendLines(lines);
            if (!run.broker().waitFor(synchronized(), 120.0, sent).hasMatch()) {
                run.fail(state, "four screenshots and a synchronisation were not answered");
                return;
            }
            answers.push_back(millisecondsSince(sent) / 1000.0);
            const double guiAfter = cpuSeconds(guiThread);
            const double processAfter = cpuSeconds(wholeProcess);
            for (const QString& path : qAsConst(paths)) {
                if (QImageReader(path).size() != run.device()) {
                    run.fail(state, "a screenshot was not whole when the answer came");
                    return;
                }
            }
            guiPerShot.push_back((guiAfter - guiBefore) * 1000.0 / shotsPerRound);
            processCpu.push_back(processAfter - processBefore);
        }
        const double peak = BenchSupport::residentMegabytes(pid);
        run.quit();
        state.counters["load_1min"] = run.load();
        state.counters["device_width"] = run.device().width();
        state.counters["device_height"] = run.device().height();
        state.counters["gui_rest_ms_per_s"] = guiAtRest * 1000.0;
        state.counters["gui_ms_per_shot"] = median(guiPerShot);
        state.counters["gui_ms_per_shot_worst"] = *std::max_element(guiPerShot.begin(), guiPerShot.end());
        state.counters["answer_s"] = median(answers);
        state.counters["answer_s_worst"] = *std::max_element(answers.begin(), answers.end());
        state.counters["process_cpu_s"] = median(processCpu);
        state.counters["peak_rss_MB"] = peak;
    }
}
BENCHMARK(BM_Screenshots)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

ORBISCAN_CORE_BENCHMARK_MAIN()
