/*
 * Finds a tile's image on disk by trying one file name per image format, then decodes it either on
 * the calling thread or on the worker pool. Both ways end in slotSetLoadedImage(); the pooled one
 * gets there through a future watcher and slotAsyncLoadingFinished(). The worker uses this object,
 * so cancelLoading() must have waited for it before the tile is destroyed.
 */
#include "Graphics/Tiles/LocalTile.h"

#include "Graphics/Tiles/TileImageReader.h"

#include "Graphics/Tiles/TileMatrixSet.h"

#include <SystemTools.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace Orbiscan {
namespace Graphics {

namespace {

const QList<QByteArray>& imageFormats()
{
    // Asked of Qt once and kept, as each search for a tile file walks this list.
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats;
}

} // namespace

LocalTile::LocalTile(const QString& tileDirectory, uint level, uint column, uint row, uint tileSize)
    : AbstractTile(level, column, row, tileSize)
    , tileDirectory_(tileDirectory)
{
}

LocalTile::~LocalTile()
{
    // Done here because the base destructor runs when tileDirectory_, which the worker reads, is
    // already gone.
    cancelLoading();
}

QString LocalTile::getTilePath(const QString& format) const
{
    // Directory "d", level 3, column 5, row 2 and format "png" give "d/level3/tx_5_2.png".
    return QStringLiteral("%1/level%2/tx_%3_%4.%5")
        .arg(tileDirectory_)
        .arg(getLevel())
        .arg(getColumn())
        .arg(getRow())
        .arg(format);
}

QString LocalTile::findTileFile(bool warn) const
{
    for (const QByteArray& format : imageFormats()) {
        const QString path = getTilePath(QString::fromLatin1(format));
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (info.isFile())
            return path;
        // A named pipe would keep its reader waiting for ever, a device may never end.
        if (warn)
            qWarning().noquote() << QStringLiteral("The tile %1 is left out: %2.")
                                        .arg(path, info.isDir() ? QStringLiteral("it is a directory")
                                                                : QStringLiteral("not a regular file"));
    }
    return QString();
}

bool LocalTile::isAvailable() const
{
    return !findTileFile(true).isEmpty();
}

QImage LocalTile::readImage() const
{
    // isAvailable() searches with warnings on; they are off here so that loading does not repeat
    // them.
    const QString path = findTileFile(false);
    if (path.isEmpty())
        return QImage();
    // Opened as a regular file only: it may have been replaced since it was found.
    QFile file;
    QString reason;
    if (!openRegularFile(file, path, true, &reason)) {
        qWarning().noquote() << QStringLiteral("The tile %1 is left out: %2.").arg(path, reason);
        return QImage();
    }
    QImageReader reader(&file);
    // The extension only served to find the file; the decoder is chosen from the content.
    reader.setDecideFormatFromContent(true);
    // Its header says how large it decodes: a tile larger than any usable tile is not decoded.
    const int largest = int(TileMatrixSet::maximumTileSize);
    const QString refused = TileImageReader::refusal(reader, largest);
    if (!refused.isEmpty()) {
        qWarning().noquote() << QStringLiteral("The tile %1 is left out: %2.").arg(path, refused);
        return QImage();
    }
    QImage image = reader.read();
    if (image.width() > largest || image.height() > largest)
        return QImage();
    // The item is scaled on the assumption that the image is tileSize pixels wide, so a 512 by 512
    // image for a 256-pixel tile is reduced to 256 by 256. A null image is returned as it is.
    if (image.isNull() || image.width() == int(getTileSize()))
        return image;
    return image.scaled(QSize(int(getTileSize()), int(getTileSize())), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void LocalTile::load(bool synchronous)
{
    if (synchronous) {
        slotSetLoadedImage(readImage());
        return;
    }
    // Made at the first background load, and again after cancelLoading() has deleted it. The
    // connection is in place before setFuture(), so the end of a quick read is not missed.
    if (!watcher_) {
        watcher_ = new QFutureWatcher<QImage>(this);
        connect(watcher_, SIGNAL(finished()), this, SLOT(slotAsyncLoadingFinished()));
    }
    emit sigParentDisplayRequested(true);
    setState(LOADING);
    watcher_->setFuture(QtConcurrent::run(this, &LocalTile::readImage));
}

void LocalTile::slotAsyncLoadingFinished()
{
    if (!watcher_ || watcher_->isCanceled())
        return;
    slotSetLoadedImage(watcher_->result());
}

void LocalTile::cancelLoading()
{
    if (!watcher_)
        return;
    watcher_->cancel();
    // A function started by QtConcurrent::run does not stop on cancel(), so the wait is what
    // guarantees that the worker has left this object. Deleting the watcher then drops any
    // finished notice still queued.
    watcher_->waitForFinished();
    delete watcher_;
    watcher_ = nullptr;
}

} // namespace Graphics
} // namespace Orbiscan
