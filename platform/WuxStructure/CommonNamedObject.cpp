#include "CommonNamedObject.h"

#include "NamedObjectIndex.h"

#include <vector>

const QChar CommonNamedObject::_fullNameSeparator__ = QLatin1Char('|');

CommonNamedObject::CommonNamedObject(CommonProject* project)
    : CommonProjectPart(project)
{
    named_ = true;
}

CommonNamedObject::~CommonNamedObject()
{
    if (treeIndex_)
        treeIndex_->remove(this);
    treeIndex_ = nullptr;
}

void CommonNamedObject::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    refileSubtree();
}

void CommonNamedObject::refile(NamedObjectIndex* index, const CommonNamedObject* holder)
{
    if (treeIndex_)
        treeIndex_->remove(this);
    treeIndex_ = index;
    fullNameKnown_ = false;
    fullName_.clear();
    if (!index)
        return;
    // The holder is refiled before what it holds, so its hash is its new one.
    nameHash_ = NamedObjectIndex::hashBelow(holder ? holder->nameHash_ : 0, holder != nullptr, name_);
    index->insert(this);
}

const CommonNamedObject* CommonNamedObject::namedHolder() const
{
    for (const CommonProjectPart* p = getParentPart(); p; p = p->getParentPart())
        if (p->named_)
            return static_cast<const CommonNamedObject*>(p);
    return nullptr;
}

QString CommonNamedObject::getFullName() const
{
    if (fullNameKnown_)
        return fullName_;
    // From the nearest holder whose full name is known (or the top), without recursion: a tree
    // may be deep. Only this object keeps what is made, so asking for one deep name costs its
    // length, not the lengths of all the names above it.
    std::vector<const QString*> names{&name_};
    const QString* known = nullptr;
    int length = name_.size();
    for (const CommonNamedObject* holder = namedHolder(); holder && !known; holder = holder->namedHolder()) {
        known = holder->fullNameKnown_ ? &holder->fullName_ : nullptr;
        names.push_back(known ? known : &holder->name_);
        length += names.back()->size() + 1;
    }
    QString fullName;
    fullName.reserve(length);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin())
            fullName += _fullNameSeparator__;
        fullName += **it;
    }
    fullName_ = fullName;
    fullNameKnown_ = true;
    return fullName_;
}

bool CommonNamedObject::hasFullName(QStringView fullName) const
{
    if (fullNameKnown_)
        return fullName == fullName_;
    // Name by name from the end: each named holder's name, then a separator before it.
    qsizetype end = fullName.size();
    for (const CommonNamedObject* object = this;;) {
        const qsizetype size = object->name_.size();
        if (end < size || fullName.mid(end - size, size) != object->name_)
            return false;
        end -= size;
        object = object->namedHolder();
        if (!object)
            return end == 0;
        if (end == 0 || fullName.at(end - 1) != _fullNameSeparator__)
            return false;
        --end;
    }
}

CommonNamedObject::WuxObjectTypeEnum_t CommonNamedObject::getType() const
{
    return eUnclassified;
}

QString CommonNamedObject::getViewerRefName() const
{
    return name_;
}

bool CommonNamedObject::isPositionInKm() const
{
    return false;
}
