/*
 * Hands the project to CommonProjectPart; subclasses supply size and painting.
 */
#include "IconLayer.h"

IconLayer::IconLayer(CommonProject* project)
    : CommonProjectPart(project)
{
}
