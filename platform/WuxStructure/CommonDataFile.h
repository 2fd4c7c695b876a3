#pragma once

#include "CommonProjectPart.h"

#include <QFileInfo>

/*!
 * \brief A data file named by the project: the path as written in the project and the file
 * resolved against the project.
 */
class CommonDataFile : public CommonProjectPart
{
public:
    explicit CommonDataFile(CommonProject* project)
        : CommonProjectPart(project)
    {
    }

    const QFileInfo& getFileInfo() const { return fileInfo_; }
    //! \brief Sets the path; a data file forgets data loaded from another path.
    virtual void setFileInfo(const QFileInfo& info) { fileInfo_ = info; }
    //! The file, absolute (a relative path resolves against the project file's directory).
    QFileInfo getResolvedFileInfo() const;

private:
    QFileInfo fileInfo_;
};
