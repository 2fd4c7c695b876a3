/*
 * Gives the in-class constant its namespace-scope definition, which C++ before C++17 needs when it
 * is odr-used.
 */
#include "CommonApplicationSettings.h"

constexpr quint16 CommonApplicationSettings::_defaultServerPort__;
