#pragma once

#include "Geometry/Transform.h"

namespace Orbiscan {
namespace Geometry {

//! A node that turns its frame: the quaternion is the own frame's orientation in the parent's.
class Rotation : public Transform
{
public:
    Rotation() = default;
    ~Rotation() override;

    QVector3D inverseTransformPoint(const QVector3D& point) const override;
    QVector3D transformPoint(const QVector3D& point) const override;
    QQuaternion inverseTransformOrientation(const QQuaternion& orientation) const override;
    QQuaternion transformOrientation(const QQuaternion& orientation) const override;

    void setQuaternion(const QQuaternion& quaternion) { quaternion_ = quaternion; }
    const QQuaternion& getQuaternion() const { return quaternion_; }

private:
    QQuaternion quaternion_;
};

} // namespace Geometry
} // namespace Orbiscan
