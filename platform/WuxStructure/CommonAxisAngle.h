#pragma once

#include "CommonValue.h"

/*!
 * \brief An axis and an angle in one value (x, y, z, angle in degrees); an axis-and-angle orientation (kind 4) may hold it alone.
 * A constant, a data file or a stream of 4 number(s) per datum, like every value.
 */
class CommonAxisAngle : public CommonValue
{
public:
    explicit CommonAxisAngle(CommonProject* project)
        : CommonValue(project)
    {
    }

    int getStreamDimension() const override { return 4; }
    QQuaternion getRotationAt(const MyTime& time) const override;
};
