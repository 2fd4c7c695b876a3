#include "Graphics/Tiles/LocalTile.h"

#include <QFile>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace Orbiscan {
namespace Graphics {

namespace {

const QList<QByteArray>& imageFormats()
{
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
    cancelLoading();
}

QString LocalTile::getTilePath(const QString& format) const
{
    return QStringLiteral("%1/level%2/tx_%3_%4.%5")
        .arg(tileDirectory_)
        .arg(getLevel())
        .arg(getColumn())
        .arg(getRow())
        .arg(format);
}

bool LocalTile::isAvailable() const
{
    for (const QByteArray& format : imageFormats()) {
        if (QFile::exists(getTilePath(QString::fromLatin1(format))))
            return true;
    }
    return false;
}

QImage LocalTile::readImage() const
{
    const QList<QByteArray>& formats = imageFormats();
    QString path;
    for (const QByteArray& format : formats) {
        const QString candidate = getTilePath(QString::fromLatin1(format));
        if (QFile::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty() && !formats.isEmpty())
        path = getTilePath(QString::fromLatin1(formats.last()));
    QImage image(path);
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
    watcher_->waitForFinished();
    delete watcher_;
    watcher_ = nullptr;
}

} // namespace Graphics
} // namespace Orbiscan
