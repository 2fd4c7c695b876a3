#pragma once

#include "CommonProjectPart.h"

#include <QFileInfo>
#include <QImage>

/*!
 * \brief An image file used as an icon picture. The path resolves against the project; the
 * image is read on first use and kept.
 */
class CommonSymbolFile : public CommonProjectPart
{
public:
    explicit CommonSymbolFile(CommonProject* project);

    const QFileInfo& getFileInfo() const { return fileInfo_; }
    void setFileInfo(const QFileInfo& info);
    //! \brief The file, absolute.
    QFileInfo getResolvedFileInfo() const;
    //! \brief The picture; a null image when the file cannot be read.
    QImage getImage() const;

private:
    QFileInfo fileInfo_;
    mutable QImage image_;
    mutable bool loaded_ = false;
};
