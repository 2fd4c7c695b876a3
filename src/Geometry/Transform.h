#pragma once

#include <QQuaternion>
#include <QVector3D>

#include <atomic>
#include <memory>

namespace Orbiscan {
namespace Carto {
class Updatable;
}

namespace Geometry {

class TransformChain;

/*!
 * A node of the geometrical tree: it maps points and orientations of its own frame into its
 * parent's frame.
 *
 * Life of a tree: entities link their nodes with setParent while the project initialises;
 * the scene reference then calls setAsRoot once, which adds child links from the top of the
 * tree down to the root so that toRoot can climb from any node to that path and descend to
 * the root. Offsets and quaternions change on every geometry pass; the links stay. Nodes
 * never own one another.
 */
class Transform
{
public:
    Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    virtual ~Transform();

    //! A point of the parent frame in this node's frame.
    virtual QVector3D inverseTransformPoint(const QVector3D& point) const = 0;
    //! A point of this node's frame in the parent frame.
    virtual QVector3D transformPoint(const QVector3D& point) const = 0;
    //! An orientation given in the parent frame, expressed in this node's frame.
    virtual QQuaternion inverseTransformOrientation(const QQuaternion& orientation) const = 0;
    //! An orientation given in this node's frame, expressed in the parent frame.
    virtual QQuaternion transformOrientation(const QQuaternion& orientation) const = 0;

    //! Sets the node this one maps into; returns it.
    Transform* setParent(Transform* parent);
    Transform* getParent() const { return parent_; }
    //! The next node down towards the root, set by setAsRoot on the root's ancestors.
    Transform* getChild() const { return child_; }

    bool isRoot() const { return root_; }
    bool hasChild() const { return child_ != nullptr; }

    void setOwner(Carto::Updatable* owner);
    Carto::Updatable* getOwner() const { return owner_; }

    /*!
     * Makes this node the root and links each ancestor to the node below it on the way up.
     * Links and flags set by an earlier call elsewhere are kept. Returns the topmost ancestor.
     */
    Transform* setAsRoot();

    //! The chain from this node up, as the tree stands now; kept until the tree is linked again.
    std::shared_ptr<const TransformChain> chain();

    //! A point of this node's frame in the root frame; throws MyException when unlinked.
    QVector3D toRoot(const QVector3D& point) const;
    /*!
     * A direction of this node's frame in the root frame, by the same walk as toRoot: turned by
     * the rotations on the way, never moved by the translations. Throws as toRoot.
     */
    QVector3D directionToRoot(const QVector3D& direction) const;

    /*!
     * Whether the node's offset or rotation is the one its owner last read. An owner whose data
     * give no finite value leaves the node as it was and marks it: a point mapped through it
     * then has no place (see isPlacedToRoot).
     */
    bool isPlaced() const { return placed_; }
    void setPlaced(bool placed);
    //! Whether every node on toRoot's way from here is placed (of an unlinked node, those it climbs).
    bool isPlacedToRoot() const;

    /*!
     * The way toRoot maps a point from this node: \a visit(node, inverse) for each node the point
     * is mapped through, in order, inverse for the nodes it descends to (their inverse maps it);
     * a visit that returns false ends the walk there.
     * \return false when the walk found no way on (an unlinked node)
     */
    template <typename Visit>
    bool walkToRoot(Visit&& visit) const
    {
        // A node on the root's path always turns down; any other node climbs until it meets it.
        const Transform* node = this;
        while (!node->root_) {
            if (node->child_ != nullptr) {
                node = node->child_;
                if (!visit(node, true))
                    return true;
            } else if (node->parent_ != nullptr) {
                if (!visit(node, false))
                    return true;
                node = node->parent_;
            } else {
                return false;
            }
        }
        return true;
    }

private:
    //! The links of some node changed: every kept chain is out of date.
    static void linksChanged();

    bool root_ = false;
    bool placed_ = true;
    Carto::Updatable* owner_ = nullptr;
    Transform* parent_ = nullptr;
    Transform* child_ = nullptr;
    std::shared_ptr<const TransformChain> chain_;
    quint64 chainLinks_ = 0;

    // Changes with every change of links that a kept chain may hold; a chain is current while
    // it was taken at the present count.
    static std::atomic<quint64> links_;
    // How many nodes are not placed: while none is, every node is placed to the root.
    static std::atomic<int> unplaced_;
};

} // namespace Geometry
} // namespace Orbiscan
