#pragma once

#include "CommonValue.h"

#include <QVector3D>

/*!
 * \brief A rotation axis (x, y, z), the first value of an axis-and-angle orientation (kind 4).
 * A constant, a data file or a stream of 3 number(s) per datum, like every value.
 */
class CommonAxis : public CommonValue
{
public:
    explicit CommonAxis(CommonProject* project)
        : CommonValue(project)
    {
    }

    int getStreamDimension() const override { return 3; }
    //! \brief The unit axis at \a time (the zero vector without data).
    QVector3D getAxisAt(const MyTime& time) const;
};
