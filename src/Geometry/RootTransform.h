#pragma once

#include "Geometry/Transform.h"

namespace Orbiscan {
namespace Geometry {

//! The identity node at the top of the project's tree (parent of the stars and the sun).
class RootTransform : public Transform
{
public:
    RootTransform() = default;
    ~RootTransform() override;

    QVector3D inverseTransformPoint(const QVector3D& point) const override;
    QVector3D transformPoint(const QVector3D& point) const override;
    QQuaternion inverseTransformOrientation(const QQuaternion& orientation) const override;
    QQuaternion transformOrientation(const QQuaternion& orientation) const override;
};

} // namespace Geometry
} // namespace Orbiscan
