/*
 * Implements a tree of named event types, each holding visibility values by column and owning its
 * decorations as child parts. Name searches and bulk visibility changes start at the type itself
 * and go on through its descendants.
 */
#include "CommonEventType.h"

#include "CommonEventDecoration.h"

CommonEventType::CommonEventType(const QString& name, CommonEventType* parent, CommonProject* project)
    : CommonProjectPart(project)
    , name_(name)
{
    if (parent)
        setParentPart(parent);
}

CommonEventType::~CommonEventType() = default;

CommonEventType* CommonEventType::getParentType() const
{
    // The cast gives null when the parent is another kind of part, so a root held by a manager
    // still counts as a root.
    return dynamic_cast<CommonEventType*>(getParentPart());
}

QList<CommonEventType*> CommonEventType::getSubTypes() const
{
    return childrenOfType<CommonEventType>();
}

CommonEventType* CommonEventType::findType(const QString& name)
{
    if (name_ == name)
        return this;
    CommonEventType* found = nullptr;
    walkDescendants([&](CommonProjectPart* part) {
        auto* type = found ? nullptr : dynamic_cast<CommonEventType*>(part);
        if (type && type->name_ == name)
            found = type;
        // Returning false keeps the walk out of parts that are not types and, after a match, out
        // of further subtrees.
        return type != nullptr && !found;
    });
    return found;
}

void CommonEventType::initAppVisibilities(int value, int column)
{
    forEachType([=](CommonEventType* type) { type->visibility_.insert(column, value); });
}

void CommonEventType::setAppVisibility(int column, int value)
{
    visibility_.insert(column, value);
}

int CommonEventType::getAppVisibility(int column, int level) const
{
    Q_UNUSED(level)
    return visibility_.value(column, eShown);
}

CommonEventDecoration* CommonEventType::getEntityDecoration(const IconProvider* entity) const
{
    CommonEventDecoration* fallback = nullptr;
    // A decoration for the exact entity wins at once; otherwise the first one with a null entity
    // serves as the default.
    for (CommonEventDecoration* d : childrenOfType<CommonEventDecoration>()) {
        if (d->getEntity() == entity)
            return d;
        if (!d->getEntity() && !fallback)
            fallback = d;
    }
    return fallback;
}

void CommonEventType::addDecoration(CommonEventDecoration* decoration)
{
    if (decoration)
        decoration->setParentPart(this);
}
