#pragma once

#include "CommonValue.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonDirection : public CommonValue
{
public:
    explicit CommonDirection(CommonProject* project) : CommonValue(project) {}
};
