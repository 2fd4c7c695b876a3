/*
 * Maps points between a node's frame and its parent's by adding the offset, or subtracting it on
 * the way back.
 */
#include "Geometry/Translation.h"

namespace Orbiscan {
namespace Geometry {

Translation::~Translation() = default;

QVector3D Translation::inverseTransformPoint(const QVector3D& point) const
{
    return point - offset_;
}

QVector3D Translation::transformPoint(const QVector3D& point) const
{
    return point + offset_;
}

QQuaternion Translation::inverseTransformOrientation(const QQuaternion& orientation) const
{
    // A shift leaves the axes parallel to the parent's, so orientations are equal in both frames.
    return orientation;
}

QQuaternion Translation::transformOrientation(const QQuaternion& orientation) const
{
    return orientation;
}

} // namespace Geometry
} // namespace Orbiscan
