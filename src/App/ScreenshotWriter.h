#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>
#include <map>

namespace Orbiscan {
namespace App {

/*!
 * Writes the screenshots as PNG files beside the event loop: the picture is grabbed on the GUI
 * thread, handed over as a QImage, and encoded on a pool of its own (up to four at a time), so
 * that a large screenshot holds up neither the frames nor the broker's lines.
 *
 * Files are written in the order they were asked for, whatever the order their encodings end
 * in: the same path asked twice holds the later picture. A file appears whole under its name or
 * not at all (QSaveFile: a temporary file beside it, renamed). A refused or failed file is
 * reported on the GUI thread as "Error creating screenshot: %1", before the calls waiting for it
 * run.
 *
 * The pictures waiting for their encoding hold at most maximumPendingBytes (four of the largest
 * screenshots): one more makes write() wait, on the GUI thread, until earlier ones are written.
 *
 * Life: the controller owns it; everything but the encodings runs on the GUI thread. The
 * destructor (or finish()) waits for the files asked for, reports them and runs the waiting calls,
 * so that the program's end loses no screenshot.
 */
class ScreenshotWriter : public QObject
{
    Q_OBJECT

public:
    /*!
     * \param pendingBytes the most bytes of pictures that may wait for their encoding; at least
     * one picture always may, whatever its size
     */
    explicit ScreenshotWriter(qint64 pendingBytes = maximumPendingBytes, QObject* parent = nullptr);
    ~ScreenshotWriter() override;

    /*!
     * Writes \a image as PNG to \a path, after every screenshot asked for before. Returns at once
     * unless the pictures already waiting would exceed the budget; then once there is room.
     */
    void write(const QImage& image, const QString& path);
    //! Whether every screenshot asked for is written (or refused) and reported.
    bool allWritten() const { return reported_ == asked_; }
    /*!
     * Calls \a done, on the GUI thread, once every screenshot asked for until now is written and
     * reported; at once when they are. Calls come in the order they were asked for.
     */
    void whenWritten(std::function<void()> done);
    //! Waits until every screenshot asked for is written, then reports them and runs the calls.
    void finish();

    /*!
     * Writes \a png, a screenshot's encoded picture, to \a path through a save file. Refuses an
     * empty file name, a missing directory, a directory or symbolic link, and an existing file
     * that is not a PNG image; returns false then and when writing fails, leaving the target
     * untouched. The path comes from the broker: only PNG files are written and replaced.
     */
    static bool writeFile(const QByteArray& png, const QString& path);

    //! The most pixels a screenshot holds: an 8K screen's, 7680 x 4320 (133 MB grabbed).
    static const qint64 maximumPixels;
    //! The quality given to Qt's PNG writer: 80 is zlib's fastest compression.
    static const int quality;
    //! What the pictures waiting for their encoding may hold: four of the largest, 531 MB.
    static const qint64 maximumPendingBytes;

protected:
    /*!
     * The encoding, on a thread of the pool: \a image as PNG, empty when it cannot be encoded.
     * Tests replace it to hold an encoding back; a class that does calls finish() in its own
     * destructor, before the encodings could reach a class already gone.
     */
    virtual QByteArray encode(const QImage& image) const;

private:
    struct Encoded
    {
        QString path;
        QByteArray png;
        qint64 bytes; // of its picture, counted while it waits
    };

    //! Runs on the pool: encodes screenshot \a index, then writes what is ready in order.
    void run(quint64 index, QImage image, const QString& path, qint64 bytes);
    //! On the GUI thread: logs the refusals written since the last report and runs the calls due.
    void report();

    QThreadPool pool_;
    // GUI thread: screenshots asked for and those reported, counted from 0.
    quint64 asked_ = 0;
    quint64 reported_ = 0;
    QList<QPair<quint64, std::function<void()>>> waiting_;

    // Shared with the pool, under mutex_.
    mutable QMutex mutex_;
    QWaitCondition room_;
    const qint64 pendingBudget_;
    qint64 pendingBytes_ = 0;
    // Encoded and waiting for their turn, by index; the next index to write; whether a thread
    // of the pool is writing them.
    std::map<quint64, Encoded> ready_;
    quint64 nextToWrite_ = 0;
    bool writing_ = false;
    // Screenshots written so far, and the paths refused among them since the last report.
    quint64 written_ = 0;
    QStringList refused_;
};

} // namespace App
} // namespace Orbiscan
