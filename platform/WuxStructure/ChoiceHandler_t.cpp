#include "ChoiceHandler_t.h"

ChoiceHandler_t::ChoiceHandler_t(int type, const QString& value)
    : type_(type)
    , value_(value)
{
}

int ChoiceHandler_t::metaTypeId()
{
    static const int id = qRegisterMetaType<ChoiceHandler_t>("ChoiceHandler_t");
    return id;
}

namespace {
// Registered at load time so that QVariant conversions by name work before any explicit use.
const int registered = ChoiceHandler_t::metaTypeId();
} // namespace
