#include "CommonAltAzCoordinate.h"

QQuaternion CommonAltAzCoordinate::getRotationAt(const MyTime& time) const
{
    double a[2]; // elevation, azimuth
    if (!numbersAt(time, 2, a))
        return QQuaternion();
    // Up is a negative turn about y when x points at the horizon.
    return QQuaternion::fromAxisAndAngle(0, 0, 1, float(a[1])) * QQuaternion::fromAxisAndAngle(0, 1, 0, float(-a[0]));
}
