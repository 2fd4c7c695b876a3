#pragma once

// The built programs run as processes, measured from outside as a user runs them: the stand-in
// broker with its standard input and output, the program with its log, and what /proc tells of
// a process and its threads.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

namespace BenchSupport {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point origin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - origin).count();
}

inline QString programPath(const char* variable, const QString& inBuild)
{
    const QString named = qEnvironmentVariable(variable);
    return named.isEmpty() ? inBuild : named;
}

//! User and system CPU seconds of /proc/<pid>/stat or /proc/<pid>/task/<tid>/stat; -1 when gone.
inline double cpuSeconds(const QString& statPath)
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

//! A memory figure of a process in megabytes ("VmHWM" the peak, "VmRSS" now); -1 when gone.
inline double residentMegabytes(qint64 pid, const char* key = "VmHWM")
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    // A file of /proc has no size: it is read whole, not up to its end.
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray field = QByteArray(key) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).simplified().split(' ').first().toDouble() / 1024.0;
    }
    return -1.0;
}

//! The machine's load average over the last minute.
inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    return file.readAll().split(' ').first().toDouble();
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

    void send(const QString& line) { sendLines(line.toLatin1() + '\n'); }

    //! Writes \a lines (each ended by a line feed) at once, as a broker replaying a state does.
    void sendLines(const QByteArray& lines)
    {
        process_.write(lines);
        while (process_.bytesToWrite() > 0 && process_.waitForBytesWritten(5000)) {
        }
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

    //! The port the broker listens on, once it says so within 30 s; empty when it does not.
    QString listeningPort()
    {
        return waitFor(QRegularExpression(QStringLiteral("^listening on port (\\d+)$")), 30.0, Clock::now())
            .captured(1);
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

/*!
 * The built orbiscan as a process, on the offscreen platform, its standard error kept in a log of
 * its own. It is killed with the object unless it has ended.
 */
class ProgramProcess
{
public:
    ProgramProcess()
        : log_(logs_.filePath(QStringLiteral("orbiscan.log")))
    {
    }
    ~ProgramProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    /*!
     * Launches this build's program (or BENCH_PROGRAM_ORBISCAN's) with \a arguments, its
     * environment the system's with \a variables added, and notes the machine's load.
     */
    void start(const QStringList& arguments, const QList<QPair<QString, QString>>& variables = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto& variable : variables)
            environment.insert(variable.first, variable.second);
        process_.setProcessEnvironment(environment);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(log_);
        load_ = loadAverage();
        process_.start(programPath("BENCH_PROGRAM_ORBISCAN", QStringLiteral(ORBISCAN_BINARY_DIR "/app/orbiscan")),
                       arguments);
    }

    //! Ends a run with \a reason, after the program's own last messages.
    void fail(benchmark::State& state, const char* reason) const
    {
        QFile file(log_);
        if (file.open(QIODevice::ReadOnly))
            fprintf(stderr, "%s\n", file.readAll().right(4000).constData());
        state.SkipWithError(reason);
    }

    bool waitForFinished(int milliseconds) { return process_.waitForFinished(milliseconds); }
    qint64 processId() const { return process_.processId(); }
    //! The lines the program logged so far.
    QStringList logLines() const
    {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    //! The machine's load average over a minute when the program was launched.
    double load() const { return load_; }

private:
    QTemporaryDir logs_;
    QString log_;
    QProcess process_;
    double load_ = -1.0;
};

//! A line of a client as the broker prints it: "client <n>: " and \a line, whole.
inline QRegularExpression clientLine(const QString& line)
{
    return QRegularExpression(QStringLiteral("^client \\d+: ") + QRegularExpression::escape(line) + QLatin1Char('$'));
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

} // namespace BenchSupport
