#pragma once

#include <QVector3D>

#include <cmath>
#include <limits>

//! \brief Whether \a value is a finite number within the range of a float.
inline bool fitsSinglePrecision(double value)
{
    return std::fabs(value) <= double(std::numeric_limits<float>::max());
}

/*!
 * \brief \a value in single precision, the precision of the program's positions.
 *
 * A value past the range of a float becomes the infinity of its sign (a plain conversion would
 * be undefined there) and NaN stays NaN, so that the reader of the result can tell that the
 * data give no usable number.
 */
inline float toSinglePrecision(double value)
{
    const float infinity = std::numeric_limits<float>::infinity();
    if (!std::isnan(value) && !fitsSinglePrecision(value))
        return value > 0.0 ? infinity : -infinity;
    return static_cast<float>(value);
}

//! \brief The three values in single precision, as toSinglePrecision converts each.
inline QVector3D toSinglePrecision(double x, double y, double z)
{
    return QVector3D(toSinglePrecision(x), toSinglePrecision(y), toSinglePrecision(z));
}
