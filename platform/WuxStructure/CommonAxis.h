#pragma once

#include "CommonValue.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonAxis : public CommonValue
{
public:
    explicit CommonAxis(CommonProject* project) : CommonValue(project) {}
};
