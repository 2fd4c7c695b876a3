#pragma once

#include "CommonValue.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonPosition : public CommonValue
{
public:
    explicit CommonPosition(CommonProject* project) : CommonValue(project) {}
};
