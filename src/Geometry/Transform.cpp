#include "Geometry/Transform.h"

#include <MyException.h>

namespace Orbiscan {
namespace Geometry {

Transform::~Transform() = default;

Transform* Transform::setParent(Transform* parent)
{
    parent_ = parent;
    return parent_;
}

Transform* Transform::setAsRoot()
{
    root_ = true;
    Transform* below = this;
    Transform* node = parent_;
    while (node != nullptr) {
        node->child_ = below;
        below = node;
        node = node->parent_;
    }
    return below;
}

QVector3D Transform::toRoot(const QVector3D& point) const
{
    QVector3D p = point;
    const Transform* node = this;
    // A node on the root's path always turns down; any other node climbs until it meets it.
    while (!node->root_) {
        if (node->child_ != nullptr) {
            node = node->child_;
            p = node->inverseTransformPoint(p);
        } else if (node->parent_ != nullptr) {
            p = node->transformPoint(p);
            node = node->parent_;
        } else {
            throw MyException(QStringLiteral("Unlinked transformation"));
        }
    }
    return p;
}

QVector3D Transform::directionToRoot(const QVector3D& direction) const
{
    // The node's axes in the root frame, gathered node by node as toRoot does for points.
    QQuaternion axes;
    const Transform* node = this;
    while (!node->root_) {
        if (node->child_ != nullptr) {
            node = node->child_;
            axes = node->inverseTransformOrientation(axes);
        } else if (node->parent_ != nullptr) {
            axes = node->transformOrientation(axes);
            node = node->parent_;
        } else {
            throw MyException(QStringLiteral("Unlinked transformation"));
        }
    }
    return axes.rotatedVector(direction);
}

bool Transform::isPlacedToRoot() const
{
    // The nodes toRoot maps through: each one climbed from, each one descended to.
    const Transform* node = this;
    while (!node->root_) {
        if (node->child_ != nullptr) {
            node = node->child_;
            if (!node->placed_) {
                return false;
            }
        } else if (node->parent_ != nullptr) {
            if (!node->placed_) {
                return false;
            }
            node = node->parent_;
        } else {
            // Unlinked: toRoot has no way to give; nothing on the way walked was refused.
            return true;
        }
    }
    return true;
}

} // namespace Geometry
} // namespace Orbiscan
