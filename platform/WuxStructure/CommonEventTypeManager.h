#pragma once

#include "CommonProjectPart.h"

class CommonGlobalEventManager;

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonEventTypeManager : public CommonProjectPart
{
public:
    CommonEventTypeManager(CommonProject* project, CommonGlobalEventManager*)
        : CommonProjectPart(project)
    {
    }
};
