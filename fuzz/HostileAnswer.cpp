/*
 * Plans the HTTP answer a test server gives to a map request, as raw bytes and pacing values;
 * nothing here is sent. The entry point at the end seeds a random stream, reads from the request
 * what a good answer would carry, and makes a body that is good or already hostile. In a share of
 * the draws it passes that body to a transport layer, which wraps it in a fault or returns an
 * empty label to let it through. Every choice comes from the one stream in sequence, so adding,
 * removing or reordering a draw changes what an old seed replays.
 */
#include "HostileAnswer.h"

#include "FuzzRandom.h"
#include "HostileCapabilities.h"
#include "HostileImages.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace Orbiscan {
namespace Fuzz {

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Writes the values as they come, unchecked and unescaped, which is how a deliberately bad
// Location reaches the client. The result ends with the blank line, so callers that add a header
// later must insert it before that.
QByteArray makeHead(int status, const QByteArray& reason, const Headers& headers, bool close)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const auto& header : headers)
        head += header.first + ": " + header.second + "\r\n";
    head += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    return head + "\r\n";
}

// A plain answer: status, content type and the body with its true length.
HostileAnswer whole(int status, const QByteArray& reason, const QByteArray& type, const QByteArray& body, bool close,
                    const QString& label)
{
    HostileAnswer answer;
    Headers headers;
    // An empty type leaves the header out altogether instead of sending it without a value.
    if (!type.isEmpty())
        headers << qMakePair(QByteArray("Content-Type"), type);
    // The length is fixed into the head here: a caller that replaces the body afterwards leaves
    // the old length announced, and some faults rely on that.
    headers << qMakePair(QByteArray("Content-Length"), QByteArray::number(body.size()));
    answer.head = makeHead(status, reason, headers, close);
    answer.body = body;
    answer.close = close;
    answer.label = label;
    return answer;
}

