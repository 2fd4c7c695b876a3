#pragma once

#include <QQuaternion>
#include <QVector3D>

#include <vector>

namespace Orbiscan {
namespace Geometry {

class Transform;

/*!
 * The way Transform::toRoot maps a point from a node to the root, with the offsets and
 * quaternions the nodes on it hold when it is taken. It maps points later as toRoot would have
 * then, to the bit, whatever the nodes hold meanwhile, and on any thread: the frames of an
 * instant are taken once on the GUI thread, and the workers place many points through them.
 *
 * Life: empty (the identity) until take; taken again for another node or instant.
 */
class RootWalk
{
public:
    /*!
     * Takes the way from \a node as the tree and its nodes stand now.
     * \return false, the walk left empty, when the node is unlinked or the way passes a node of
     * another kind than a translation, a rotation or the tree's identity top
     */
    bool take(const Transform& node);
    //! A point of the node's frame in the root frame (Transform::toRoot, the nodes as taken).
    QVector3D toRoot(const QVector3D& point) const;
    //! Whether every node the way maps through was placed (Transform::isPlacedToRoot) when taken.
    bool isPlaced() const { return placed_; }

private:
    enum class Kind { Translate, Untranslate, Rotate, Unrotate };
    struct Step
    {
        Kind kind;
        QVector3D offset;
        QQuaternion quaternion;
    };
    std::vector<Step> steps_;
    bool placed_ = true;
};

} // namespace Geometry
} // namespace Orbiscan
