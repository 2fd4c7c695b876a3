/*
 * Builds a dated event that takes its project from its type and composes its full name from its
 * entity's.
 */
#include "CommonEvent.h"

#include "CommonEventType.h"
#include "CommonNamedObject.h"
#include "IconProvider.h"

CommonEvent::CommonEvent(const MyTime& date, const QString& name, CommonEventType* type, CommonFileCcsds* file,
                         const IconProvider* entity)
    : CommonProjectPart(type ? type->project() : nullptr)
    , date_(date)
    , name_(name)
    , type_(type)
    , file_(file)
    , entity_(entity)
{
}

CommonEvent::~CommonEvent() = default;

QString CommonEvent::getFullName() const
{
    // Without an entity, or when it has no named object, the plain name is returned with no
    // separator.
    const CommonNamedObject* named = entity_ ? entity_->getNamedObject() : nullptr;
    return named ? named->getFullName() + QLatin1Char('|') + name_ : name_;
}
