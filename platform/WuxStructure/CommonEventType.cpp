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
    for (CommonEventType* sub : getSubTypes())
        if (CommonEventType* found = sub->findType(name))
            return found;
    return nullptr;
}

void CommonEventType::initAppVisibilities(int value, int column)
{
    visibility_.insert(column, value);
    for (CommonEventType* sub : getSubTypes())
        sub->initAppVisibilities(value, column);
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
