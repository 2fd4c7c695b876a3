/*
 * Samples three numbers as a unit axis; normalized() leaves a zero vector zero.
 */
#include "CommonAxis.h"

QVector3D CommonAxis::getAxisAt(const MyTime& time) const
{
    double a[3];
    if (!numbersAt(time, 3, a))
        return QVector3D();
    return QVector3D(float(a[0]), float(a[1]), float(a[2])).normalized();
}
