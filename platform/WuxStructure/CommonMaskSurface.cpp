#include "CommonMaskSurface.h"

CommonMaskSurface::CommonMaskSurface(CommonProject* project)
    : CommonMaskObject(project)
{
}
