#include "CommonGraphics3d.h"

CommonGraphics3d::CommonGraphics3d(CommonProject* project)
    : CommonProjectPart(project)
{
}
