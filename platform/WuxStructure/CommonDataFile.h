#pragma once

#include <QFileInfo>

/*!
 * \brief A data file named by the project: where it is.
 *
 * The project gives a path, possibly relative; the reader resolves it against the project
 * file's directory and stores the result here, so every reader of the file sees one location.
 */
class CommonDataFile
{
public:
    CommonDataFile() = default;
    virtual ~CommonDataFile();

    //! \brief The file's location, as set (an absolute path once the reader resolved it).
    QFileInfo getResolvedFileInfo() const { return fileInfo_; }
    /*!
     * \brief Sets the file's location. Data already loaded from another file are kept until
     * they are unloaded.
     */
    virtual void setResolvedFileInfo(const QFileInfo& info) { fileInfo_ = info; }

private:
    QFileInfo fileInfo_;
};
