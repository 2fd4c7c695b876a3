#pragma once

#include "Deadline.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

// The broker as a child process, with its standard output gathered line by line.
class BrokerProcess
{
public:
    //! The longest any wait of a test may take.
    static constexpr int generousMs = Deadline::generousMs;

    /*!
     * Waits until \a process has ended; true when it has, also when it ended before the call.
     * QProcess::waitForFinished is false for a process that ended already, which a wait that
     * ran the event loop (any other wait of these tests) may have noticed.
     */
    static bool waitForEnd(QProcess& process, int ms = generousMs)
    {
        return process.state() == QProcess::NotRunning || process.waitForFinished(ms) ||
               process.state() == QProcess::NotRunning;
    }

    ~BrokerProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            waitForEnd(process_);
        }
    }

    // Starts the broker on a free port and waits until it listens.
    bool start(QStringList arguments)
    {
        arguments << QStringLiteral("--port") << QStringLiteral("0");
        process_.start(QStringLiteral(WUXBROKER_PATH), arguments);
        if (!process_.waitForStarted(generousMs))
            return false;
        const QString first = waitForLine(QStringLiteral("listening on port "));
        port_ = quint16(first.mid(first.lastIndexOf(QLatin1Char(' ')) + 1).toUInt());
        return port_ != 0;
    }

    // Waits for a line of standard output that starts with \a start; returns it, or an empty text.
    QString waitForLine(const QString& start) { return waitForLine(start, 0); }

    // As above, among the lines from number \a from on (0 the first); see lineCount().
    QString waitForLine(const QString& start, int from)
    {
        QElapsedTimer limit;
        limit.start();
        for (;;) {
            readLines();
            for (int i = from; i < lines_.size(); ++i)
                if (lines_.at(i).startsWith(start))
                    return lines_.at(i);
            if (limit.elapsed() > generousMs || process_.state() == QProcess::NotRunning)
                return QString();
            // Events go on meanwhile, so that a client in this process can talk to the broker.
            QTest::qWait(10);
        }
    }

    // The number of lines read so far: lines that come later have this number or a higher one.
    int lineCount()
    {
        readLines();
        return lines_.size();
    }

    // Every line read so far.
    QStringList lines()
    {
        readLines();
        return lines_;
    }

    QProcess& process() { return process_; }
    quint16 port() const { return port_; }

private:
    void readLines()
    {
        while (process_.canReadLine())
            lines_ << QString::fromLatin1(process_.readLine()).trimmed();
    }

    QProcess process_;
    QStringList lines_;
    quint16 port_ = 0;
};
