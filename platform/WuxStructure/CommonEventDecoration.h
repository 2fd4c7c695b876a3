#pragma once

#include "CommonProjectPart.h"

class CommonEventType;
class IconProvider;

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonEventDecoration : public CommonProjectPart
{
public:
    CommonEventDecoration(const IconProvider*, CommonEventType*) : CommonProjectPart(nullptr) {}
};
