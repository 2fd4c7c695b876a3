/*
 * Pairs a name fixed at construction with a replaceable value.
 */
#include "StateProp.h"

StateProp::StateProp(CommonProject* project, const QString& name, const QVariant& value)
    : CommonProjectPart(project)
    , name_(name)
    , value_(value)
{
}
