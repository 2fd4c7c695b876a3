#pragma once

#include "CommonProjectPart.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonGlobalEventManager : public CommonProjectPart
{
public:
    explicit CommonGlobalEventManager(CommonProject* project) : CommonProjectPart(project) {}
};
