#include "Geometry/GeometricalPath.h"

#include "Geometry/OwnerGeometryPass.h"
#include "Geometry/Rotation.h"
#include "Geometry/Translation.h"

#include <MyException.h>

#include <algorithm>
#include <utility>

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
    , simplified_(std::exchange(other.simplified_, false))
    , simplifiedTranslation_(std::move(other.simplifiedTranslation_))
    , simplifiedRotation_(std::move(other.simplifiedRotation_))
{
    other.clear();
}

GeometricalPath& GeometricalPath::operator=(GeometricalPath&& other) noexcept
{
    if (this != &other) {
        upList_ = std::move(other.upList_);
        downList_ = std::move(other.downList_);
        owners_ = std::move(other.owners_);
        simplified_ = std::exchange(other.simplified_, false);
        simplifiedTranslation_ = std::move(other.simplifiedTranslation_);
        simplifiedRotation_ = std::move(other.simplifiedRotation_);
        other.clear();
    }
    return *this;
}
GeometricalPath::~GeometricalPath() = default;

void GeometricalPath::clear()
{
    upList_.clear();
    downList_.clear();
    owners_.clear();
    simplified_ = false;
}

void GeometricalPath::init(Transform* source, Transform* target)
{
    clear();
    for (Transform* node = source; node != nullptr; node = node->getParent()) {
        upList_.append(node);
    }
    for (Transform* node = target; node != nullptr; node = node->getParent()) {
        downList_.append(node);
    }
    std::reverse(downList_.begin(), downList_.end());
    // Drop the common ancestors: the chain turns just below the lowest of them.
    while (!upList_.isEmpty() && !downList_.isEmpty() && upList_.last() == downList_.first()) {
        upList_.removeLast();
        downList_.removeFirst();
    }
    for (Transform* node : qAsConst(upList_)) {
        owners_.insert(node->getOwner());
    }
    for (Transform* node : qAsConst(downList_)) {
        owners_.insert(node->getOwner());
    }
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
    // The same walk as Transform::toRoot: climb until the root's path, then descend.
    while (!node->isRoot() && !node->hasChild()) {
        upList_.append(node);
        owners_.insert(node->getOwner());
        node = node->getParent();
        if (node == nullptr) {
            fail();
        }
    }
    while (!node->isRoot()) {
        node = node->getChild();
        if (node == nullptr) {
            fail();
        }
        downList_.append(node);
        owners_.insert(node->getOwner());
    }
}

QVector3D GeometricalPath::transformPoint(const QVector3D& point) const
{
    if (simplified_) {
        return simplifiedTranslation_->transformPoint(simplifiedRotation_->transformPoint(point));
    }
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
    return getOrientation().rotatedVector(direction);
}

QQuaternion GeometricalPath::transformOrientation(const QQuaternion& orientation) const
{
    if (simplified_) {
        return simplifiedRotation_->transformOrientation(orientation);
    }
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
    for (Carto::Updatable* owner : qAsConst(owners_)) {
        if (owner != nullptr) {
            runOwnerGeometryPass(owner, time);
        }
    }
}

} // namespace Geometry
} // namespace Orbiscan
