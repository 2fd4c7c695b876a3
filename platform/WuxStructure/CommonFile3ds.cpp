/*
 * Hands the project to the base class and adds nothing else.
 */
#include "CommonFile3ds.h"

CommonFile3ds::CommonFile3ds(CommonProject* project)
    : CommonProjectPart(project)
{
}
