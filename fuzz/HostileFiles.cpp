/*
 * Fills directories with map tiles on disk, good and damaged, and checks that a program using them
 * never wrote through a link. The constructor lays down a victim file and an empty victim
 * directory and notes the file's time; damage plants links to them, and victimIntact later
 * compares them with what was noted. Both writePyramid and damageCache place their damage through
 * damage, as does mutatePyramid when it isn't mending a tile. Before anything is put below a
 * directory that may have been damaged, ownDirectoriesTo must agree, or the harness itself could
 * write into the victim.
 */
#include "HostileFiles.h"

#include "FuzzRandom.h"
#include "HostileImages.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace Orbiscan {
namespace Fuzz {

namespace {

// The bytes the POSIX calls take for a path. Used as a temporary, the array lives until the call
// it is passed to returns.
QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

// Removes what is at \a path, whatever it is, without following a link.
void removePath(const QString& path)
{
    // lstat looks at the link itself. With stat a dangling link would seem absent and stay, and a
    // link to the victim directory would pass for a directory to be emptied.
    struct stat info;
    if (::lstat(local(path).constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
        QDir(path).removeRecursively();
    else
        ::unlink(local(path).constData());
}

// Opening follows a link at the path, so a caller must remove what may lie there first, as damage
// and mutatePyramid do.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Makes the directories from \a root down to \a path's parent, each a directory of its own: false
// when one of them is a link or no directory (an earlier damage put it there), since anything
// written below it would land where it leads, the victim perhaps.
bool ownDirectoriesTo(const QString& root, const QString& path)
{
    // The path must lie below the root. For root/level3/tx_0_0.png the loop checks root at -1,
    // then root/level3; the file itself isn't looked at.
    const QString parent = QFileInfo(path).path();
    const QStringList parts = QDir(root).relativeFilePath(parent).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = root;
    for (int i = -1; i < parts.size(); ++i) {
        if (i >= 0)
            at += QLatin1Char('/') + parts.at(i);
        struct stat info;
        if (::lstat(local(at).constData(), &info) != 0) {
            // Makes one missing directory at a time, so the root's own parent has to exist
            // already.
            if (::mkdir(local(at).constData(), 0700) != 0)
                return false;
        } else if (!S_ISDIR(info.st_mode)) {
            return false;
        }
    }
    return true;
}

QString tilePath(const QString& root, int level, quint64 column, quint64 row, const QString& format = "png")
{
    return QStringLiteral("%1/level%2/tx_%3_%4.%5").arg(root).arg(level).arg(column).arg(row).arg(format);
}

// The hue depends on the tile's place alone, so writing a tile again gives the same picture. Level
// 2, column 5, row 1 has hue 94 + 65 + 7 = 166.
QByteArray goodTile(int level, quint64 column, quint64 row)
{
    return HostileImages::picture(256, 256, QColor::fromHsv(int((level * 47 + column * 13 + row * 7) % 360), 120, 220));
}

// The tiles of level l: 2^(l+1) columns and 2^l rows, a scene twice as wide as high.
quint64 columnsOf(int level)
{
    return quint64(2) << level;
}

quint64 rowsOf(int level)
{
    return quint64(1) << level;
}

} // namespace

HostileFiles::HostileFiles(const QString& directory)
    : victimFile_(QDir(directory).filePath(QStringLiteral("victim")))
    , victimDirectory_(QDir(directory).filePath(QStringLiteral("victim-directory")))
    , victimBytes_("what the program must never write over\n")
{
    // Creates the directory too if need be. The time is read only after this write, since
    // victimIntact takes any later change of it for a write by the program.
    writeBytes(victimFile_, victimBytes_);
    QDir().mkpath(victimDirectory_);
    victimTime_ = QFileInfo(victimFile_).lastModified();
}

// Sets why only when it returns false, and stops at the first difference found.
bool HostileFiles::victimIntact(QString* why) const
{
    QFile file(victimFile_);
    const QFileInfo info(victimFile_);
    if (!info.isFile() || info.isSymLink() || !file.open(QIODevice::ReadOnly) || file.readAll() != victimBytes_) {
        *why = QStringLiteral("the file %1, which links in the cache lead to, was written").arg(victimFile_);
        return false;
    }
    // Catches a write that left the same bytes behind, which the comparison above can't see.
    if (info.lastModified() != victimTime_) {
        *why = QStringLiteral("the time of %1, which links in the cache lead to, was changed").arg(victimFile_);
        return false;
    }
    // Hidden and system entries are included so that dot files, pipes and broken links count as
    // well.
    const QStringList entries =
        QDir(victimDirectory_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!entries.isEmpty()) {
        *why = QStringLiteral("the directory %1, which links in the cache lead to, now holds %2")
                   .arg(victimDirectory_, entries.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

QString HostileFiles::damage(const QString& root, const QString& path, FuzzRandom& random) const
{
    if (!ownDirectoriesTo(root, path))
        return QStringLiteral("left alone: a directory on the way is damaged");
    // Clears the place first: a link left there would lead writeBytes to its target, and mkfifo
    // and symlink fail on a name that exists.
    removePath(path);
    const QByteArray name = local(path);
    // Seven of the 14 draws make something other than an ordinary picture file; the other seven
    // fall to the default and write an image from HostileImages.
    switch (random.below(14)) {
    case 0:
        writeBytes(path, QByteArray());
        return QStringLiteral("zero-size file");
    // A plain open for reading blocks on a pipe until someone opens it for writing, so a reader
    // that doesn't check the file type hangs here.
    case 1:
        ::mkfifo(name.constData(), 0600);
        return QStringLiteral("named pipe");
    case 2:
        QDir().mkpath(path);
        return QStringLiteral("directory");
    case 3:
        ::symlink(local(victimFile_).constData(), name.constData());
        return QStringLiteral("link to the victim");
    // Writing through this link would create the file it names.
    case 4:
        ::symlink(local(path + QStringLiteral(".nowhere")).constData(), name.constData());
        return QStringLiteral("dangling link");
    // Following it ends in an error for too many links, though lstat still finds an entry.
    case 5:
        ::symlink(name.constData(), name.constData());
        return QStringLiteral("link to itself");
    case 6:
        ::symlink(local(victimDirectory_).constData(), name.constData());
        return QStringLiteral("link to a directory");
    default: {
        QString label;
        writeBytes(path, HostileImages::hostile(random, 256, &label));
        return label;
    }
    }
}

// Starts from an empty root each time. The list returned names what is out of the ordinary; good
// tiles aren't in it.
QStringList HostileFiles::writePyramid(const QString& root, FuzzRandom& random, bool hostile) const
{
    removePath(root);
    QDir().mkpath(root);
    QStringList done;
    const auto damaged = [&](const QString& path) {
        done << QStringLiteral("%1: %2").arg(QDir(root).relativeFilePath(path), damage(root, path, random));
    };
    // Writes 2 + 8 + 32 = 42 tiles, all levels complete. The good tiles come before any damage, so
    // a plain write can't meet a link.
    for (int level = 0; level <= 2; ++level)
        for (quint64 column = 0; column < columnsOf(level); ++column)
            for (quint64 row = 0; row < rowsOf(level); ++row)
                writeBytes(tilePath(root, level, column, row), goodTile(level, column, row));
    // Some deep ones, where a deep zoom finds them.
    for (int i = 0; i < 16; ++i) {
        // Levels 3 to 19, where level 19 has 1048576 columns and 524288 rows.
        const int level = int(3 + random.below(17));
        const quint64 column = random.below(columnsOf(level));
        const quint64 row = random.below(rowsOf(level));
        writeBytes(tilePath(root, level, column, row), goodTile(level, column, row));
    }

    // A picture in the top directory is the first the tile size search meets.
    const QString first = QDir(root).filePath(QStringLiteral("preview.png"));
    if (random.chance(hostile ? 2 : 4)) {
        // Sizes on both sides of 16 and of 4096, and some with one side far longer than the other.
        const QList<QPair<quint32, quint32>> sizes{{1, 1},   {1, 40000},   {16000, 16000}, {15, 15},
                                                   {16, 16}, {4096, 4096}, {4097, 4097},   {40000, 1}};
        const auto size = random.oneOf(sizes);
        if (random.chance(4)) {
            damaged(first);
        } else {
            writeBytes(first, random.chance(3) ? HostileImages::declaringPng(size.first, size.second)
                                               : HostileImages::blankPng(size.first, size.second, random.chance(2)));
            done << QStringLiteral("preview.png: %1 x %2").arg(size.first).arg(size.second);
        }
    } else {
        writeBytes(first, goodTile(0, 0, 0));
    }

    // Tiles in their places.
    const int count = hostile ? 30 : 6;
    for (int i = 0; i < count; ++i) {
        // Half the point is where the damage lands: levels 0 to 2 replace a tile that exists,
        // deeper ones mostly add a file where none was.
        const int level = int(random.below(random.chance(2) ? 3 : 20));
        damaged(tilePath(root, level, random.below(columnsOf(level)), random.below(rowsOf(level))));
    }
    // Devices behind a tile's name: read, never written.
    if (random.chance(hostile ? 2 : 5)) {
        const int level = int(random.below(3));
        const QString path = tilePath(root, level, random.below(columnsOf(level)), random.below(rowsOf(level)));
        const char* device = random.chance(2) ? "/dev/zero" : "/dev/urandom";
        // The good or damaged tile must go first, or symlink fails. The level directory is still a
        // real one, since level directories are damaged only at the end.
        removePath(path);
        ::symlink(device, local(path).constData());
        done << QStringLiteral("%1: link to %2").arg(QDir(root).relativeFilePath(path), QLatin1String(device));
    }
    // Another format beside a PNG: the first format of the framework's list wins.
    const QString format = random.oneOf(QStringList{"bmp", "gif", "jpg", "ppm", "ico", "xpm", "pbm"});
    const quint64 column = random.below(columnsOf(1));
    damaged(tilePath(root, 1, column, 0, format));
    // Names no tile has.
    for (const QString& odd : {QStringLiteral("level1/tx_-1_0.png"), QStringLiteral("level1/tx_a_b.png"),
                               QStringLiteral("level1/tx_99999999999_0.png"), QStringLiteral("level-1/tx_0_0.png"),
                               QStringLiteral("level4294967296/tx_0_0.png"), QStringLiteral("level02/tx_0_0.png")})
        if (random.chance(3))
            damaged(QDir(root).filePath(odd));
    // Level directories that are not directories, or lead elsewhere.
    for (int level = 3; level <= 19; ++level) {
        // Comes last, because replacing a level directory takes all its tiles with it and
        // ownDirectoriesTo would then refuse new ones there.
        if (!random.chance(hostile ? 3 : 12))
            continue;
        const QString path = QStringLiteral("%1/level%2").arg(root).arg(level);
        if (random.chance(3)) {
            // A relative target is resolved from the directory that holds the link, here the root,
            // so ".." leads to the root's parent.
            removePath(path);
            ::symlink("..", local(path).constData());
            done << QStringLiteral("level%1: link to the pyramid's parent").arg(level);
        } else {
            damaged(path);
        }
    }
    return done;
}

QString HostileFiles::mutatePyramid(const QString& root, FuzzRandom& random) const
{
    // Levels 0 to 5: the first three were written whole, the others hold few tiles, so mending may
    // also create a tile that never existed.
    const int level = int(random.below(6));
    const quint64 column = random.below(columnsOf(level));
    const quint64 row = random.below(rowsOf(level));
    const QString path = tilePath(root, level, column, row);
    if (random.chance(2)) {
        // Asked before removePath, which would otherwise delete a file wherever a linked level
        // directory leads.
        if (!ownDirectoriesTo(root, path))
            return QStringLiteral("%1 left alone: a directory on the way is damaged")
                .arg(QDir(root).relativeFilePath(path));
        removePath(path);
        writeBytes(path, goodTile(level, column, row));
        return QStringLiteral("%1 mended").arg(QDir(root).relativeFilePath(path));
    }
    return QStringLiteral("%1: %2").arg(QDir(root).relativeFilePath(path), damage(root, path, random));
}

QStringList HostileFiles::damageCache(const QString& cacheRoot, FuzzRandom& random, int count) const
{
    QStringList entries;
    // Links to directories are listed but not entered, since FollowSymlinks isn't set; the listing
    // stays inside the cache.
    QDirIterator it(cacheRoot, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    // The listing's order is the file system's: sorted, a seed picks the same ones again.
    entries.sort();
    QStringList done;
    for (int i = 0; i < count && !entries.isEmpty(); ++i) {
        // Taken out of the list, so each path is drawn at most once and a count above the number
        // of entries just ends early. A path whose directory was replaced by a link or a file in
        // an earlier round is left alone by damage.
        const QString path = entries.takeAt(int(random.below(quint64(entries.size()))));
        done << QStringLiteral("%1: %2").arg(QDir(cacheRoot).relativeFilePath(path), damage(cacheRoot, path, random));
    }
    return done;
}

} // namespace Fuzz
} // namespace Orbiscan
