/*
 * Keeps the event types in one tree whose root is a child part of the manager. Lookups start at
 * that root, and names not found become new types directly beneath it. Visibility changes cover
 * the whole tree.
 */
#include "CommonEventTypeManager.h"

#include "CommonEventType.h"
#include "CommonFactory.h"
#include "CommonNamedObject.h"
#include "CommonProject.h"
#include "CommonSatellite.h"
#include "IconProvider.h"

const int CommonEventTypeManager::_ENTITY_DECORATIONS_COLUMN_OFFSET_ = 1;

namespace {
constexpr int eRoleRoot = 101;

void setVisible(CommonEventType* root, int index, const QStringList& types)
{
    // Types absent from the list are hidden, not left alone. With only AOS listed, AOS gets 2 and
    // the others get 1.
    root->forEachType([&](CommonEventType* type) {
        type->setAppVisibility(index, types.contains(type->getTypeName()) ? CommonEventType::eShown
                                                                          : CommonEventType::eHidden);
    });
}
} // namespace

CommonEventTypeManager::CommonEventTypeManager(CommonProject* project, CommonGlobalEventManager* globalManager)
    : CommonProjectPart(project)
    , global_(globalManager)
{
    // Lookups use the root without a null check, so it has to exist from construction on.
    replaceChildInRole(new CommonEventType(QStringLiteral("Events"), nullptr, project), eRoleRoot);
}

CommonEventTypeManager::~CommonEventTypeManager() = default;

CommonEventType* CommonEventTypeManager::getRootType() const
{
    return childInRole<CommonEventType>(eRoleRoot);
}

CommonEventType* CommonEventTypeManager::findType(const QString& name) const
{
    return getRootType()->findType(name);
}

CommonEventType* CommonEventTypeManager::findOrCreateType(const QString& name)
{
    // Reusing a match avoids duplicates; the name Events returns the root itself.
    if (CommonEventType* type = findType(name))
        return type;
    CommonFactory* factory = project() ? project()->getFactory() : nullptr;
    CommonEventType* type = factory ? factory->newEventType(name, getRootType(), project())
                                    : new CommonEventType(name, getRootType(), project());
    // An overridden factory may return a type attached elsewhere or nowhere; without this step
    // later lookups would miss it.
    if (type->getParentPart() != getRootType())
        type->setParentPart(getRootType());
    return type;
}

int CommonEventTypeManager::column(const IconProvider* entity) const
{
    if (!entity || !project())
        return -1;
    const int index = project()->getSatelliteIndex(entity->getNamedObject());
    // An unknown entity stays at -1, while satellite index 0 becomes column 1.
    return index < 0 ? -1 : index + _ENTITY_DECORATIONS_COLUMN_OFFSET_;
}

void CommonEventTypeManager::setVisibleTypes(int index, int level, const QStringList& types)
{
    Q_UNUSED(level)
    setVisible(getRootType(), index, types);
}
