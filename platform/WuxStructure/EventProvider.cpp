/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "EventProvider.h"

EventProvider::~EventProvider() = default;
