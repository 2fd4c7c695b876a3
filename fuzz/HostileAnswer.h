#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Orbiscan {
namespace Fuzz {

/*!
 * What the harness's tile server answers one request: the bytes of the head and the body and
 * how they go on the wire. The plan is a function of the server's seed, the request's target
 * (path and query, without the host) and how many times that target was asked before, and of
 * nothing else: the same requests get the same answers in any order and at any speed, so that a
 * run made again from its seed meets the same server.
 *
 * Capabilities requests (REQUEST=GetCapabilities) get a document of HostileCapabilities, tile
 * requests (GetTile, GetMap) a tile of HostileImages, anything else a 404; any of them may
 * instead meet a fault of the transport: an error status, a redirect (on this host, elsewhere,
 * in a loop, to another scheme), a stall, a slow or endless body, a body cut short or longer
 * than announced, broken chunks, compressed bombs, huge headers or no answer at all.
 */
class HostileAnswer
{
public:
    enum class Pace {
        AtOnce,      //!< head and body written at once
        DripHead,    //!< head and body a few bytes at a time
        DripBody,    //!< head at once, the body a few bytes at a time
        Endless,     //!< head at once, then chunks of the body for ever
        Stall,       //!< nothing written; the connection held
        CloseAtOnce, //!< the connection closed without a byte
        Reset        //!< the connection reset without a byte
    };

    QByteArray head;
    QByteArray body;
    Pace pace = Pace::AtOnce;
    int stepMs = 0;    //!< DripHead, DripBody, Endless: between two pieces
    int stepBytes = 0; //!< DripHead, DripBody, Endless: bytes a piece
    int holdMs = 0;    //!< the longest the server keeps the connection for this answer
    bool close = true; //!< the connection closes once the answer is written
    QString label;     //!< what it is, for the server's log

    /*!
     * The answer to \a target (path and query as they came on the request line, with \a host the
     * request's Host header) asked for the \a occurrence-th time (1 the first), under \a seed.
     */
    static HostileAnswer plan(quint64 seed, const QByteArray& target, const QByteArray& host, quint64 occurrence);
};

} // namespace Fuzz
} // namespace Orbiscan
