#pragma once

#include "CommonProjectPart.h"

#include <QStringList>

class CommonEventType;
class CommonGlobalEventManager;
class IconProvider;

/*!
 * \brief The project's event types (a tree under one root type, which the manager owns) and
 * their visibility per satellite.
 *
 * The visibility table has a column per satellite: column(entity) is the satellite's index in
 * the project's satellite list plus _ENTITY_DECORATIONS_COLUMN_OFFSET_, so that column minus
 * the offset is the visibility column of CommonEventType::getAppVisibility.
 */
class CommonEventTypeManager : public CommonProjectPart
{
public:
    //! The table's columns before the first satellite's (the type names).
    static const int _ENTITY_DECORATIONS_COLUMN_OFFSET_;

    CommonEventTypeManager(CommonProject* project, CommonGlobalEventManager* globalManager);
    ~CommonEventTypeManager() override;

    //! \brief The root of the type tree (named "Events"), never null.
    CommonEventType* getRootType() const;
    //! \brief The type named \a name, or null.
    CommonEventType* findType(const QString& name) const;
    //! \brief The type named \a name, created under the root when missing (through the factory).
    CommonEventType* findOrCreateType(const QString& name);

    //! \brief The entity's column; -1 when it is not one of the project's satellites.
    int column(const IconProvider* entity) const;
    /*!
     * \brief Shows exactly the types named in \a types in visibility column \a index: those get
     * 2, every other type 1.
     * \param level reserved; pass 0
     */
    void setVisibleTypes(int index, int level, const QStringList& types);

    CommonGlobalEventManager* getGlobalEventManager() const { return global_; }

private:
    CommonGlobalEventManager* global_;
};
