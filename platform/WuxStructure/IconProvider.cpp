/*
 * Defines the virtual destructor, which permits deletion through this interface.
 */
#include "IconProvider.h"

IconProvider::~IconProvider() = default;
