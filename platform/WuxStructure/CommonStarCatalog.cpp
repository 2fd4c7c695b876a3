#include "CommonStarCatalog.h"

#include "CommonFileCcsds.h"
#include "CommonLineStyle.h"

CommonStarCatalog::CommonStarCatalog(CommonProject* project)
    : CommonProjectPart(project)
{
}

CommonFileCcsds* CommonStarCatalog::getStarCatalogFile() const
{
    return childInRole<CommonFileCcsds>(eRoleFile);
}

void CommonStarCatalog::setStarCatalogFile(CommonFileCcsds* file)
{
    replaceChildInRole(file, eRoleFile);
}

CommonLineStyle* CommonStarCatalog::getStarTrack() const
{
    return childInRole<CommonLineStyle>(eRoleTrack);
}

void CommonStarCatalog::setStarTrack(CommonLineStyle* style)
{
    replaceChildInRole(style, eRoleTrack);
}
