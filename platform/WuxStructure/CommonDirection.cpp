/*
 * Reads a direction's three numbers and returns the shortest rotation from the x axis, or identity
 * for unreadable or zero vectors.
 */
#include "CommonDirection.h"

#include <QVector3D>

QQuaternion CommonDirection::getRotationAt(const MyTime& time) const
{
    double a[3];
    if (!numbersAt(time, 3, a))
        return QQuaternion();
    const QVector3D d{float(a[0]), float(a[1]), float(a[2])};
    if (d.isNull())
        return QQuaternion();
    return QQuaternion::rotationTo(QVector3D(1, 0, 0), d.normalized());
}
