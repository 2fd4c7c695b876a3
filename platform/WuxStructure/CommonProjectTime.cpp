/*
 * Builds the time settings as a part of the given project.
 */
#include "CommonProjectTime.h"

CommonProjectTime::CommonProjectTime(CommonProject* project)
    : CommonProjectPart(project)
{
}
