/*
 * Resolves an image path against the project and caches the decoded picture, or the null image of
 * a failed read, until setFileInfo names a file again.
 */
#include "CommonSymbolFile.h"

#include "ProjectPaths.h"

CommonSymbolFile::CommonSymbolFile(CommonProject* project)
    : CommonProjectPart(project)
{
}

void CommonSymbolFile::setFileInfo(const QFileInfo& info)
{
    fileInfo_ = info;
    loaded_ = false;
    image_ = QImage();
}

QFileInfo CommonSymbolFile::getResolvedFileInfo() const
{
    return resolveInProject(project(), fileInfo_);
}

QImage CommonSymbolFile::getImage() const
{
    if (!loaded_) {
        image_ = QImage(getResolvedFileInfo().absoluteFilePath());
        loaded_ = true;
    }
    return image_;
}
