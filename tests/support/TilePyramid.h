#pragma once

// Small local tile pyramids for tests: every tile is filled with a colour that says its level,
// column and row (tileColour), so that a grabbed image tells which tile shows where.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cmath>

namespace TilePyramid {

inline QColor tileColour(int level, int column, int row)
{
    return QColor(40 + 50 * level, 8 + 16 * (column % 16), 8 + 16 * (row % 16));
}

inline QString tilePath(const QString& root, int level, int column, int row, const QString& format)
{
    return QStringLiteral("%1/level%2/tx_%3_%4.%5").arg(root).arg(level).arg(column).arg(row).arg(format);
}

//! Writes one tile of size pixels; false when it could not be written.
inline bool writeTile(const QString& root, int level, int column, int row, int size,
                      const QString& format = QStringLiteral("png"))
{
    QDir().mkpath(QStringLiteral("%1/level%2").arg(root).arg(level));
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(tileColour(level, column, row));
    return image.save(tilePath(root, level, column, row, format), format.toLatin1().constData());
}

/*!
 * The bytes of a PNG file that says it is width x height pixels and holds no picture: what a
 * reader learns from its header alone (a tile too large to decode, without the test decoding it).
 */
inline QByteArray pngHeader(quint32 width, quint32 height)
{
    auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xffffffffu;
        for (const char byte : bytes) {
            c ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xffffffffu;
    };
    auto big = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        return big(quint32(data.size())) + type + data + big(crc(type + data));
    };
    // 8 bits per channel, RGB, no interlace.
    const QByteArray header = big(width) + big(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray()) +
           chunk("IEND", QByteArray());
}

//! Writes pngHeader(width, height) at path.
inline bool writePngHeader(const QString& path, quint32 width, quint32 height)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pngHeader(width, height)) > 0;
}

/*!
 * Writes levels 0 to lastLevel of a pyramid over a scene aspectRatio times wider than high
 * (2 for equirectangular maps): level l has 2^l rows and ceil(2^l x aspectRatio) columns.
 */
inline bool writePyramid(const QString& root, int lastLevel, int size, double aspectRatio = 2.0,
                         const QString& format = QStringLiteral("png"))
{
    for (int level = 0; level <= lastLevel; ++level) {
        const int rows = 1 << level;
        const int columns = int(std::ceil(rows * aspectRatio));
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row)
                if (!writeTile(root, level, column, row, size, format))
                    return false;
    }
    return true;
}

} // namespace TilePyramid
