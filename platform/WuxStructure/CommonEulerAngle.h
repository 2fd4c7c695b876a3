#pragma once

#include "CommonValue.h"

/*!
 * \brief Euler angles in degrees (a1, a2, a3): the rotation about z by a1, then about the new y by a2, then about the new x by a3 (orientation kind 2).
 * A constant, a data file or a stream of 3 number(s) per datum, like every value.
 */
class CommonEulerAngle : public CommonValue
{
public:
    explicit CommonEulerAngle(CommonProject* project)
        : CommonValue(project)
    {
    }

    int getStreamDimension() const override { return 3; }
    QQuaternion getRotationAt(const MyTime& time) const override;
};
