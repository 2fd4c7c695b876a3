/*
 * Makes the bytes of good and damaged tiles, writing PNG, GIF and ICO containers by hand. The
 * private helpers build on each other: deflateOnce compresses, zeroStream repeats its output into
 * long runs of zeros, and pngChunk and pngHeader wrap these as a PNG. For other formats, declaring
 * writes false sizes into a small real picture or a few lines of text. hostile draws one kind of
 * tile and names it in its label. Nothing is kept between calls except what MadeOnce stores.
 */
#include "HostileImages.h"

#include "FuzzRandom.h"
#include "MadeOnce.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

#include <zlib.h>

namespace Orbiscan {
namespace Fuzz {

namespace {

void appendBigEndian(QByteArray& bytes, quint32 value)
{
    char buffer[4];
    qToBigEndian(value, buffer);
    bytes.append(buffer, 4);
}

// The length counts the data alone, while the checksum covers type and data, hence the joined
// copy. type must hold at least four characters.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    appendBigEndian(chunk, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    chunk += typed;
    appendBigEndian(chunk, quint32(crc32(0L, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    return chunk;
}

QByteArray pngHeader(quint32 width, quint32 height, quint8 bitDepth, quint8 colourType)
{
    QByteArray ihdr;
    appendBigEndian(ihdr, width);
    appendBigEndian(ihdr, height);
    // The header data must be 13 bytes: two sizes of 4, the depth, the colour type, then zeros for
    // the standard compression and filter and for no interlacing.
    ihdr.append(char(bitDepth)).append(char(colourType)).append(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
}

// \a input deflated in one go, ended with \a flush, with the window bits of zlib's deflateInit2
// (15 a zlib stream, 31 a gzip member, -15 raw).
QByteArray deflateOnce(const QByteArray& input, int windowBits, int flush)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound reckons with Z_FINISH; a full flush adds a marker of its own, for which the 64
    // spare bytes leave room. The output must fit in one go, as deflate is not called again.
    QByteArray out(int(deflateBound(&stream, uLong(input.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, flush);
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// \a total zero bytes, compressed: a zlib stream, or a gzip member when \a gzip. Made without
// compressing them all: after a full flush the compressor starts afresh, so every further MiB
// of zeros compresses to the same bytes, and the checksums of zeros are computed from their
// count. A gigabyte is then a megabyte made at once.
QByteArray zeroStream(qint64 total, bool gzip)
{
    const qint64 piece = qint64(1) << 20;
    const QByteArray zeros(int(piece), '\0');
    const qint64 whole = total / piece;
    // A full flush ends on a byte boundary, so the raw pieces can be joined as they are. Only the
    // last one ends the stream, so it is made even when the remainder is 0. For example,
    // 768,016,000 bytes give 732 repeated pieces and a last one of 458,368.
    const QByteArray body = deflateOnce(zeros, -15, Z_FULL_FLUSH).repeated(int(whole)) +
                            deflateOnce(zeros.left(int(total % piece)), -15, Z_FINISH);
    QByteArray out;
    if (gzip) {
        out = QByteArray::fromHex("1f8b0800000000000203") + body;
        const uLong pieceCrc = crc32(0L, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(piece));
        uLong crc = 0;
        // Each step joins the checksum so far with that of the next piece, given its length, so
        // the zeros are not read again.
        for (qint64 i = 0; i < whole; ++i)
            crc = crc32_combine(crc, pieceCrc, z_off_t(piece));
        crc = crc32_combine(crc, crc32(0L, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(total % piece)),
                            z_off_t(total % piece));
        char buffer[4];
        qToLittleEndian(quint32(crc), buffer);
        out.append(buffer, 4);
        qToLittleEndian(quint32(total & 0xFFFFFFFF), buffer);
        out.append(buffer, 4);
    } else {
        out = QByteArray::fromHex("78da") + body;
        // Adler-32 of zeros: its first sum stays 1, its second counts the bytes.
        appendBigEndian(out, (quint32(total % 65521) << 16) | 1u);
    }
    return out;
}

// Changes a copy and returns it, so the caller must take the result. When two bytes do not fit at
// that place, the array comes back unchanged; at must not be negative.
QByteArray put16(QByteArray bytes, int at, quint16 value, bool bigEndian)
{
    if (at + 2 > bytes.size())
        return bytes;
    char buffer[2];
    if (bigEndian)
        qToBigEndian(value, buffer);
    else
        qToLittleEndian(value, buffer);
    bytes[at] = buffer[0];
    bytes[at + 1] = buffer[1];
    return bytes;
}

QByteArray put32(QByteArray bytes, int at, quint32 value)
{
    if (at + 4 > bytes.size())
        return bytes;
    char buffer[4];
    qToLittleEndian(value, buffer);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = buffer[i];
    return bytes;
}

} // namespace

QByteArray HostileImages::picture(int width, int height, const QColor& colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    // Pictures of 4 pixels or fewer on a side stay plain. The painter lives in this block so that
    // it has let go of the image before the image is saved.
    if (width > 4 && height > 4) {
        QPainter painter(&image);
        painter.setPen(colour.darker(160));
        painter.drawRect(0, 0, width - 1, height - 1);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray HostileImages::blankPng(quint32 width, quint32 height, bool colour)
{
    return MadeOnce::get(QStringLiteral("blank %1 %2 %3").arg(width).arg(height).arg(colour), [=] {
        // Rows of 1-bit pixels are rounded up to whole bytes: 15 pixels take (15 + 7) / 8 = 2. A
        // 16000-pixel square needs 32,016,000 bytes in grey and 768,016,000 in colour.
        const qint64 rowBytes = colour ? qint64(width) * 3 : (qint64(width) + 7) / 8;
        // Each row: its filter byte (0, none) and its pixels, all zero.
        const QByteArray data = zeroStream((rowBytes + 1) * qint64(height), false);
        return pngHeader(width, height, colour ? 8 : 1, colour ? 2 : 0) + pngChunk("IDAT", data) +
               pngChunk("IEND", QByteArray());
    });
}

QByteArray HostileImages::declaringPng(quint32 width, quint32 height)
{
    // These 36 bytes are less than one row once the width reaches 12, as such a row takes 3 * 12 +
    // 1 = 37 bytes.
    const QByteArray rows = zeroStream(4 * 9, false);
    return pngHeader(width, height, 8, 2) + pngChunk("IDAT", rows) + pngChunk("IEND", QByteArray());
}

QByteArray HostileImages::declaring(const QByteArray& format, quint32 width, quint32 height)
{
    // JPEG and GIF hold sizes in 16 bits. Clamping keeps a large size large: 100000 becomes 65535,
    // where a plain cast would leave 34464.
    const quint16 w16 = quint16(std::min<quint32>(width, 65535));
    const quint16 h16 = quint16(std::min<quint32>(height, 65535));
    if (format == "png")
        return declaringPng(width, height);
    if (format == "jpg" || format == "jpeg") {
        QByteArray bytes = picture(8, 8, Qt::red, "jpg");
        // The frame header (SOF0 to SOF2): its height, then its width, big-endian.
        for (int i = 2; i + 9 < bytes.size(); ++i) {
            // Counted from i, the marker takes two bytes, the length two and the precision one,
            // which puts the height at i + 5 and the width at i + 7. If no frame header is found,
            // the picture is returned unchanged.
            const auto marker = quint8(bytes.at(i + 1));
            if (quint8(bytes.at(i)) == 0xFF && marker >= 0xC0 && marker <= 0xC2) {
                bytes = put16(bytes, i + 5, h16, true);
                return put16(bytes, i + 7, w16, true);
            }
        }
        return bytes;
    }
    if (format == "gif") {
        // Qt writes no GIF: the smallest one there is, one pixel with its one image, by hand.
        QByteArray bytes = QByteArray::fromHex("47494638396101000100800000ffffff000000"
                                               "21f90401000000002c00000000010001000002024401003b");
        // The size stands twice, in the screen descriptor and in the image descriptor, and both
        // are changed so that they agree. The search for the second starts at 13, past the
        // signature and the screen descriptor.
        bytes = put16(bytes, 6, w16, false);
        bytes = put16(bytes, 8, h16, false);
        const int descriptor = bytes.indexOf(char(0x2C), 13);
        if (descriptor > 0) {
            bytes = put16(bytes, descriptor + 5, w16, false);
            bytes = put16(bytes, descriptor + 7, h16, false);
        }
        return bytes;
    }
    if (format == "bmp") {
        QByteArray bytes = picture(8, 8, Qt::red, "bmp");
        // Both fields are signed in the format, so 4294967295 is read as -1. They follow the
        // 14-byte file header and the 4 bytes of the next header's length.
        bytes = put32(bytes, 18, width);
        return put32(bytes, 22, height);
    }
    if (format == "ppm")
        return QStringLiteral("P6\n%1 %2\n255\n").arg(width).arg(height).toLatin1() + QByteArray(64, '\x7f');
    if (format == "xpm")
        return QStringLiteral("/* XPM */\nstatic char *tile[] = {\n\"%1 %2 1 1\",\n\"a c #ff0000\",\n\"aaaa\"\n};\n")
            .arg(width)
            .arg(height)
            .toLatin1();
    if (format == "ico") {
        // One entry holding a PNG: the entry's own sizes are bytes (0 means 256), the PNG's are not.
        const QByteArray png = declaringPng(width, height);
        QByteArray bytes = QByteArray::fromHex("000001000100");
        bytes += QByteArray::fromHex("0000000001002000");
        // put32 changes a copy, so these four zeros serve for both fields. The second field is the
        // PNG's offset: 6 bytes of file header and 16 of the one entry make 22.
        QByteArray size(4, '\0');
        bytes += put32(size, 0, quint32(png.size()));
        bytes += put32(size, 0, 22);
        return bytes + png;
    }
    return QByteArray();
}

QByteArray HostileImages::truncated(const QByteArray& bytes, FuzzRandom& random)
{
    return bytes.left(int(random.below(quint64(std::max(1, bytes.size())))));
}

QByteArray HostileImages::garbage(FuzzRandom& random, int size)
{
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random.below(256));
    return bytes;
}

QByteArray HostileImages::compressedZeros(qint64 inflatedBytes, bool gzip)
{
    // The key starts with a word of its own because blankPng keeps its pictures in the same store.
    return MadeOnce::get(QStringLiteral("zeros %1 %2").arg(inflatedBytes).arg(gzip),
                         [=] { return zeroStream(inflatedBytes, gzip); });
}

QByteArray HostileImages::compressed(const QByteArray& bytes, bool gzip)
{
    return deflateOnce(bytes, gzip ? 31 : 15, Z_FINISH);
}

// Two of the sixteen numbers lead to false declared sizes. label is written in every case, so it
// must not be null. A tileSize of 0 or less counts as 1.
QByteArray HostileImages::hostile(FuzzRandom& random, int tileSize, QString* label)
{
    const int size = std::max(1, tileSize);
    // Past the bounds a tile may have, up to what the framework's readers refuse themselves.
    const QList<quint32> absurd{0u, 1u, 4097u, 20000u, 40000u, 65000u, 65535u, 100000u, 2147483647u, 4294967295u};
    switch (random.below(16)) {
    case 0:
        *label = QStringLiteral("empty");
        return QByteArray();
    case 1:
        *label = QStringLiteral("garbage");
        return garbage(random, int(1 + random.below(65536)));
    case 2:
        *label = QStringLiteral("cut picture");
        return truncated(picture(size, size, Qt::darkGreen), random);
    case 3:
    case 4: {
        const QByteArray format = random.oneOf(QList<QByteArray>{"png", "jpg", "gif", "bmp", "ppm", "xpm", "ico"});
        const quint32 w = random.oneOf(absurd);
        const quint32 h = random.chance(3) ? 1u : random.oneOf(absurd);
        *label = QStringLiteral("%1 declaring %2 x %3").arg(QString::fromLatin1(format)).arg(w).arg(h);
        return declaring(format, w, h);
    }
    case 5: {
        const QList<QPair<quint32, quint32>> tiny{{1, 1}, {1, 40000}, {40000, 1}, {2, 2}, {15, 15}};
        const auto wh = random.oneOf(tiny);
        *label = QStringLiteral("png %1 x %2").arg(wh.first).arg(wh.second);
        return blankPng(wh.first, wh.second, false);
    }
    case 6: {
        const bool colour = random.chance(2);
        *label = QStringLiteral("png 16000 x 16000 (%1)").arg(colour ? "colour" : "grey");
        return blankPng(16000, 16000, colour);
    }
    case 7: {
        const quint32 side = random.oneOf(QList<quint32>{4096, 4097, 8192});
        *label = QStringLiteral("png %1 x %1").arg(side);
        return blankPng(side, side, true);
    }
    case 8: {
        // For a tile of 256 the last size is 256 x 129; the + 1 keeps its height above 0 when size
        // is 1.
        const QList<QPair<int, int>> other{{512, 512}, {300, 200}, {size * 2, size * 2}, {size, size / 2 + 1}};
        const auto wh = random.oneOf(other);
        *label = QStringLiteral("picture %1 x %2").arg(wh.first).arg(wh.second);
        return picture(wh.first, wh.second, Qt::darkCyan);
    }
    case 9: {
        const char* format = random.chance(2) ? "jpg" : "bmp";
        *label = QStringLiteral("picture in %1").arg(QLatin1String(format));
        return picture(size, size, Qt::darkMagenta, format);
    }
    case 10:
        *label = QStringLiteral("html page");
        return QByteArrayLiteral("<!DOCTYPE html><html><head><title>Login</title></head><body><form>Sign in to see "
                                 "this map</form></body></html>");
    case 11:
        *label = QStringLiteral("exception report");
        return QByteArrayLiteral(
            "<?xml version=\"1.0\"?><ServiceExceptionReport version=\"1.3.0\"><ServiceException code=\"InvalidFormat\">"
            "the format is not served</ServiceException></ServiceExceptionReport>");
    case 12:
        *label = QStringLiteral("exception report of 1 MB");
        return QByteArrayLiteral("<?xml version=\"1.0\"?><ows:ExceptionReport xmlns:ows=\"x\"><ows:Exception>"
                                 "<ows:ExceptionText>") +
               QByteArray(1 << 20, 'e') +
               QByteArrayLiteral("</ows:ExceptionText></ows:Exception></ows:ExceptionReport>");
    case 13: {
        QByteArray bytes = picture(size, size, Qt::darkYellow);
        // The loop includes 0, so at least one byte is written. A place can come up twice, and a
        // new value can equal the old one.
        for (int i = int(random.below(20)); i >= 0; --i)
            bytes[int(random.below(quint64(bytes.size())))] = char(random.below(256));
        *label = QStringLiteral("picture with bytes changed");
        return bytes;
    }
    case 14:
        *label = QStringLiteral("png with a second header");
        // The second PNG starts after the first one's IEND chunk, with a signature of its own.
        return declaringPng(quint32(size), quint32(size)) + blankPng(100000, 1, false);
    default:
        *label = QStringLiteral("json");
        return QByteArrayLiteral("{\"error\": \"not found\", \"tile\": null}");
    }
}

} // namespace Fuzz
} // namespace Orbiscan
