/*
 * Answers HTTP requests on the loopback interface from a worker object that lives in its own
 * thread. The outer class passes its calls to that thread and waits for them, except for the
 * counters, which it reads directly. A request goes from accept to readFrom, which cuts out one
 * head and has HostileAnswer plan the answer; serve then sends it at once, in drips or not at all,
 * and done makes the connection ready for its next request.
 */
#include "HostileTileServer.h"

#include "HostileAnswer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <memory>

namespace Orbiscan {
namespace Fuzz {

namespace {

// A request head longer than this is not one.
const int longestHead = 64 * 1024;

} // namespace

// The sockets, timers, tables and log are used on the worker's thread, so they need no lock. The
// counters are atomic because summary reads them from the caller's thread.
class HostileTileServer::Worker : public QObject
{
public:
    std::atomic<int> requests{0};
    std::atomic<int> capabilities{0};
    std::atomic<int> tiles{0};
    std::atomic<int> hostile{0};

    quint16 listen()
    {
        // Made here and not at construction, so that it belongs to the worker's thread. Port 0
        // lets the system choose one.
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, &Worker::accept);
        // The loopback interface only: nothing outside this machine reaches it.
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return 0;
        return server_->serverPort();
    }

    void beginLife(quint64 seed, const QString& logPath)
    {
        dropConnections();
        seed_ = seed;
        counts_.clear();
        requests = capabilities = tiles = hostile = 0;
        log_.close();
        if (!logPath.isEmpty()) {
            log_.setFileName(logPath);
            // Every life of a run in one log, each from its seed on.
            if (log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                log_.write(QStringLiteral("# life seed %1\n").arg(seed).toUtf8());
        }
        clock_.start();
    }

    void shutDown()
    {
        dropConnections();
        delete server_;
        server_ = nullptr;
        log_.close();
    }

private:
    // buffer holds bytes received but not yet parsed. busy is set while a request is being
    // answered, so that requests sent ahead wait their turn.
    struct Connection
    {
        QByteArray buffer;
        bool busy = false;
    };

    // The table is emptied and the signals are cut before abort, which would otherwise call
    // forget. Deleting a socket also ends its timers, so no answer of an old life goes on.
    void dropConnections()
    {
        const auto sockets = connections_.keys();
        connections_.clear();
        for (QTcpSocket* socket : sockets) {
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
    }

    void accept()
    {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            // Owned here, not by the server, so that a dropped one goes at once.
            socket->setParent(this);
            connections_.insert(socket, Connection());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        }
    }

    void forget(QTcpSocket* socket)
    {
        if (connections_.remove(socket))
            socket->deleteLater();
    }

    void readFrom(QTcpSocket* socket)
    {
        auto found = connections_.find(socket);
        if (found == connections_.end())
            return;
        found->buffer += socket->readAll();
        if (found->busy)
            return;
        const int end = found->buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (found->buffer.size() > longestHead) {
                // Erased before abort, so that forget, called through the disconnected signal,
                // finds nothing and does not release the socket as well.
                connections_.erase(found);
                socket->abort();
                socket->deleteLater();
            }
            return;
        }
        const QByteArray head = found->buffer.left(end);
        found->buffer.remove(0, end + 4);
        found->busy = true;
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray target = requestLine.value(1);
        QByteArray host;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("host:"))
                host = line.mid(5).trimmed();
        const quint64 occurrence = ++counts_[target];
        const HostileAnswer answer = HostileAnswer::plan(seed_, target, host, occurrence);
        ++requests;
        const QByteArray lower = target.toLower();
        if (lower.contains("request=getcapabilities"))
            ++capabilities;
        else if (lower.contains("request=gettile") || lower.contains("request=getmap"))
            ++tiles;
        // The test relies on the exact wording of the labels: "tile: good / x" counts as hostile
        // because of its " / ".
        const bool good = (answer.label == QLatin1String("capabilities: good") ||
                           answer.label.startsWith(QLatin1String("tile: good"))) &&
                          !answer.label.contains(QLatin1String(" / "));
        if (!good)
            ++hostile;
        // One arg call fills all four places together, so the %2 in an escaped target such as
        // a%2Cb is not taken for a place marker.
        if (log_.isOpen())
            log_.write(QStringLiteral("%1 %2 #%3 -> %4\n")
                           .arg(QString::number(clock_.elapsed()), QString::fromLatin1(target.left(300)),
                                QString::number(occurrence), answer.label)
                           .toUtf8());
        // This comes last because serve can remove the connection, after which found must not be
        // used.
        serve(socket, answer);
    }

