/*
 * Anchors the virtual destructor that lets implementers be deleted through this interface.
 */
#include "VisibilityCircleProvider.h"

VisibilityCircleProvider::~VisibilityCircleProvider() = default;
