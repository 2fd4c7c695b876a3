#include "Geometry/TransformChain.h"

#include "Geometry/Transform.h"

#include <utility>

namespace Orbiscan {
namespace Geometry {

TransformChain::TransformChain(Transform* node, std::shared_ptr<const TransformChain> up)
    : node_(node)
    , owner_(node->getOwner())
    , child_(node->getChild())
    , root_(node->isRoot())
    , up_(std::move(up))
    , turn_(root_ || child_ != nullptr ? this : (up_ ? up_->turn_ : nullptr))
{
}

TransformChain::~TransformChain()
{
    // A chain as long as the tree is deep would otherwise go by as many nested calls.
    std::shared_ptr<const TransformChain> next = std::move(up_);
    while (next && next.use_count() == 1) {
        std::shared_ptr<const TransformChain> after = std::move(next->up_);
        next.reset();
        next = std::move(after);
    }
}

} // namespace Geometry
} // namespace Orbiscan
