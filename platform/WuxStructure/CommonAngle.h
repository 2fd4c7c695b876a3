#pragma once

#include "CommonValue.h"

/*!
 * \brief An angle in degrees, the second value of an axis-and-angle orientation (kind 4).
 * A constant, a data file or a stream of 1 number(s) per datum, like every value.
 */
class CommonAngle : public CommonValue
{
public:
    explicit CommonAngle(CommonProject* project)
        : CommonValue(project)
    {
    }

    int getStreamDimension() const override { return 1; }
    //! \brief The angle at \a time, degrees (0 without data).
    double getAngleAt(const MyTime& time) const;
};
