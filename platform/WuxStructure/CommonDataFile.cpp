/*
 * Resolves the stored path on each call, so a changed path takes effect at once.
 */
#include "CommonDataFile.h"

#include "ProjectPaths.h"

QFileInfo CommonDataFile::getResolvedFileInfo() const
{
    return resolveInProject(project(), fileInfo_);
}