// Compares names without regard to case, since clients may write "request" or "REQUEST". The first
// match wins, and an absent parameter looks the same as an empty one.
QByteArray item(const QUrlQuery& query, const char* name)
{
    for (const auto& pair : query.queryItems(QUrl::FullyDecoded))
        if (pair.first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return pair.second.toUtf8();
    return QByteArray();
}

QByteArray chunked(const QByteArray& body, int pieces)
{
    QByteArray out;
    // Rounds down, so there may be more chunks than asked: 1000 bytes in 3 pieces gives a step of
    // 333 and four chunks, the last of one byte. The lower bound of 1 keeps the loop moving when
    // there are more pieces than bytes.
    const int step = std::max(1, body.size() / std::max(1, pieces));
    for (int at = 0; at < body.size(); at += step) {
        const QByteArray piece = body.mid(at, step);
        // Chunk sizes are hexadecimal: 333 bytes are announced as "14d".
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// A fault of the transport around \a body (what a good answer would carry), or nothing when the
// answer goes through: the label stays empty then.
HostileAnswer transportFault(FuzzRandom& random, const QByteArray& target, const QByteArray& host,
                             const QByteArray& type, const QByteArray& body)
{
    HostileAnswer answer;
    const QByteArray exception =
        "<?xml version=\"1.0\"?><ServiceExceptionReport version=\"1.3.0\"><ServiceException code=\"x\">refused"
        "</ServiceException></ServiceExceptionReport>";
    // The cases cover 0 to 31, so 32 and 33 reach the default and mean no fault. Faults with two
    // case labels are drawn twice as often; a new case must keep the bound in step.
    switch (random.below(34)) {
    case 0:
        return whole(404, "Not Found", "text/plain", "no such tile", true, QStringLiteral("404"));
    case 1:
        return whole(410, "Gone", "text/plain", "", true, QStringLiteral("410"));
    case 2:
        return whole(500, "Internal Server Error", "text/html", "<h1>boom</h1>", true, QStringLiteral("500"));
    case 3: {
        HostileAnswer a = whole(503, "Service Unavailable", "text/plain", "later", true, QStringLiteral("503"));
        // Inserts just behind the status line: the first line break is found and its two bytes
        // skipped, so the new header comes before the others.
        a.head.insert(a.head.indexOf("\r\n") + 2,
                      "Retry-After: " + random.oneOf(QList<QByteArray>{"1", "99999999999", "x", "-5"}) + "\r\n");
        return a;
    }
    case 4:
        return whole(400, "Bad Request", "application/vnd.ogc.se_xml", exception, true,
                     QStringLiteral("400 with an exception report"));
    case 5:
        return whole(random.oneOf(QList<int>{401, 403, 418, 429}), "No", "text/plain", "no", true,
                     QStringLiteral("client error"));
    case 6:
        return whole(random.oneOf(QList<int>{204, 304}), "Nothing", QByteArray(), QByteArray(), true,
                     QStringLiteral("no content"));
    // These heads are written by hand because makeHead would complete them. The body keeps at most
    // three bytes, to fit the one head that announces 3; the last length does not fit in 64 bits.
    case 7: {
        HostileAnswer a;
        a.head = random.oneOf(QList<QByteArray>{"HTTP/1.1 999 Odd\r\nContent-Length: 3\r\n\r\n", "HTTP/1.1 200\r\n\r\n",
                                                "garbage\r\n\r\n", "HTTP/9.9 200 OK\r\n\r\n",
                                                "HTTP/1.1 -200 OK\r\nContent-Length: -5\r\n\r\n",
                                                "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n"});
        a.body = body.left(3);
        a.label = QStringLiteral("malformed status or length");
        return a;
    }
    case 8:
    case 9: {
        // A redirect on this host: answered again by this server, under the new target.
        const QByteArray location = "/moved/" + QByteArray::number(random.below(3)) + target;
        HostileAnswer a;
        // Half the locations are relative and half absolute. The moved target is planned afresh
        // and may be moved again, giving "/moved/1/moved/2/..."; plan() strips the whole run of
        // prefixes.
        a.head = makeHead(
            random.oneOf(QList<int>{301, 302, 303, 307, 308}), "Moved",
            {{"Location", random.chance(2) ? location : "http://" + host + location}, {"Content-Length", "0"}}, true);
        a.label = QStringLiteral("redirect on this host");
        return a;
    }
    case 10: {
        HostileAnswer a;
        const QByteArray location = random.oneOf(QList<QByteArray>{
            "http://127.0.0.2:1/x", "http://example.invalid/x", "file:///etc/passwd", "ftp://127.0.0.1/x",
            "data:image/png;base64,iVBORw0KGgo=", "http://[::1", "", "\x01\x02", target, "//127.0.0.1:1/x"});
        // One of the locations is the request's own target, which sends the client back to where
        // it was.
        a.head = makeHead(302, "Found", {{"Location", location}, {"Content-Length", "0"}}, true);
        a.label = QStringLiteral("redirect to \"%1\"").arg(QString::fromLatin1(location.left(40)));
        return a;
    }
    case 11: {
        HostileAnswer a;
        a.head = makeHead(302, "Found", {{"Content-Length", "0"}}, true);
        a.label = QStringLiteral("redirect without a location");
        return a;
    }
    case 12:
        answer.pace = HostileAnswer::Pace::Stall;
        // From 5000 to 44999; head and body stay empty.
        answer.holdMs = int(5000 + random.below(40000));
        answer.label = QStringLiteral("stall");
        return answer;
    case 13:
        answer.pace = random.chance(2) ? HostileAnswer::Pace::CloseAtOnce : HostileAnswer::Pace::Reset;
        answer.label = QStringLiteral("closed without an answer");
        return answer;
    case 14:
    case 15: {
        HostileAnswer a = whole(200, "OK", type, body, true, QStringLiteral("slow body"));
        a.pace = HostileAnswer::Pace::DripBody;
        a.stepMs = int(50 + random.below(500));
        // From 1 to 64 bytes a step, with step times from 50 to 549.
        a.stepBytes = int(1 + random.below(64));
        a.holdMs = int(10000 + random.below(50000));
        return a;
    }
    case 16: {
        HostileAnswer a = whole(200, "OK", type, body, true, QStringLiteral("slow head"));
        a.pace = HostileAnswer::Pace::DripHead;
        a.stepMs = int(100 + random.below(400));
        a.stepBytes = 1;
        a.holdMs = 60000;
        return a;
    }
    case 17:
    case 18: {
        HostileAnswer a;
        a.head = makeHead(200, "OK", {{"Content-Type", type}, {"Transfer-Encoding", "chunked"}}, true);
        a.body = random.chance(2) ? body.left(4096) : HostileImages::garbage(random, 4096);
        a.pace = HostileAnswer::Pace::Endless;
        a.stepMs = random.chance(2) ? 5 : int(200 + random.below(800));
        a.stepBytes = a.body.size();
        a.holdMs = int(20000 + random.below(40000));
        // The slow steps start at 200, so a step of 5 can only be the fast choice.
        a.label = a.stepMs == 5 ? QStringLiteral("endless fast body") : QStringLiteral("endless slow body");
        return a;
    }
    case 19:
    case 20: {
        // Announced in full, half sent, then the end.
        HostileAnswer a = whole(200, "OK", type, body, true, QStringLiteral("body cut short"));
        // The head was made from the full body: of 5 bytes announced, 2 are left.
        a.body = body.left(body.size() / 2);
        return a;
    }
    case 21: {
        HostileAnswer a = whole(200, "OK", type, body + HostileImages::garbage(random, 2000), false,
                                QStringLiteral("body longer than announced"));
        // The text replaced must match what whole() wrote, so the garbage has to be exactly 2000
        // bytes long; otherwise nothing is replaced and the length stays true. The connection is
        // kept open, so the surplus can be taken for the start of the next answer.
        a.head.replace("Content-Length: " + QByteArray::number(body.size() + 2000),
                       "Content-Length: " + QByteArray::number(body.size()));
        return a;
    }
    case 22: {
        HostileAnswer a;
        a.head = makeHead(200, "OK", {{"Content-Type", type}, {"Transfer-Encoding", "chunked"}}, true);
        // Either a size of 2^64 - 1, which overflows once anything is added to it, or one that is
        // not hexadecimal.
        a.body = random.chance(2) ? "ffffffffffffffff\r\n" + body : "zz\r\n" + body + "\r\n0\r\n\r\n";
        a.label = QStringLiteral("broken chunks");
        return a;
    }
    case 23: {
        HostileAnswer a;
        a.head = makeHead(200, "OK", {{"Content-Type", type}, {"Transfer-Encoding", "chunked"}}, true);
        // Valid framing, but the label must still be set, or plan() would take the answer for no
        // fault and drop it.
        a.body = chunked(body, int(1 + random.below(2000)));
        a.label = QStringLiteral("chunked");
        return a;
    }
    case 24:
    case 25: {
        const bool gzip = random.chance(2);
        const qint64 inflated = random.chance(2) ? qint64(64) << 20 : qint64(1) << 30;
        // Content-Length counts the packed bytes, so only unpacking shows the real size, 64 or
        // 1024 MiB.
        HostileAnswer a = whole(200, "OK", type, HostileImages::compressedZeros(inflated, gzip), true,
                                QStringLiteral("%1 bomb of %2 MiB").arg(gzip ? "gzip" : "deflate").arg(inflated >> 20));
        a.head.insert(a.head.indexOf("\r\n") + 2,
                      QByteArray("Content-Encoding: ") + (gzip ? "gzip" : "deflate") + "\r\n");
        return a;
    }
    case 26: {
        const bool gzip = random.chance(2);
        const bool broken = random.chance(2);
        QByteArray packed = HostileImages::compressed(body, gzip);
        // Damaged before the head is made, so the announced length is true and only the compressed
        // data is wrong.
        if (broken)
            packed = HostileImages::truncated(packed, random) + HostileImages::garbage(random, 64);
        HostileAnswer a = whole(200, "OK", type, packed, true,
                                QStringLiteral("%1 body%2").arg(gzip ? "gzip" : "deflate", broken ? " broken" : ""));
        a.head.insert(a.head.indexOf("\r\n") + 2,
                      QByteArray("Content-Encoding: ") + (gzip ? "gzip" : "deflate") + "\r\n");
        return a;
    }
    case 27: {
        HostileAnswer a = whole(200, "OK", type, body, true, QStringLiteral("header of 1 MB"));
        a.head.insert(a.head.indexOf("\r\n") + 2, "X-Padding: " + QByteArray(1 << 20, 'p') + "\r\n");
        return a;
    }
    case 28: {
        HostileAnswer a = whole(200, "OK", type, body, true, QStringLiteral("100,000 headers"));
        QByteArray many;
        // Each name is different, so the headers cannot be merged into one; together they come to
        // about 1.2 MB.
        for (int i = 0; i < 100000; ++i)
            many += "X-" + QByteArray::number(i) + ": v\r\n";
        a.head.insert(a.head.indexOf("\r\n") + 2, many);
        return a;
    }
    case 29:
        return whole(200, "OK",
                     random.oneOf(QList<QByteArray>{"text/html", "application/json", "image/jpeg", "",
                                                    "application/octet-stream", "text/xml; charset=x"}),
                     body, true, QStringLiteral("wrong content type"));
    case 30: {
        // HTTP/1.0: no length, the body ends with the connection.
        HostileAnswer a;
        // Not built by makeHead, which would write HTTP/1.1 and a Connection header.
        a.head = "HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\n\r\n";
        a.body = body;
        a.label = QStringLiteral("body to the end of the connection");
        return a;
    }
    case 31: {
        HostileAnswer a = whole(100, "Continue", QByteArray(), QByteArray(), false, QString());
        const HostileAnswer rest = whole(200, "OK", type, body, true, QString());
        // Both heads go out as one, so the client must pass over the first to find the real
        // status.
        a.head = "HTTP/1.1 100 Continue\r\n\r\n" + rest.head;
        a.body = rest.body;
        a.label = QStringLiteral("100 then 200");
        return a;
    }
    default:
        return answer;
    }
}

} // namespace

HostileAnswer HostileAnswer::plan(quint64 seed, const QByteArray& target, const QByteArray& host, quint64 occurrence)
{
    // The same seed, target and occurrence give the same answer, whatever was asked in between. A
    // repeated request has another occurrence and so its own stream: a retry can succeed where the
    // first try failed.
    FuzzRandom random(FuzzRandom::derive(seed, target, occurrence));
    // A redirect's target on this host names the request it moved.
    static const QRegularExpression moved(QStringLiteral("^(?:/moved/[0-9]+)+"));
    const QString original = QString::fromLatin1(target).remove(moved);
    // The host is a filler that makes the target a full URL; only the path and query are read from
    // it.
    const QUrl url(QStringLiteral("http://h") + original);
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    const QByteArray request = item(query, "REQUEST").toLower();
    const bool wmts = item(query, "SERVICE").toUpper() == "WMTS";
    // A capabilities request names no layer: the service's path does ("/relief/wmts"), or "ne".
    QString layer = QString::fromUtf8(item(query, wmts ? "LAYER" : "LAYERS"));
    const QStringList path = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "/relief/wmts" gives "relief", while "/wmts" alone has no layer part and gives "ne".
    if (layer.isEmpty())
        layer = path.size() > 1 ? path.first() : QStringLiteral("ne");

    QString label;
    QByteArray body;
    QByteArray type;
    if (request == "getcapabilities") {
        body = HostileCapabilities::document(random, wmts, layer, &label);
        type = wmts ? "application/xml" : "text/xml";
        label = QStringLiteral("capabilities: ") + label;
    } else if (request == "gettile" || request == "getmap") {
        // A missing or unreadable WIDTH converts to 0 and becomes 1, and 100000 becomes 4096. The
        // height is not read: pictures are square.
        const int size = std::max(1, std::min(4096, item(query, "WIDTH").toInt()));
        const int tileSize = request == "getmap" ? size : 256;
        if (random.below(100) < 60) {
            const QColor colour = QColor::fromHsv(int(random.below(360)), 160, 200);
            body = HostileImages::picture(tileSize, tileSize, colour);
            label = QStringLiteral("tile: good %1 px").arg(tileSize);
        } else {
            body = HostileImages::hostile(random, tileSize, &label);
            label = QStringLiteral("tile: ") + label;
        }
        type = "image/png";
    } else {
        // Returns before the fault draw, so an unknown request gets a plain 404 every time.
        return whole(404, "Not Found", "text/plain", "unknown request", true, QStringLiteral("unknown request"));
    }
    // Capabilities meet more faults: each one is asked for again after a while, not at once.
    if (random.below(100) < (request == "getcapabilities" ? 45u : 35u)) {
        // The body may be hostile already, so both kinds of fault can meet in one answer. As 2
        // draws in 34 give no fault, a tile's 35 in 100 come to about 33.
        HostileAnswer fault = transportFault(random, target, host, type, body);
        if (!fault.label.isEmpty()) {
            // Joins both parts, as in "tile: good 256 px / 404", so the log tells what the body
            // was as well as how it was sent.
            fault.label = label + QStringLiteral(" / ") + fault.label;
            return fault;
        }
    }
    return whole(200, "OK", type, body, random.chance(2), label);
}

} // namespace Fuzz
} // namespace Orbiscan
