#pragma once

#include "CommonProjectPart.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonValue : public CommonProjectPart
{
public:
    explicit CommonValue(CommonProject* project) : CommonProjectPart(project) {}
};
