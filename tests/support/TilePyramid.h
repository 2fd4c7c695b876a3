#pragma once

// Small local tile pyramids for tests: every tile is filled with a colour that says its level,
// column and row (tileColour), so that a grabbed image tells which tile shows where.

#include <QColor>
#include <QDir>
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
