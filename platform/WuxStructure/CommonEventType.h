#pragma once

#include "CommonProjectPart.h"

#include <QHash>
#include <QList>
#include <QString>

class CommonEventDecoration;
class IconProvider;

/*!
 * \brief A kind of event ("AOS", "Eclipse entry"...). Types form a tree under the type
 * manager's root type; a type owns its sub-types and its decorations.
 *
 * Each type keeps, per visibility column (a satellite's index in the project's satellite
 * list), a visibility value: 2 shown, 1 hidden. A column never set answers 2.
 */
class CommonEventType : public CommonProjectPart
{
public:
    //! Visibility values.
    enum Visibility_t { eHidden = 1, eShown = 2 };

    /*!
     * \param name the type's name
     * \param parent the parent type, which then owns this one; null for a root
     */
    CommonEventType(const QString& name, CommonEventType* parent, CommonProject* project);
    ~CommonEventType() override;

    const QString& getTypeName() const { return name_; }
    //! \brief The parent type, or null for a root.
    CommonEventType* getParentType() const;
    //! \brief The sub-types, in creation order.
    QList<CommonEventType*> getSubTypes() const;
    //! \brief This type or a descendant named \a name (case-sensitive), or null.
    CommonEventType* findType(const QString& name);

    //! \brief Sets \a value in \a column for this type and every descendant.
    void initAppVisibilities(int value, int column);
    //! \brief Calls \a apply (CommonEventType*) on this type, then on every descendant type, each
    //! before its sub-types (without recursion: type trees may be deep).
    template <typename Apply>
    void forEachType(Apply apply)
    {
        apply(this);
        walkDescendants([&apply](CommonProjectPart* part) {
            auto* type = dynamic_cast<CommonEventType*>(part);
            if (type)
                apply(type);
            return type != nullptr;
        });
    }
    //! \brief Sets this type's value in \a column (not its descendants').
    void setAppVisibility(int column, int value);
    /*!
     * \brief The value in \a column (2 when never set).
     * \param level reserved; pass 0
     */
    int getAppVisibility(int column, int level) const;

    //! \brief The decoration for \a entity, else the type's default decoration, or null.
    CommonEventDecoration* getEntityDecoration(const IconProvider* entity) const;
    //! \brief Attaches \a decoration (for its entity; null entity = the default); the type owns it.
    void addDecoration(CommonEventDecoration* decoration);

private:
    QString name_;
    QHash<int, int> visibility_;
};
