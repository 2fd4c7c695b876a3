#pragma once

#include "CommonValue.h"

/*!
 * \brief A direction (x, y, z): the shortest rotation taking the x axis onto it (orientation kind 8).
 * A constant, a data file or a stream of 3 number(s) per datum, like every value.
 */
class CommonDirection : public CommonValue
{
public:
    explicit CommonDirection(CommonProject* project)
        : CommonValue(project)
    {
    }

    int getStreamDimension() const override { return 3; }
    QQuaternion getRotationAt(const MyTime& time) const override;
};
