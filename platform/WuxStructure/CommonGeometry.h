#pragma once

#include "CommonProjectPart.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonGeometry : public CommonProjectPart
{
public:
    explicit CommonGeometry(CommonProject* project) : CommonProjectPart(project) {}
};
