#pragma once

#include "CommonValue.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonAltAzCoordinate : public CommonValue
{
public:
    explicit CommonAltAzCoordinate(CommonProject* project) : CommonValue(project) {}
};
