#include "CommonDataFile.h"

#include "CommonProject.h"

QFileInfo CommonDataFile::getResolvedFileInfo() const
{
    return project() ? project()->resolve(fileInfo_) : QFileInfo(fileInfo_.absoluteFilePath());
}
