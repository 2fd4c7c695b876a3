#include "App/ScreenshotWriter.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>

namespace Orbiscan {
namespace App {

const qint64 ScreenshotWriter::maximumPixels = qint64(7680) * 4320;
const int ScreenshotWriter::quality = 80;
const qint64 ScreenshotWriter::maximumPendingBytes = 4 * maximumPixels * 4;

namespace {

// Encodings at a time: four screenshots of a 5K view are written in the time of one or two,
// and the machine keeps cores for the frames.
constexpr int encodingThreads = 4;

} // namespace

ScreenshotWriter::ScreenshotWriter(qint64 pendingBytes, QObject* parent)
    : QObject(parent)
    , pendingBudget_(pendingBytes)
{
    pool_.setMaxThreadCount(encodingThreads);
}

ScreenshotWriter::~ScreenshotWriter()
{
    finish();
}

void ScreenshotWriter::write(const QImage& image, const QString& path)
{
    const qint64 bytes = image.sizeInBytes();
    {
        QMutexLocker lock(&mutex_);
        // Earlier screenshots end whatever happens here, so the wait ends too.
        while (pendingBytes_ > 0 && pendingBytes_ + bytes > pendingBudget_)
            room_.wait(&mutex_);
        pendingBytes_ += bytes;
    }
    const quint64 index = asked_++;
    pool_.start([this, index, image, path, bytes] { run(index, image, path, bytes); });
}

void ScreenshotWriter::whenWritten(std::function<void()> done)
{
    if (allWritten()) {
        done();
        return;
    }
    waiting_.append({asked_, std::move(done)});
}

void ScreenshotWriter::finish()
{
    pool_.waitForDone();
    report();
}

QByteArray ScreenshotWriter::encode(const QImage& image) const
{
    QByteArray png;
    QBuffer buffer(&png);
    // zlib's fastest level (the quality 80 of Qt's PNG writer): three times faster than its
    // default on a map, a file a fifth larger, and as lossless.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", quality))
        return QByteArray();
    return png;
}

void ScreenshotWriter::run(quint64 index, QImage image, const QString& path, qint64 bytes)
{
    QByteArray png = encode(image);
    image = QImage();

    QMutexLocker lock(&mutex_);
    ready_[index] = Encoded{path, std::move(png), bytes};
    // One thread writes at a time, every file whose turn has come: the one that ended the
    // encoding of the next file in order, or the one already writing.
    if (writing_)
        return;
    writing_ = true;
    for (auto next = ready_.find(nextToWrite_); next != ready_.end(); next = ready_.find(nextToWrite_)) {
        const Encoded encoded = std::move(next->second);
        ready_.erase(next);
        lock.unlock();
        const bool written = !encoded.png.isEmpty() && writeFile(encoded.png, encoded.path);
        lock.relock();
        if (!written)
            refused_.append(encoded.path);
        ++nextToWrite_;
        ++written_;
        // Done, written or not: its picture no longer waits.
        pendingBytes_ -= encoded.bytes;
        room_.wakeAll();
    }
    writing_ = false;
    lock.unlock();
    QMetaObject::invokeMethod(this, &ScreenshotWriter::report, Qt::QueuedConnection);
}

void ScreenshotWriter::report()
{
    QStringList refused;
    quint64 written = 0;
    {
        QMutexLocker lock(&mutex_);
        refused.swap(refused_);
        written = written_;
    }
    for (const QString& path : qAsConst(refused))
        qWarning().noquote() << tr("Error creating screenshot: %1").arg(path);
    reported_ = written;
    // The calls due, taken out first: a call may ask for more.
    QList<std::function<void()>> due;
    while (!waiting_.isEmpty() && waiting_.first().first <= reported_)
        due.append(waiting_.takeFirst().second);
    for (const auto& done : qAsConst(due))
        done();
}

bool ScreenshotWriter::writeFile(const QByteArray& png, const QString& path)
{
    const QFileInfo info(path);
    if (png.isEmpty() || info.fileName().isEmpty() || info.fileName() == QLatin1String(".png"))
        return false;
    if (!info.dir().exists() || info.isSymLink() || info.isDir())
        return false;
    if (info.exists()) {
        // Not read unless it is a regular file: a named pipe would hold the reader for ever.
        if (!info.isFile())
            return false;
        QImageReader reader(path);
        if (reader.format() != "png")
            return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(png) != png.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace App
} // namespace Orbiscan
