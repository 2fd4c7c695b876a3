#pragma once

#include <QString>
#include <QThread>
#include <QtGlobal>

namespace Orbiscan {
namespace Fuzz {

/*!
 * The harness's own web map server: HTTP on 127.0.0.1 only, on a port of its own, in a thread of
 * its own (the harness's main thread blocks on the broker), answering every request as
 * HostileAnswer plans it under the seed of the current life.
 *
 * The life of the server: it listens from its construction to its destruction, on one port, so
 * that the program's disk cache (named after the service) is the same from one life of a run to
 * the next; beginLife drops every open connection, forgets how often each target was asked and
 * takes the new seed and log. Each request is one line of the log: the time, the target and what
 * it got.
 */
class HostileTileServer
{
public:
    HostileTileServer();
    ~HostileTileServer();
    HostileTileServer(const HostileTileServer&) = delete;
    HostileTileServer& operator=(const HostileTileServer&) = delete;

    //! 0 when the server could not listen.
    quint16 port() const { return port_; }
    //! Answers from now on under \a seed, logging at the end of \a logPath (none when empty).
    void beginLife(quint64 seed, const QString& logPath);
    //! The requests of the life so far: how many of each kind, and how many met a fault.
    QString summary() const;

private:
    class Worker;
    QThread thread_;
    Worker* worker_ = nullptr;
    quint16 port_ = 0;
};

} // namespace Fuzz
} // namespace Orbiscan
