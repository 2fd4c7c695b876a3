#pragma once

#include "CommonProjectPart.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonOrientation : public CommonProjectPart
{
public:
    explicit CommonOrientation(CommonProject* project) : CommonProjectPart(project) {}
};
