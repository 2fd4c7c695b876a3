#pragma once

#include "CommonPosition.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonLatLongAlt : public CommonPosition
{
public:
    explicit CommonLatLongAlt(CommonProject* project) : CommonPosition(project) {}
};
