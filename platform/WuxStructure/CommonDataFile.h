#pragma once

#include "CommonProjectPart.h"

#include <QFileInfo>

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to: the file
 * as written in the project and the file resolved against the project.
 */
class CommonDataFile : public CommonProjectPart
{
public:
    explicit CommonDataFile(CommonProject* project) : CommonProjectPart(project) {}

    const QFileInfo& getFileInfo() const { return fileInfo_; }
    void setFileInfo(const QFileInfo& info) { fileInfo_ = info; }
    //! The file, absolute (a relative path resolves against the project file's directory).
    QFileInfo getResolvedFileInfo() const;

private:
    QFileInfo fileInfo_;
};
