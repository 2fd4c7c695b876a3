#include "Geometry/Transform.h"

#include "Geometry/TransformChain.h"

#include <MyException.h>

#include <vector>

namespace Orbiscan {
namespace Geometry {

std::atomic<quint64> Transform::links_{1};
std::atomic<int> Transform::unplaced_{0};

Transform::~Transform()
{
    if (!placed_) {
        --unplaced_;
    }
    // Chains taken through this node name it: none is built on them any more.
    if (chain_) {
        linksChanged();
    }
}

void Transform::linksChanged()
{
    ++links_;
}

Transform* Transform::setParent(Transform* parent)
{
    // A node without a current chain has none below it either: a node's chain is taken with
    // its parent's. So linking a new node (the common case while a project starts) keeps them.
    if (chain_ && chainLinks_ == links_) {
        linksChanged();
    }
    parent_ = parent;
    return parent_;
}

void Transform::setOwner(Carto::Updatable* owner)
{
    // A kept chain names the owner it was taken with.
    if (owner != owner_ && chain_ && chainLinks_ == links_) {
        linksChanged();
    }
    owner_ = owner;
}

std::shared_ptr<const TransformChain> Transform::chain()
{
    const quint64 now = links_;
    // The nodes from here up that have no current chain, then their chains from the top down.
    std::vector<Transform*> missing;
    Transform* node = this;
    while (node != nullptr && !(node->chain_ && node->chainLinks_ == now)) {
        missing.push_back(node);
        node = node->parent_;
    }
    std::shared_ptr<const TransformChain> up = node != nullptr ? node->chain_ : nullptr;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        up = std::make_shared<const TransformChain>(*it, std::move(up));
        (*it)->chain_ = up;
        (*it)->chainLinks_ = now;
    }
    return chain_;
}

void Transform::setPlaced(bool placed)
{
    if (placed == placed_) {
        return;
    }
    placed_ = placed;
    if (placed) {
        --unplaced_;
    } else {
        ++unplaced_;
    }
}

Transform* Transform::setAsRoot()
{
    linksChanged();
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
    const bool linked = walkToRoot([&p](const Transform* node, bool inverse) {
        p = inverse ? node->inverseTransformPoint(p) : node->transformPoint(p);
        return true;
    });
    if (!linked)
        throw MyException(QStringLiteral("Unlinked transformation"));
    return p;
}

QVector3D Transform::directionToRoot(const QVector3D& direction) const
{
    // The node's axes in the root frame, gathered node by node as toRoot does for points.
    QQuaternion axes;
    const bool linked = walkToRoot([&axes](const Transform* node, bool inverse) {
        axes = inverse ? node->inverseTransformOrientation(axes) : node->transformOrientation(axes);
        return true;
    });
    if (!linked)
        throw MyException(QStringLiteral("Unlinked transformation"));
    return axes.rotatedVector(direction);
}

bool Transform::isPlacedToRoot() const
{
    // Nodes are placed but for a few ticks of broken data: no walk then, however deep the tree.
    if (unplaced_.load(std::memory_order_relaxed) == 0) {
        return true;
    }
    // The nodes toRoot maps through: each one climbed from, each one descended to. Of an
    // unlinked node, toRoot has no way to give: nothing on the way walked was refused.
    bool placed = true;
    walkToRoot([&placed](const Transform* node, bool) {
        placed = node->placed_;
        return placed;
    });
    return placed;
}

} // namespace Geometry
} // namespace Orbiscan
