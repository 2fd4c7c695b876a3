#pragma once

#include "CommonMaskObject.h"

class CommonIcon;

//! \brief Point masks drawn with an icon.
class CommonMaskPoint : public CommonMaskObject
{
public:
    explicit CommonMaskPoint(CommonProject* project);

    CommonIcon* getIcon() const;
    void setIcon(CommonIcon* icon);

private:
    enum Role_t { eRoleIcon = 10 };
};
