/*
 * Forwards the project to the named-object base and adds no state.
 */
#include "CommonEntity.h"

CommonEntity::CommonEntity(CommonProject* project)
    : CommonNamedObject(project)
{
}
