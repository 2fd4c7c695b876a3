/*
 * Constructs frames, which start as eCenterTranslation with a null centre until set.
 */
#include "CommonFrame.h"

CommonFrame::CommonFrame(CommonProject* project)
    : CommonNamedObject(project)
{
}
