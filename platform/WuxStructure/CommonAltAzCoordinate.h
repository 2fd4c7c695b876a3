#pragma once

#include "CommonValue.h"

/*!
 * \brief An elevation and an azimuth in degrees (azimuth about z from x towards y, elevation up from the x-y plane): the rotation taking the x axis onto that direction, azimuth first (orientation kind 16).
 * A constant, a data file or a stream of 2 number(s) per datum, like every value.
 */
class CommonAltAzCoordinate : public CommonValue
{
public:
    explicit CommonAltAzCoordinate(CommonProject* project)
        : CommonValue(project)
    {
    }

    int getStreamDimension() const override { return 2; }
    QQuaternion getRotationAt(const MyTime& time) const override;
};
