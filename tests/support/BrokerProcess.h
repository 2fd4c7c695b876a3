#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

// The broker as a child process, with its standard output gathered line by line.
class BrokerProcess
{
public:
    //! The longest any wait of a test may take.
    static constexpr int generousMs = 10000;

    ~BrokerProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(generousMs);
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
    QString waitForLine(const QString& start)
    {
        QElapsedTimer limit;
        limit.start();
        for (;;) {
            while (process_.canReadLine())
                lines_ << QString::fromLatin1(process_.readLine()).trimmed();
            for (const QString& line : qAsConst(lines_))
                if (line.startsWith(start))
                    return line;
            if (limit.elapsed() > generousMs || process_.state() == QProcess::NotRunning)
                return QString();
            // Events go on meanwhile, so that a client in this process can talk to the broker.
            QTest::qWait(10);
        }
    }

    QProcess& process() { return process_; }
    quint16 port() const { return port_; }

private:
    QProcess process_;
    QStringList lines_;
    quint16 port_ = 0;
};
