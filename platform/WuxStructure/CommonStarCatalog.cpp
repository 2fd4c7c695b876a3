/*
 * Keeps the catalogue file and the star track style as children under separate roles, and can
 * create the file part itself when given only file information.
 */
#include "CommonStarCatalog.h"

#include "CommonFactory.h"
#include "CommonFileCcsds.h"
#include "CommonLineStyle.h"
#include "ProjectDefaults.h"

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

void CommonStarCatalog::setStarCatalogFileInfo(const QFileInfo& file)
{
    // An existing file part is kept and only pointed elsewhere, so its identity survives; the
    // factory is used just for the first call.
    if (!getStarCatalogFile())
        setStarCatalogFile(
            ProjectDefaults::checked(ProjectDefaults::factoryOf(project())->newFileCcsds(project()), "newFileCcsds"));
    getStarCatalogFile()->setFileInfo(file);
}

CommonLineStyle* CommonStarCatalog::getStarTrack() const
{
    return childInRole<CommonLineStyle>(eRoleTrack);
}

void CommonStarCatalog::setStarTrack(CommonLineStyle* style)
{
    replaceChildInRole(style, eRoleTrack);
}
