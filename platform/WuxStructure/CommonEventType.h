#pragma once

#include "CommonProjectPart.h"

#include <QString>

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonEventType : public CommonProjectPart
{
public:
    CommonEventType(const QString& name, CommonEventType*, CommonProject* project)
        : CommonProjectPart(project), name_(name)
    {
    }
    const QString& getTypeName() const { return name_; }

private:
    QString name_;
};
