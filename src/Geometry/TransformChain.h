#pragma once

#include <memory>

namespace Orbiscan {
namespace Carto {
class Updatable;
}

namespace Geometry {

class Transform;

/*!
 * The chain of a node of the geometrical tree up to the top, as the tree stood when it was
 * taken: the node, its owner, child link and root flag, and its parent's chain. A chain never changes;
 * each node keeps its current one (Transform::chain) until the tree is linked differently, so
 * the chains of a parent and its children share their common part, and a path that records its
 * chain costs one pointer however deep the tree.
 */
class TransformChain
{
public:
    TransformChain(Transform* node, std::shared_ptr<const TransformChain> up);
    //! Releases the cells above that only this one held, one after the other.
    ~TransformChain();
    TransformChain(const TransformChain&) = delete;
    TransformChain& operator=(const TransformChain&) = delete;

    Transform* node() const { return node_; }
    //! The node's owner when the chain was taken.
    Carto::Updatable* owner() const { return owner_; }
    //! The node's child link when the chain was taken.
    Transform* childLink() const { return child_; }
    //! The node's root flag when the chain was taken.
    bool wasRoot() const { return root_; }
    //! The parent's chain; null at the top.
    const TransformChain* up() const { return up_.get(); }
    /*!
     * The first chain from this one up whose node was the root or had a child link: where a
     * walk to the root turns downwards. Null when there is none (the tree held no root then).
     */
    const TransformChain* turn() const { return turn_; }

private:
    Transform* node_;
    Carto::Updatable* owner_;
    Transform* child_;
    bool root_;
    // Taken by the destructor of the cell below, which releases the chain without recursion.
    mutable std::shared_ptr<const TransformChain> up_;
    const TransformChain* turn_;
};

} // namespace Geometry
} // namespace Orbiscan
