/*
 * Holds a custom icon as a child part and renders it to a pixmap on request.
 */
#include "CommonEventDecoration.h"

#include "CommonEventType.h"
#include "CommonIcon.h"

namespace {
// Setting and reading the icon must use this same role, or the lookup misses it.
constexpr int eRoleIcon = 101;
}

CommonEventDecoration::CommonEventDecoration(const IconProvider* entity, CommonEventType* type)
    : CommonProjectPart(type ? type->project() : nullptr)
    , entity_(entity)
    , type_(type)
{
}

CommonEventDecoration::~CommonEventDecoration() = default;

void CommonEventDecoration::setCustomIcon(CommonIcon* icon)
{
    replaceChildInRole(icon, eRoleIcon);
}

// Both arguments are ignored: the answer is this decoration's own icon, or null.
CommonIcon* CommonEventDecoration::getCustomIcon(const IconProvider* entity, bool inherited) const
{
    Q_UNUSED(entity)
    Q_UNUSED(inherited)
    return childInRole<CommonIcon>(eRoleIcon);
}

QPixmap CommonEventDecoration::getPixmap(const QSize& size, const IconProvider* entity, bool inherited) const
{
    const CommonIcon* icon = getCustomIcon(entity, inherited);
    // Without an icon the result is a null pixmap.
    if (!icon)
        return QPixmap();
    return QPixmap::fromImage(icon->getImage(size));
}
