/*
 * Carries points, directions and orientations between two frames by climbing with the nodes'
 * forward transforms and then descending with inverse ones. init or initToRoot stores shared
 * chains; the first transform or update turns them into node and owner lists, which later calls
 * reuse. simplify runs the chain on the origin and on the identity orientation and keeps the
 * results as a translation and a rotation, which the transforms then use instead of the lists.
 * From then on update throws, until init or initToRoot records a chain again.
 */
#include "Geometry/GeometricalPath.h"

#include "Geometry/OwnerGeometryPass.h"
#include "Geometry/Rotation.h"
#include "Geometry/TransformChain.h"
#include "Geometry/Translation.h"

#include <MyException.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Orbiscan {
namespace Geometry {

GeometricalPath::GeometricalPath() = default;

GeometricalPath::GeometricalPath(Transform* node)
{
    initToRoot(node);
}

GeometricalPath::GeometricalPath(Transform* source, Transform* target)
{
    init(source, target);
}

// A moved-from path is left empty, not simplified without its simplified nodes.
GeometricalPath::GeometricalPath(GeometricalPath&& other) noexcept
    : upList_(std::move(other.upList_))
    , downList_(std::move(other.downList_))
    , owners_(std::move(other.owners_))
    , ownerList_(std::move(other.ownerList_))
    , ownerListMade_(std::exchange(other.ownerListMade_, false))
    , sourceChain_(std::move(other.sourceChain_))
    , targetChain_(std::move(other.targetChain_))
    , recordedToRoot_(std::exchange(other.recordedToRoot_, false))
    , simplified_(std::exchange(other.simplified_, false))
    , simplifiedTranslation_(std::move(other.simplifiedTranslation_))
    , simplifiedRotation_(std::move(other.simplifiedRotation_))
{
    other.clear();
}

GeometricalPath& GeometricalPath::operator=(GeometricalPath&& other) noexcept
{
    // Self-assignment must skip the body, since the closing clear() would empty the very path
    // being kept.
    if (this != &other) {
        upList_ = std::move(other.upList_);
        downList_ = std::move(other.downList_);
        owners_ = std::move(other.owners_);
        ownerList_ = std::move(other.ownerList_);
        ownerListMade_ = std::exchange(other.ownerListMade_, false);
        sourceChain_ = std::move(other.sourceChain_);
        targetChain_ = std::move(other.targetChain_);
        recordedToRoot_ = std::exchange(other.recordedToRoot_, false);
        simplified_ = std::exchange(other.simplified_, false);
        simplifiedTranslation_ = std::move(other.simplifiedTranslation_);
        simplifiedRotation_ = std::move(other.simplifiedRotation_);
        other.clear();
    }
    return *this;
}
GeometricalPath::~GeometricalPath() = default;

// The simplified nodes stay allocated: simplified_ alone decides whether they are read, and the
// next simplify reuses them.
void GeometricalPath::clear()
{
    upList_.clear();
    downList_.clear();
    owners_.clear();
    ownerList_.clear();
    ownerListMade_ = false;
    sourceChain_.reset();
    targetChain_.reset();
    recordedToRoot_ = false;
    simplified_ = false;
}

void GeometricalPath::init(Transform* source, Transform* target)
{
    clear();
    // Both chains to the top, as they stand; the common part is dropped when they are spelt out.
    sourceChain_ = source != nullptr ? source->chain() : nullptr;
    targetChain_ = target != nullptr ? target->chain() : nullptr;
}

void GeometricalPath::initToRoot(Transform* node)
{
    clear();
    // A failed walk leaves the empty path, not half a chain.
    const auto fail = [this]() {
        clear();
        throw MyException(QStringLiteral("Error in geometrical tree"));
    };
    if (node == nullptr) {
        fail();
    }
    // The same walk as Transform::toRoot: climb until the root's path, then descend. The climb
    // is the node's chain up to where it turns; the way down is found now.
    std::shared_ptr<const TransformChain> chain = node->chain();
    if (chain->turn() == nullptr) {
        fail();
    }
    node = chain->turn()->node();
    // The turning node goes into neither list: the climb stops before it and the descent starts at
    // its child. Owners on the way down are added here because spellOutChains adds just those of
    // the climb.
    while (!node->isRoot()) {
        node = node->getChild();
        if (node == nullptr) {
            fail();
        }
        downList_.append(node);
        owners_.insert(node->getOwner());
    }
    sourceChain_ = std::move(chain);
    recordedToRoot_ = true;
    ownerListMade_ = false;
}

void GeometricalPath::spellOutChains() const
{
    // Moving the chains out empties the members, so that spellOut does not come here again and
    // append the nodes twice; the locals keep the chains alive for the loops below.
    const std::shared_ptr<const TransformChain> source = std::move(sourceChain_);
    const std::shared_ptr<const TransformChain> target = std::move(targetChain_);
    ownerListMade_ = false;
    if (std::exchange(recordedToRoot_, false)) {
        // initToRoot: up to where the walk turns (the way down and its owners are recorded).
        for (const TransformChain* c = source.get(); c != source->turn(); c = c->up()) {
            upList_.append(c->node());
            owners_.insert(c->owner());
        }
        return;
    }
    // init: up from the source and from the target to the top, the common ancestors dropped.
    std::vector<const TransformChain*> up;
    for (const TransformChain* c = source.get(); c != nullptr; c = c->up()) {
        up.push_back(c);
    }
    std::vector<const TransformChain*> down;
    for (const TransformChain* c = target.get(); c != nullptr; c = c->up()) {
        down.push_back(c);
    }
    // Entries are dropped from the top while both chains hold the same node. With a source chain
    // A, B, T and a target chain C, B, T, listed bottom first, T and B go, leaving A to climb and
    // C to descend. Equal source and target leave two empty lists, hence the identity.
    while (!up.empty() && !down.empty() && up.back()->node() == down.back()->node()) {
        up.pop_back();
        down.pop_back();
    }
    for (const TransformChain* c : up) {
        upList_.append(c->node());
        owners_.insert(c->owner());
    }
    // The target's chain was collected bottom first, but the inverse transforms must start just
    // below the common ancestor, so it is read backwards.
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        downList_.append((*it)->node());
        owners_.insert((*it)->owner());
    }
}

