#pragma once

#include "CommonProjectPart.h"

#include <QPixmap>
#include <QSize>

class CommonEventType;
class CommonIcon;
class IconProvider;

/*!
 * \brief How the events of a type are drawn for one entity (or for every entity, without
 * one): a custom icon. The decoration owns its icon.
 */
class CommonEventDecoration : public CommonProjectPart
{
public:
    //! \param entity the entity it decorates, null for every entity of the type
    CommonEventDecoration(const IconProvider* entity, CommonEventType* type);
    ~CommonEventDecoration() override;

    const IconProvider* getEntity() const { return entity_; }
    CommonEventType* getEventType() const { return type_; }

    //! \brief Sets the icon; the decoration owns it and deletes the previous one.
    void setCustomIcon(CommonIcon* icon);
    /*!
     * \brief The custom icon, or null.
     * \param entity, inherited unused: the decoration already belongs to one entity
     */
    CommonIcon* getCustomIcon(const IconProvider* entity, bool inherited) const;
    /*!
     * \brief The icon's picture at \a size (QSize(-1, -1): natural size); a null pixmap without
     * an icon.
     */
    QPixmap getPixmap(const QSize& size, const IconProvider* entity, bool inherited) const;

private:
    const IconProvider* entity_;
    CommonEventType* type_;
};
