#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>

#include <unistd.h>

/*!
 * The processor time, in clock ticks, that the busiest of a process's threads named \a name has
 * had: what it shows of a thread at work (a requester's thread is named "QThread").
 */
inline qint64 busiestThreadTicks(qint64 pid, const QByteArray& name)
{
    qint64 busiest = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name || !stat.open(QIODevice::ReadOnly))
            continue;
        // After the name in parentheses: the state, then the fields up to utime and stime.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        busiest = std::max(busiest, fields.value(11).toLongLong() + fields.value(12).toLongLong());
    }
    return busiest;
}

//! A second of a thread's processor time, in clock ticks.
inline qint64 ticksPerSecond()
{
    return sysconf(_SC_CLK_TCK);
}
