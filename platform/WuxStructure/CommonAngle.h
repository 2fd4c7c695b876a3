#pragma once

#include "CommonValue.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonAngle : public CommonValue
{
public:
    explicit CommonAngle(CommonProject* project) : CommonValue(project) {}
};
