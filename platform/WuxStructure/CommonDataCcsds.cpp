/*
 * Holds one line's values and texts, filled by the file object and then read through converting
 * accessors. Those accessors check the column against the number of values, so an empty or short
 * line gives defaults instead of an access out of range. Writing passes only the values back, not
 * the texts.
 */
#include "CommonDataCcsds.h"

#include "CommonFileCcsds.h"
#include <MyException.h>

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

CommonDataCcsds::CommonDataCcsds() = default;

CommonDataCcsds::~CommonDataCcsds() = default;

bool CommonDataCcsds::isZero() const
{
    // Written as a negated equality so that NaN, which equals nothing, counts as non-zero.
    for (double v : values_)
        if (!(v == 0.0))
            return false;
    return true;
}

QString CommonDataCcsds::toString(int column) const
{
    if (column < 0 || column >= getDimension())
        return QString();
    if (column < texts_.size())
        return texts_.at(column);
    // Without a text, the shortest digits that read back as the same double are used.
    return QString::number(values_[static_cast<size_t>(column)], 'g', QLocale::FloatingPointShortest);
}

double CommonDataCcsds::toDouble(int column) const
{
    if (column < 0 || column >= getDimension())
        return 0.0;
    return values_[static_cast<size_t>(column)];
}

int CommonDataCcsds::toInt(int column) const
{
    const double v = toDouble(column);
    // Converting NaN, infinity or a value too large for int is undefined behaviour, so these give
    // 0 instead.
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0)
        return 0;
    return static_cast<int>(v);
}

QColor CommonDataCcsds::toColor(bool withAlpha) const
{
    if (getDimension() < 3)
        return QColor();
    auto component = [this](int c) {
        const double v = toDouble(c);
        // Rounds to nearest, unlike toInt, then clamps: 127.6 gives 128, 300 gives 255 and -5
        // gives 0.
        return std::isfinite(v) ? qBound(0, static_cast<int>(std::lround(v)), 255) : 0;
    };
    const int alpha = (withAlpha && getDimension() > 3) ? component(3) : 255;
    return QColor(component(0), component(1), component(2), alpha);
}

CcsdsTime_t CommonDataCcsds::readData(CommonFileCcsds* file, unsigned long line)
{
    if (!file)
        throw MyException(
            QCoreApplication::translate("CommonDataCcsds", "No data file to read line %1 from").arg(line));
    // If the read throws, time_ keeps its previous value.
    time_ = file->readRawData(line, values_, texts_);
    return time_;
}

bool CommonDataCcsds::writeData(CommonFileCcsds* file, unsigned long line)
{
    return file && file->writeRawData(line, values_);
}

void CommonDataCcsds::throwOnNull() const
{
    // Empty texts are valid, since purely numeric lines carry none.
    if (!texts_.isEmpty() && texts_.size() != getDimension())
        throw MyException(
            QCoreApplication::translate("CommonDataCcsds", "Invalid data in %1").arg(QStringLiteral("throwOnNull")));
}
