/*
 * Returns points and orientations as they came, in both directions, so a way through this node
 * gives the same result whether its step is applied or left out.
 */
#include "Geometry/RootTransform.h"

namespace Orbiscan {
namespace Geometry {

RootTransform::~RootTransform() = default;

QVector3D RootTransform::inverseTransformPoint(const QVector3D& point) const
{
    return point;
}

QVector3D RootTransform::transformPoint(const QVector3D& point) const
{
    return point;
}

QQuaternion RootTransform::inverseTransformOrientation(const QQuaternion& orientation) const
{
    return orientation;
}

QQuaternion RootTransform::transformOrientation(const QQuaternion& orientation) const
{
    return orientation;
}

} // namespace Geometry
} // namespace Orbiscan
