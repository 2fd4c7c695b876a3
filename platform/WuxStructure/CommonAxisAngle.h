#pragma once

#include "CommonValue.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonAxisAngle : public CommonValue
{
public:
    explicit CommonAxisAngle(CommonProject* project) : CommonValue(project) {}
};
