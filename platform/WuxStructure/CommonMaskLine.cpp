#include "CommonMaskLine.h"

CommonMaskLine::CommonMaskLine(CommonProject* project)
    : CommonMaskObject(project)
{
}
