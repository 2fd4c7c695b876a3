#include "NamedObjectIndex.h"

#include "CommonNamedObject.h"

#include <algorithm>
#include <vector>

namespace {
// A polynomial hash over the text's code units, so that the hash of a full name follows from its
// holder's and its own name's: h(a + b) = h(a) * base^|b| + h(b). Equal hashes are compared name
// by name, so a collision costs a comparison, never a wrong answer.
constexpr quint64 base = 0x100000001b3ULL;

// The part's holders from the top of its tree down, ending with the part itself.
std::vector<const CommonProjectPart*> pathFromTop(const CommonProjectPart* part)
{
    std::vector<const CommonProjectPart*> path;
    for (; part; part = part->getParentPart())
        path.push_back(part);
    std::reverse(path.begin(), path.end());
    return path;
}
} // namespace

bool NamedObjectIndex::precedes(const CommonProjectPart* a, const CommonProjectPart* b)
{
    if (a == b)
        return false;
    const std::vector<const CommonProjectPart*> pathA = pathFromTop(a);
    const std::vector<const CommonProjectPart*> pathB = pathFromTop(b);
    size_t common = 0;
    while (common < pathA.size() && common < pathB.size() && pathA[common] == pathB[common])
        ++common;
    // A holder comes before what it holds.
    if (common == pathA.size())
        return true;
    if (common == pathB.size() || common == 0)
        return false;
    const QList<CommonProjectPart*>& siblings = pathA[common - 1]->getChildParts();
    return siblings.indexOf(const_cast<CommonProjectPart*>(pathA[common])) <
           siblings.indexOf(const_cast<CommonProjectPart*>(pathB[common]));
}

quint64 NamedObjectIndex::hashOf(QStringView fullName)
{
    quint64 h = 0;
    for (const QChar c : fullName)
        h = h * base + c.unicode() + 1u;
    return h;
}

quint64 NamedObjectIndex::hashBelow(quint64 holderHash, bool hasHolder, QStringView name)
{
    if (!hasHolder)
        return hashOf(name);
    // The holder's full name, the separator, the name.
    quint64 h = CommonNamedObject::_fullNameSeparator__.unicode() + 1u;
    quint64 power = base;
    for (const QChar c : name) {
        h = h * base + c.unicode() + 1u;
        power *= base;
    }
    return holderHash * power + h;
}

CommonNamedObject* NamedObjectIndex::first(const QString& fullName,
                                           const std::function<bool(const CommonNamedObject*)>& accept) const
{
    const quint64 key = hashOf(fullName);
    CommonNamedObject* best = nullptr;
    for (auto it = objects_.constFind(key); it != objects_.constEnd() && it.key() == key; ++it) {
        CommonNamedObject* object = it.value();
        if (accept(object) && object->hasFullName(fullName) && (!best || precedes(object, best)))
            best = object;
    }
    return best;
}

QList<CommonNamedObject*> NamedObjectIndex::all(const QString& fullName) const
{
    const quint64 key = hashOf(fullName);
    QList<CommonNamedObject*> found;
    for (auto it = objects_.constFind(key); it != objects_.constEnd() && it.key() == key; ++it)
        if (it.value()->hasFullName(fullName))
            found.append(it.value());
    std::sort(found.begin(), found.end(), precedes);
    return found;
}

void NamedObjectIndex::insert(CommonNamedObject* object)
{
    objects_.insert(object->nameHash_, object);
    touch();
}

void NamedObjectIndex::remove(CommonNamedObject* object)
{
    objects_.remove(object->nameHash_, object);
    touch();
}
