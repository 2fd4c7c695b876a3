#pragma once

#include "CommonValue.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonEulerAngle : public CommonValue
{
public:
    explicit CommonEulerAngle(CommonProject* project) : CommonValue(project) {}
};
