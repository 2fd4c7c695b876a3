#include "CommonGeometry.h"

#include "CommonOrientation.h"
#include "CommonPosition.h"

CommonGeometry::CommonGeometry() = default;

CommonGeometry::~CommonGeometry() = default;

void CommonGeometry::setPosition(CommonPosition* position)
{
    if (position != position_.get())
        position_.reset(position);
}

void CommonGeometry::setOrientation(CommonOrientation* orientation)
{
    if (orientation != orientation_.get())
        orientation_.reset(orientation);
}