QVector3D GeometricalPath::transformPoint(const QVector3D& point) const
{
    if (simplified_) {
        // The offset is the image of the source origin, already in target axes, so it comes after
        // the turn. With a quarter turn taking x to y and an offset of (10, 0, 0), the point (1,
        // 0, 0) becomes (0, 1, 0) and then (10, 1, 0).
        return simplifiedTranslation_->transformPoint(simplifiedRotation_->transformPoint(point));
    }
    spellOut();
    QVector3D p = point;
    for (const Transform* node : upList_) {
        p = node->transformPoint(p);
    }
    for (const Transform* node : downList_) {
        p = node->inverseTransformPoint(p);
    }
    return p;
}

QVector3D GeometricalPath::transformDirection(const QVector3D& direction) const
{
    if (simplified_) {
        return simplifiedRotation_->transformPoint(direction);
    }
    // The chain is folded into one quaternion for this call and not kept, so a direction costs a
    // full walk of the path unless it is simplified.
    return getOrientation().rotatedVector(direction);
}

QQuaternion GeometricalPath::transformOrientation(const QQuaternion& orientation) const
{
    if (simplified_) {
        return simplifiedRotation_->transformOrientation(orientation);
    }
    spellOut();
    QQuaternion o = orientation;
    for (const Transform* node : upList_) {
        o = node->transformOrientation(o);
    }
    for (const Transform* node : downList_) {
        o = node->inverseTransformOrientation(o);
    }
    return o;
}

QVector3D GeometricalPath::getOrigin() const
{
    if (simplified_) {
        return simplifiedTranslation_->getOffset();
    }
    return transformPoint(QVector3D(0.0f, 0.0f, 0.0f));
}

QQuaternion GeometricalPath::getOrientation() const
{
    if (simplified_) {
        return simplifiedRotation_->getQuaternion();
    }
    return transformOrientation(QQuaternion());
}

Translation& GeometricalPath::simplifiedTranslation()
{
    if (!simplifiedTranslation_) {
        simplifiedTranslation_ = std::make_unique<Translation>();
    }
    return *simplifiedTranslation_;
}

Rotation& GeometricalPath::simplifiedRotation()
{
    if (!simplifiedRotation_) {
        simplifiedRotation_ = std::make_unique<Rotation>();
    }
    return *simplifiedRotation_;
}

void GeometricalPath::simplify()
{
    // Always from the chain, so that simplifying again takes a fresh snapshot.
    simplified_ = false;
    const QVector3D origin = getOrigin();
    const QQuaternion orientation = getOrientation();
    simplifiedTranslation().setOffset(origin);
    simplifiedRotation().setQuaternion(orientation);
    simplified_ = true;
}

bool GeometricalPath::setInverseOf(const GeometricalPath& other)
{
    if (!other.simplified_) {
        return false;
    }
    // From q = R p + T follows p = R' q - R' T, where R' is the inverse of R; the conjugate equals
    // that inverse for a unit quaternion. With a quarter turn taking x to y and T = (10, 0, 0),
    // the new offset is (0, 10, 0). Both values are computed before either is stored, so a path
    // can be inverted onto itself.
    const QQuaternion inverse = other.simplifiedRotation_->getQuaternion().conjugated();
    const QVector3D offset = -inverse.rotatedVector(other.simplifiedTranslation_->getOffset());
    simplifiedRotation().setQuaternion(inverse);
    simplifiedTranslation().setOffset(offset);
    simplified_ = true;
    return true;
}

void GeometricalPath::update(const MyTime& time)
{
    if (simplified_) {
        throw MyException(QStringLiteral("Cannot update a simplified path!"));
    }
    spellOut();
    if (!ownerListMade_) {
        ownerList_.clear();
        // A node without an owner puts a null in the set, which is left out here. An owner shared
        // by several nodes gets one pass per update. The passes run in the hash set's order, not
        // in that of the chain.
        for (Carto::Updatable* owner : qAsConst(owners_)) {
            if (owner != nullptr)
                ownerList_.push_back(owner);
        }
        ownerListMade_ = true;
    }
    for (Carto::Updatable* owner : ownerList_)
        runOwnerGeometryPass(owner, time);
}

} // namespace Geometry
} // namespace Orbiscan
