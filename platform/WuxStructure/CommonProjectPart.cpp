#include "CommonProjectPart.h"

#include "CommonNamedObject.h"
#include "NamedObjectIndex.h"

#include <MyException.h>

#include <QCoreApplication>

namespace {
// The parts waiting to be deleted by the outermost deletion running on this thread, the next
// one last; null while no deletion runs. Deleting from one loop keeps the stack flat however
// deep the tree.
thread_local std::vector<CommonProjectPart*>* pendingDeletions = nullptr;
} // namespace

CommonProjectPart::CommonProjectPart(CommonProject* project)
    : project_(project)
{
}

CommonProjectPart::~CommonProjectPart()
{
    if (parent_) {
        parent_->children_.removeOne(this);
        parent_->childrenChanged();
    }
    parent_ = nullptr;
    deleteChildParts();
}

void CommonProjectPart::deleteChildParts()
{
    if (children_.isEmpty())
        return;
    const bool outermost = !pendingDeletions;
    std::vector<CommonProjectPart*> pending;
    if (outermost)
        pendingDeletions = &pending;
    // Oldest first on the list, so that the newest is taken first; a child's own children are
    // put on top while it is deleted, and so go before its older siblings.
    for (CommonProjectPart* child : qAsConst(children_)) {
        child->parent_ = nullptr;
        pendingDeletions->push_back(child);
    }
    children_.clear();
    childrenChanged();
    if (!outermost)
        return;
    while (!pending.empty()) {
        CommonProjectPart* part = pending.back();
        pending.pop_back();
        delete part;
    }
    pendingDeletions = nullptr;
}

void CommonProjectPart::setParentPart(CommonProjectPart* parent)
{
    if (parent == parent_)
        return;
    if (parent && holds(parent))
        throw MyException(
            QCoreApplication::translate("CommonProjectPart", "A project part cannot be its own ancestor"));
    beforeParentPartChange(parent);
    role_ = 0;
    CommonProjectPart* old = parent_;
    if (old) {
        old->children_.removeOne(this);
        old->childrenChanged();
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.append(this);
        parent_->childrenChanged();
    }
    refileSubtree();
    afterParentPartChange(old);
}

void CommonProjectPart::childrenChanged()
{
    ++childrenRevision_;
    if (treeIndex_)
        treeIndex_->touch();
}

void CommonProjectPart::refileSubtree()
{
    NamedObjectIndex* index = parent_ ? parent_->treeIndex_ : indexAsTreeTop();
    const CommonNamedObject* holder = nullptr;
    for (const CommonProjectPart* p = parent_; p && !holder; p = p->parent_)
        holder = p->named_ ? static_cast<const CommonNamedObject*>(p) : nullptr;
    // Each part with the nearest named part above it; a holder is refiled before what it holds.
    std::vector<std::pair<CommonProjectPart*, const CommonNamedObject*>> open{{this, holder}};
    while (!open.empty()) {
        CommonProjectPart* part = open.back().first;
        holder = open.back().second;
        open.pop_back();
        if (part->named_) {
            auto* named = static_cast<CommonNamedObject*>(part);
            named->refile(index, holder);
            holder = named;
        } else {
            part->treeIndex_ = index;
        }
        for (CommonProjectPart* child : qAsConst(part->children_))
            open.emplace_back(child, holder);
    }
}

bool CommonProjectPart::holds(const CommonProjectPart* part) const
{
    // The walk up from part and the walk through this part's subtree take one step each in
    // turn, so the shorter decides: a new part, attached deep in a tree as it is read, has few
    // parts of its own.
    std::vector<std::pair<const CommonProjectPart*, int>> down{{this, 0}};
    for (const CommonProjectPart* up = part; up; up = up->parent_) {
        if (up == this)
            return true;
        while (!down.empty()) {
            const CommonProjectPart* holder = down.back().first;
            const int next = down.back().second++;
            if (next < holder->children_.size()) {
                const CommonProjectPart* child = holder->children_.at(next);
                if (child == part)
                    return true;
                down.emplace_back(child, 0);
                break;
            }
            down.pop_back();
        }
        if (down.empty())
            return false;
    }
    return false;
}

void CommonProjectPart::beforeParentPartChange(CommonProjectPart*)
{
}

void CommonProjectPart::afterParentPartChange(CommonProjectPart*)
{
}

void CommonProjectPart::adoptChild(CommonProjectPart* child, int role)
{
    if (!child)
        return;
    child->setParentPart(this);
    child->role_ = role;
    childrenChanged();
}

void CommonProjectPart::replaceChildInRole(CommonProjectPart* child, int role)
{
    if (child && child->parent_ == this && child->role_ == role)
        return;
    const QList<CommonProjectPart*> snapshot = children_;
    for (CommonProjectPart* old : snapshot) {
        if (old != child && old->role_ == role)
            delete old;
    }
    adoptChild(child, role);
}

void CommonProjectPart::adoptChildBefore(CommonProjectPart* child, CommonProjectPart* sibling, int role)
{
    if (!child)
        return;
    adoptChild(child, role);
    const int at = children_.indexOf(sibling);
    if (at >= 0 && sibling != child) {
        children_.removeOne(child);
        children_.insert(children_.indexOf(sibling), child);
        childrenChanged();
    }
}

CommonProjectPart* CommonProjectPart::firstChildInRole(int role) const
{
    if (lookupRevision_ == childrenRevision_ && lookupRole_ == role)
        return lookupChild_;
    CommonProjectPart* found = nullptr;
    for (CommonProjectPart* child : children_) {
        if (child->role_ == role) {
            found = child;
            break;
        }
    }
    lookupRevision_ = childrenRevision_;
    lookupRole_ = role;
    lookupChild_ = found;
    return found;
}
