/*
 * Draws a symbol file's picture as an icon layer. The file is kept as a child part under one role,
 * so each use looks it up again and copes with its absence.
 */
#include "ImageIconLayer.h"

#include "CommonSymbolFile.h"

#include <QPainter>

ImageIconLayer::ImageIconLayer(CommonProject* project)
    : IconLayer(project)
{
}

CommonSymbolFile* ImageIconLayer::getSymbolFile() const
{
    return childInRole<CommonSymbolFile>(eRoleFile);
}

void ImageIconLayer::setSymbolFile(CommonSymbolFile* file)
{
    replaceChildInRole(file, eRoleFile);
}

QSize ImageIconLayer::getNaturalSize() const
{
    const CommonSymbolFile* file = getSymbolFile();
    return file ? file->getImage().size() : QSize();
}

void ImageIconLayer::paint(QPainter& painter, const QSize& size) const
{
    const CommonSymbolFile* file = getSymbolFile();
    if (!file)
        return;
    const QImage image = file->getImage();
    if (image.isNull() || size.isEmpty())
        return;
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Keeping the aspect ratio can leave a margin, split evenly here: a 100x50 image in 40x40
    // scales to 40x20 at (0, 10).
    painter.drawImage(QPointF((size.width() - scaled.width()) / 2.0, (size.height() - scaled.height()) / 2.0), scaled);
}
