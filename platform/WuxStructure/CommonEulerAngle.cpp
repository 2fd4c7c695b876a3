/*
 * Multiplies the z, y and x rotations, so a vector turns about x first; unreadable numbers give
 * identity.
 */
#include "CommonEulerAngle.h"

QQuaternion CommonEulerAngle::getRotationAt(const MyTime& time) const
{
    double a[3];
    if (!numbersAt(time, 3, a))
        return QQuaternion();
    return QQuaternion::fromAxisAndAngle(0, 0, 1, float(a[0])) * QQuaternion::fromAxisAndAngle(0, 1, 0, float(a[1])) *
           QQuaternion::fromAxisAndAngle(1, 0, 0, float(a[2]));
}
