#include "CommonProjectPart.h"

#include <MyException.h>

#include <QCoreApplication>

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
    // Each child removes itself from children_ as it goes.
    while (!children_.isEmpty())
        delete children_.last();
}

void CommonProjectPart::setParentPart(CommonProjectPart* parent)
{
    if (parent == parent_)
        return;
    for (CommonProjectPart* p = parent; p; p = p->parent_) {
        if (p == this)
            throw MyException(
                QCoreApplication::translate("CommonProjectPart", "A project part cannot be its own ancestor"));
    }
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
    afterParentPartChange(old);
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