    void serve(QTcpSocket* socket, const HostileAnswer& answer)
    {
        // The hold runs beside whichever pace is chosen, and done does not stop it, so it also
        // limits a connection kept open after its answer.
        if (answer.holdMs > 0) {
            QPointer<QTcpSocket> held(socket);
            QTimer::singleShot(answer.holdMs, socket, [this, held] {
                if (held)
                    drop(held);
            });
        }
        switch (answer.pace) {
        case HostileAnswer::Pace::AtOnce:
            socket->write(answer.head + answer.body);
            done(socket, answer.close);
            return;
        case HostileAnswer::Pace::Stall:
            return;
        case HostileAnswer::Pace::CloseAtOnce:
            socket->disconnectFromHost();
            return;
        case HostileAnswer::Pace::Reset:
            drop(socket);
            return;
        case HostileAnswer::Pace::DripHead:
            drip(socket, answer.head + answer.body, answer, false);
            return;
        case HostileAnswer::Pace::DripBody:
            socket->write(answer.head);
            drip(socket, answer.body, answer, false);
            return;
        case HostileAnswer::Pace::Endless: {
            socket->write(answer.head);
            // One HTTP chunk: the length in hexadecimal, then the data, so 26 bytes start with 1a.
            // The body must not be empty, as a chunk of length 0 ends an answer.
            const QByteArray piece = QByteArray::number(answer.body.size(), 16) + "\r\n" + answer.body + "\r\n";
            drip(socket, piece, answer, true);
            return;
        }
        }
    }

    // Writes \a bytes a piece at a time, then ends the answer; with \a repeat, for ever (until
    // the client goes or the hold ends). Nothing more is queued while the client reads slowly.
    void drip(QTcpSocket* socket, const QByteArray& bytes, const HostileAnswer& answer, bool repeat)
    {
        auto* timer = new QTimer(socket);
        // The position is shared because the lambda cannot change its own captured copies. close
        // and step are copied because answer is gone when the timer fires.
        auto at = std::make_shared<int>(0);
        const bool close = answer.close;
        const int step = std::max(1, answer.stepBytes);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer, bytes, at, step, close, repeat] {
            if (socket->bytesToWrite() > 1 << 20)
                return;
            if (repeat) {
                socket->write(bytes);
                return;
            }
            // Ten bytes at a step of 4 go out as 4, 4 and 2; the position is then 12 and the timer
            // stops. With no bytes, the first tick ends the answer.
            socket->write(bytes.mid(*at, step));
            *at += step;
            if (*at >= bytes.size()) {
                timer->stop();
                done(socket, close);
            }
        });
        timer->start(std::max(1, answer.stepMs));
    }

    // With close, queued bytes are still sent before the socket closes. Otherwise a request
    // already in the buffer is read from the event loop: no new readyRead need come for it, and a
    // direct call would nest readFrom, serve and done.
    void done(QTcpSocket* socket, bool close)
    {
        if (close) {
            socket->disconnectFromHost();
            return;
        }
        auto found = connections_.find(socket);
        if (found == connections_.end())
            return;
        found->busy = false;
        if (!found->buffer.isEmpty())
            QTimer::singleShot(0, socket, [this, socket] { readFrom(socket); });
    }

    void drop(QTcpSocket* socket)
    {
        connections_.remove(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    QTcpServer* server_ = nullptr;
    QHash<QTcpSocket*, Connection> connections_;
    QHash<QByteArray, quint64> counts_;
    quint64 seed_ = 0;
    QFile log_;
    QElapsedTimer clock_;
};

HostileTileServer::HostileTileServer()
    : worker_(new Worker)
{
    // The worker has no parent, as moveToThread requires. The thread must be running before the
    // blocking call, which returns once port_ is set.
    worker_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        worker_, [this] { port_ = worker_->listen(); }, Qt::BlockingQueuedConnection);
}

HostileTileServer::~HostileTileServer()
{
    // Everything with a socket notifier goes on its own thread.
    QMetaObject::invokeMethod(
        worker_, [this] { worker_->shutDown(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete worker_;
}

// Returns when the worker has changed over to the new life. Calling this on the worker's own
// thread would deadlock.
void HostileTileServer::beginLife(quint64 seed, const QString& logPath)
{
    QMetaObject::invokeMethod(
        worker_, [this, seed, logPath] { worker_->beginLife(seed, logPath); }, Qt::BlockingQueuedConnection);
}

// The counters are read one by one, so they can disagree slightly while requests arrive. Requests
// of other kinds count in the total alone.
QString HostileTileServer::summary() const
{
    return QStringLiteral("%1 requests (%2 capabilities, %3 tiles), %4 answered badly")
        .arg(worker_->requests.load())
        .arg(worker_->capabilities.load())
        .arg(worker_->tiles.load())
        .arg(worker_->hostile.load());
}

} // namespace Fuzz
} // namespace Orbiscan
