#pragma once

#include "CommonProjectPart.h"

#include <QString>
#include <QVariant>

//! \brief A named property of a state; its value is a QVariant (bool, number, text, choice...).
class StateProp : public CommonProjectPart
{
public:
    StateProp(CommonProject* project, const QString& name, const QVariant& value);

    const QString& getPropName() const { return name_; }
    const QVariant& getValue() const { return value_; }
    void setValue(const QVariant& value) { value_ = value; }

private:
    QString name_;
    QVariant value_;
};
