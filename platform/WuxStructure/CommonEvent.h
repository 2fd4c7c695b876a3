#pragma once

#include "CommonProjectPart.h"
#include "MyTime.h"

#include <QString>

class CommonEventType;
class CommonFileCcsds;
class IconProvider;

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonEvent : public CommonProjectPart
{
public:
    CommonEvent(const MyTime&, const QString&, CommonEventType*, CommonFileCcsds*, const IconProvider*)
        : CommonProjectPart(nullptr)
    {
    }
};
