#pragma once

#include "CommonProjectPart.h"

#include <QStringList>
#include <QVariant>

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonDimension : public CommonProjectPart
{
public:
    CommonDimension(CommonProject* project, int, QVariant::Type, const QStringList&, const QStringList&)
        : CommonProjectPart(project)
    {
    }
};
