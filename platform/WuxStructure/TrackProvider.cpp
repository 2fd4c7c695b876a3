/*
 * Anchors the interface's virtual destructor, so implementers can be deleted through it.
 */
#include "TrackProvider.h"

TrackProvider::~TrackProvider() = default;
