#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Orbiscan {
namespace Fuzz {

class FuzzRandom;

/*!
 * Damaged local tile pyramids and tile caches, on disk, for the harness's layer mode.
 *
 * A file is damaged by putting in its place one of: hostile bytes (HostileImages), nothing (zero
 * size), a named pipe nobody writes, a directory, a symbolic link (to the run's victim file, to a
 * link that does not lead anywhere, to itself, to a device). Links never lead to a file outside
 * the run's directory that could be written: whatever the program writes through a link lands in
 * the victim, which the harness checks after each life (victimIntact).
 */
class HostileFiles
{
public:
    //! The victim: a file and an empty directory under \a directory, with what they hold now.
    explicit HostileFiles(const QString& directory);

    //! The file that links lead to.
    QString victimFile() const { return victimFile_; }
    //! Whether the victim still holds what it held, with its time, and its directory is empty; \a why says what changed.
    bool victimIntact(QString* why) const;

    /*!
     * Writes a pyramid under \a root (removed first): good 256-pixel tiles at levels 0 to 2 and
     * some deeper, for a scene twice as wide as high, then damages: the tile that sets the
     * pyramid's tile size, some others, files of other formats and names, level directories
     * that are files, pipes or links. With \a hostile, most of it is damaged. Returns what was
     * damaged, one text a file.
     */
    QStringList writePyramid(const QString& root, FuzzRandom& random, bool hostile) const;

    //! Damages or mends one tile of the pyramid at \a root, at random; returns what was done.
    QString mutatePyramid(const QString& root, FuzzRandom& random) const;

    //! Damages up to \a count files of the tile caches under \a cacheRoot; returns what was done.
    QStringList damageCache(const QString& cacheRoot, FuzzRandom& random, int count) const;

    /*!
     * Puts a damaged file at \a path, below \a root, replacing what is there; returns what it is.
     * Nothing is written when a directory between them is a link or no directory.
     */
    QString damage(const QString& root, const QString& path, FuzzRandom& random) const;

private:
    QString victimFile_;
    QString victimDirectory_;
    QByteArray victimBytes_;
    QDateTime victimTime_;
};

} // namespace Fuzz
} // namespace Orbiscan
