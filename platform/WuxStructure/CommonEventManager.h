#pragma once

#include "CommonProjectPart.h"

class IconProvider;

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonEventManager : public CommonProjectPart
{
public:
    CommonEventManager(CommonProject* project, IconProvider* entity)
        : CommonProjectPart(project), entity_(entity)
    {
    }
    IconProvider* getEntity() const { return entity_; }

private:
    IconProvider* entity_;
};
