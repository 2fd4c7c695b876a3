/*
 * Maps points and orientations between a node's own frame and its parent's with one quaternion,
 * used as it stands towards the parent and conjugated on the way back.
 */
#include "Geometry/Rotation.h"

namespace Orbiscan {
namespace Geometry {

Rotation::~Rotation() = default;

QVector3D Rotation::inverseTransformPoint(const QVector3D& point) const
{
    // The conjugate undoes the turn only while the quaternion has unit length.
    return quaternion_.conjugated().rotatedVector(point);
}

QVector3D Rotation::transformPoint(const QVector3D& point) const
{
    return quaternion_.rotatedVector(point);
}

QQuaternion Rotation::inverseTransformOrientation(const QQuaternion& orientation) const
{
    return quaternion_.conjugated() * orientation;
}

QQuaternion Rotation::transformOrientation(const QQuaternion& orientation) const
{
    return quaternion_ * orientation;
}

} // namespace Geometry
} // namespace Orbiscan
