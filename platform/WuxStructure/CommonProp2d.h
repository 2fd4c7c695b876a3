#pragma once

#include "CommonProjectPart.h"

class CommonIcon;

//! \brief The 2-D display properties of an entity: its icon.
class CommonProp2d : public CommonProjectPart
{
public:
    explicit CommonProp2d(CommonProject* project);

    //! \brief The entity's icon, or null.
    CommonIcon* getIcon() const;
    //! \brief Replaces the icon (the old one is deleted).
    void setIcon(CommonIcon* icon);

private:
    enum Role_t { eRoleIcon = 1 };
};
