/*
 * Keeps the sun and the star catalogue as children under separate roles, so that replacing one
 * leaves the other in place.
 */
#include "CommonSky.h"

#include "CommonBody.h"
#include "CommonStarCatalog.h"

CommonSky::CommonSky(CommonProject* project)
    : CommonProjectPart(project)
{
}

CommonBody* CommonSky::getSun() const
{
    return childInRole<CommonBody>(eRoleSun);
}

void CommonSky::setSun(CommonBody* sun)
{
    replaceChildInRole(sun, eRoleSun);
}

CommonStarCatalog* CommonSky::getStarCatalog() const
{
    return childInRole<CommonStarCatalog>(eRoleStars);
}

void CommonSky::setStarCatalog(CommonStarCatalog* catalog)
{
    replaceChildInRole(catalog, eRoleStars);
}
