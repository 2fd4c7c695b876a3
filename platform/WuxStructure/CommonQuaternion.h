#pragma once

#include "CommonValue.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonQuaternion : public CommonValue
{
public:
    explicit CommonQuaternion(CommonProject* project) : CommonValue(project) {}
};
