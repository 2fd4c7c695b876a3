/*
 * Turns four sampled numbers, an axis and degrees, into a rotation.
 */
#include "CommonAxisAngle.h"

#include <QVector3D>

QQuaternion CommonAxisAngle::getRotationAt(const MyTime& time) const
{
    double a[4];
    if (!numbersAt(time, 4, a))
        return QQuaternion();
    const QVector3D axis{float(a[0]), float(a[1]), float(a[2])};
    // A zero axis has no direction to turn about, so it gives the identity.
    if (axis.isNull())
        return QQuaternion();
    return QQuaternion::fromAxisAndAngle(axis.normalized(), float(a[3]));
}
