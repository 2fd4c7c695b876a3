#pragma once

#include "ClosedPort.h"
#include "MapproxyServer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

/*!
 * A small WMTS-like HTTP server in the test's own thread, for faults a real server does not
 * make on request: each tile request takes the next fault of a script (then the default one).
 * Good tiles are PNGs painted with their matrix, column and row: the corner pixel's colour
 * encodes them (tileColour) and the text shows them. It counts the requests that are open
 * (received, not yet answered or dropped) and the most that ever were.
 *
 * Capabilities requests (REQUEST=GetCapabilities) get capabilities() unless a fault is set for
 * them; they never take from the tile script.
 */
class FaultTileServer : public QObject
{
public:
    enum Fault {
        Ok,
        NotFound,     // 404
        Gone,         // 410
        ServerError,  // 500
        Stall,        // never answers
        Hold,         // answers Ok on release()
        Garbage,      // 200 with a body that is no image
        Truncated,    // 200, half the body of its Content-Length, then closes
        Redirect,     // 302 to the same request under another path of this host
        RedirectAway, // 302 to the same request on another host name
        HugeImage,    // 200 with a PNG wider than 4096 pixels
        Oversize,     // 200 announcing a 20 MB body, then a few bytes and silence
        Exception,    // 200 text/xml with a WMS ServiceExceptionReport
        DoubleSize,   // 200 with the tile painted 512 pixels wide and high
        Raw,          // the bytes of setRawAnswer, as they are
        Trickle       // answers Ok a piece at a time, on trickle()
    };

    FaultTileServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, &FaultTileServer::accept);
        server_.listen(QHostAddress::LocalHost, 0);
        port_ = server_.serverPort();
    }
    ~FaultTileServer() override
    {
        // The sockets go with the server, after the members their handlers use.
        for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>())
            socket->disconnect(this);
        releaseHeldPort();
    }

    quint16 port() const { return port_; }
    /*!
     * Stops taking connections (those open go on): the service is down. The port stays held
     * meanwhile, connections to it refused: another test's server, given a free port, could
     * otherwise get this one and answer in its place.
     */
    void goDown()
    {
        server_.close();
        if (heldPort_ < 0)
            heldPort_ = holdLoopbackPort(port_, true);
    }
    //! Takes connections again, on the same port.
    bool comeUp()
    {
        const bool up = server_.isListening() || server_.listen(QHostAddress::LocalHost, port_);
        releaseHeldPort();
        return up;
    }
    //! A WMTS URL for the server's layer "tiles" in matrix set "grid".
    QString url(const QString& extra = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1/wmts?SERVICE=WMTS&LAYER=tiles&TILEMATRIXSET=grid%2")
            .arg(port())
            .arg(extra);
    }

    static QColor tileColour(int matrix, int column, int row)
    {
        return QColor(40 + 50 * matrix, (column * 16) % 256, (row * 16) % 256);
    }

    /*!
     * A WMTS document with matrices "0" to "levels - 1" of 2^(l+1) x 2^l 256-pixel tiles in
     * EPSG:4326. With coarserFirst, a matrix of one tile for 360 degrees comes first, and the
     * others follow it under the identifiers "1" to "levels".
     */
    static QByteArray geodeticCapabilities(int levels, bool coarserFirst = false)
    {
        QByteArray matrices;
        const int first = coarserFirst ? -1 : 0;
        for (int l = first; l < levels; ++l) {
            matrices += QStringLiteral("<TileMatrix><ows:Identifier>%1</ows:Identifier>"
                                       "<ScaleDenominator>%2</ScaleDenominator>"
                                       "<TopLeftCorner>90 -180</TopLeftCorner><TileWidth>256</TileWidth>"
                                       "<TileHeight>256</TileHeight><MatrixWidth>%3</MatrixWidth>"
                                       "<MatrixHeight>%4</MatrixHeight></TileMatrix>")
                            .arg(l - first)
                            .arg(279541132.0143589 / std::ldexp(1.0, l), 0, 'g', 17)
                            .arg(l < 0 ? 1 : 2 << l)
                            .arg(l < 0 ? 1 : 1 << l)
                            .toUtf8();
        }
        return "<?xml version=\"1.0\"?><Capabilities xmlns=\"http://www.opengis.net/wmts/1.0\" "
               "xmlns:ows=\"http://www.opengis.net/ows/1.1\" version=\"1.0.0\"><Contents><Layer>"
               "<ows:Identifier>tiles</ows:Identifier><Style><ows:Identifier>default</ows:Identifier></Style>"
               "<Format>image/png</Format><TileMatrixSetLink><TileMatrixSet>grid</TileMatrixSet>"
               "</TileMatrixSetLink></Layer><TileMatrixSet><ows:Identifier>grid</ows:Identifier>"
               "<ows:SupportedCRS>urn:ogc:def:crs:EPSG::4326</ows:SupportedCRS>" +
               matrices + "</TileMatrixSet></Contents></Capabilities>";
    }

    /*!
     * The capabilities are answered (once, as Raw) with a head of \a fields fields more: Qt 5's
     * HTTP layer hands a head to the receiving thread field by field, looking each up among those
     * before it, so that 150,000 fields keep the requester's thread busy for minutes.
     */
    void answerCapabilitiesWithManyFields(int fields)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n";
        for (int i = 0; i < fields; ++i)
            head += "X-" + QByteArray::number(i) + ": v\r\n";
        const QByteArray body = capabilities_;
        setRawAnswer(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                     body);
        setCapabilitiesScript({Raw});
    }

    void setCapabilities(const QByteArray& document) { capabilities_ = document; }
    /*!
     * Good tiles show the globe as MapproxyServer::gradientColour paints it, placed by the
     * matrices of geodeticCapabilities(levels, coarserFirst), instead of their flat colours.
     */
    void paintGeography(bool coarserFirst)
    {
        geographic_ = true;
        coarserFirst_ = coarserFirst;
    }
    //! Faults for the next capabilities requests, in order; Ok once used up.
    void setCapabilitiesScript(const QList<Fault>& faults) { capabilitiesScript_ = faults; }
    //! Faults for the next tile requests, in order; then the default fault.
    void setScript(const QList<Fault>& faults) { script_ = faults; }
    void setDefaultFault(Fault fault) { defaultFault_ = fault; }
    //! What the fault Raw answers, head and body, as it goes on the wire; the connection closes after it.
    void setRawAnswer(const QByteArray& bytes) { rawAnswer_ = bytes; }

    //! Answers every held request with its tile.
    void release()
    {
        const auto held = held_;
        held_.clear();
        for (const auto& socket : held)
            if (socket)
                answerTile(socket, Ok);
    }

    //! Answers the oldest held request with its tile.
    void releaseOne()
    {
        while (!held_.isEmpty()) {
            const QPointer<QTcpSocket> socket = held_.takeFirst();
            if (socket) {
                answerTile(socket, Ok);
                return;
            }
        }
    }

    /*!
     * Sends the next of \a parts pieces, about equal, of every trickling answer: the headers
     * and the start of the body first, the end of the body last, which ends the answer. Returns
     * how many bytes of its body the last answer has sent so far.
     */
    qint64 trickle(int parts)
    {
        qint64 bodySent = 0;
        for (int i = 0; i < trickling_.size();) {
            Trickling& t = trickling_[i];
            const int from = t.sent;
            t.sent = ++t.pieces >= parts
                         ? t.response.size()
                         : std::max(t.headerBytes + 1, int(qint64(t.response.size()) * t.pieces / parts));
            bodySent = t.sent - t.headerBytes;
            if (!t.socket) {
                trickling_.removeAt(i);
                continue;
            }
            t.socket->write(t.response.mid(from, t.sent - from));
            t.socket->flush();
            if (t.sent == t.response.size()) {
                finish(t.socket);
                trickling_.removeAt(i);
                continue;
            }
            ++i;
        }
        return bodySent;
    }
    int tricklingRequests() const { return trickling_.size(); }

    int openRequests() const { return open_.size(); }
    //! Connections not yet closed: an answer is wholly sent once its connection is closed.
    int connections() const
    {
        int count = 0;
        for (const QTcpSocket* socket : server_.findChildren<QTcpSocket*>())
            if (socket->state() != QAbstractSocket::UnconnectedState)
                ++count;
        return count;
    }
    int maximumOpenRequests() const { return maximumOpen_; }
    int heldRequests() const { return held_.size(); }
    //! Query of every request received, in order (capabilities included).
    const QStringList& requests() const { return requests_; }
    //! The tile requests as "matrix/column/row", in order.
    const QStringList& tileRequests() const { return tileRequests_; }
    void clearCounts()
    {
        requests_.clear();
        tileRequests_.clear();
        maximumOpen_ = open_.size();
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                open_.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void readRequest(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffers_.remove(socket);
        if (requestLine.size() < 2)
            return;
        const QUrl target(QString::fromLatin1(requestLine.at(1)));
        const QUrlQuery query(target);
        requests_ << target.query();
        currentQuery_ = target.query(QUrl::FullyEncoded);
        open_.insert(socket);
        maximumOpen_ = std::max(maximumOpen_, open_.size());
        auto item = [&query](const char* name) { return query.queryItemValue(QString::fromLatin1(name)); };
        if (item("REQUEST").compare(QLatin1String("GetCapabilities"), Qt::CaseInsensitive) == 0) {
            const Fault fault = capabilitiesScript_.isEmpty() ? Ok : capabilitiesScript_.takeFirst();
            if (fault == Ok)
                reply(socket, "200 OK", "application/xml", capabilities_);
            else
                answerTile(socket, fault);
            return;
        }
        current_ = {item("TILEMATRIX").toInt(), item("TILECOL").toInt(), item("TILEROW").toInt()};
        tileRequests_ << QStringLiteral("%1/%2/%3").arg(current_[0]).arg(current_[1]).arg(current_[2]);
        tiles_[socket] = current_;
        answerTile(socket, script_.isEmpty() ? defaultFault_ : script_.takeFirst());
    }

    QByteArray tilePng(const QList<int>& t, int width = 256, int height = 256) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(tileColour(t.value(0), t.value(1), t.value(2)));
        if (geographic_) {
            // Level l of geodeticCapabilities: tiles of 180 / 2^l degrees from (90, -180).
            const double span = 180.0 / std::ldexp(1.0, t.value(0) - (coarserFirst_ ? 1 : 0));
            for (int j = 0; j < height; ++j) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(j));
                const double lat = std::max(-90.0, 90.0 - (t.value(2) + (j + 0.5) / height) * span);
                for (int i = 0; i < width; ++i) {
                    const double lon = -180.0 + (t.value(1) + (i + 0.5) / width) * span;
                    line[i] = MapproxyServer::gradientColour(lat, lon).rgb();
                }
            }
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return png;
        }
        QPainter painter(&image);
        painter.setPen(Qt::white);
        painter.drawText(QRect(16, 16, 224, 224), Qt::AlignCenter,
                         QStringLiteral("%1 / %2 / %3").arg(t.value(0)).arg(t.value(1)).arg(t.value(2)));
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    void answerTile(QTcpSocket* socket, Fault fault)
    {
        const QList<int> t = tiles_.value(socket);
        switch (fault) {
        case Ok:
            reply(socket, "200 OK", "image/png", tilePng(t));
            break;
        case NotFound:
            reply(socket, "404 Not Found", "text/plain", "no such tile");
            break;
        case Gone:
            reply(socket, "410 Gone", "text/plain", "gone");
            break;
        case ServerError:
            reply(socket, "500 Internal Server Error", "text/plain", "broken");
            break;
        case Stall:
            break;
        case Hold:
            held_ << QPointer<QTcpSocket>(socket);
            break;
        case Garbage:
            reply(socket, "200 OK", "image/png", "this is not a picture of anything");
            break;
        case Truncated: {
            const QByteArray png = tilePng(t);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(png.size()) + "\r\n\r\n" + png.left(png.size() / 2));
            finish(socket);
            break;
        }
        case Redirect:
        case RedirectAway: {
            const QByteArray host = fault == Redirect ? QByteArray("127.0.0.1") : QByteArray("localhost");
            socket->write("HTTP/1.1 302 Found\r\nLocation: http://" + host + ":" + QByteArray::number(port()) +
                          "/moved?" + currentQuery_.toLatin1() +
                          "\r\nContent-Type: text/html\r\nContent-Length: 11\r\nConnection: close\r\n\r\n"
                          "<a>here</a>");
            finish(socket);
            break;
        }
        case HugeImage:
            reply(socket, "200 OK", "image/png", tilePng(t, 4097));
            break;
        case Oversize:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 20000000\r\n\r\n\x89PNG");
            break;
        case Exception:
            reply(socket, "200 OK", "text/xml",
                  "<?xml version=\"1.0\"?><ServiceExceptionReport version=\"1.3.0\">"
                  "<ServiceException code=\"TileOutOfRange\">tile out of range</ServiceException>"
                  "</ServiceExceptionReport>");
            break;
        case DoubleSize:
            reply(socket, "200 OK", "image/png", tilePng(t, 512, 512));
            break;
        case Raw:
            socket->write(rawAnswer_);
            finish(socket);
            break;
        case Trickle: {
            const QByteArray png = tilePng(t);
            const QByteArray headers =
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
                "\r\nConnection: close\r\n\r\n";
            trickling_.append(Trickling{QPointer<QTcpSocket>(socket), headers + png, headers.size(), 0, 0});
            break;
        }
        }
    }

    void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& type, const QByteArray& body)
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        finish(socket);
    }

    void releaseHeldPort()
    {
        if (heldPort_ >= 0)
            ::close(heldPort_);
        heldPort_ = -1;
    }

    void finish(QTcpSocket* socket)
    {
        open_.remove(socket);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    quint16 port_ = 0;
    // The descriptor holding the port while the service is down; -1 while it is up.
    int heldPort_ = -1;
    bool geographic_ = false;
    bool coarserFirst_ = false;
    QByteArray capabilities_ = geodeticCapabilities(3);
    QList<Fault> capabilitiesScript_;
    QList<Fault> script_;
    Fault defaultFault_ = Ok;
    QByteArray rawAnswer_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QTcpSocket*, QList<int>> tiles_;
    QList<int> current_;
    QString currentQuery_;
    QSet<QTcpSocket*> open_;
    int maximumOpen_ = 0;
    QList<QPointer<QTcpSocket>> held_;
    struct Trickling
    {
        QPointer<QTcpSocket> socket;
        QByteArray response;
        int headerBytes;
        int pieces;
        int sent;
    };
    QList<Trickling> trickling_;
    QStringList requests_;
    QStringList tileRequests_;
};
