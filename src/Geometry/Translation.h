#pragma once

#include "Geometry/Transform.h"

namespace Orbiscan {
namespace Geometry {

//! A node that shifts its frame by an offset given in the parent frame (kilometres).
class Translation : public Transform
{
public:
    Translation() = default;
    ~Translation() override;

    QVector3D inverseTransformPoint(const QVector3D& point) const override;
    QVector3D transformPoint(const QVector3D& point) const override;
    QQuaternion inverseTransformOrientation(const QQuaternion& orientation) const override;
    QQuaternion transformOrientation(const QQuaternion& orientation) const override;

    void setOffset(const QVector3D& offset) { offset_ = offset; }
    const QVector3D& getOffset() const { return offset_; }

private:
    QVector3D offset_;
};

} // namespace Geometry
} // namespace Orbiscan
