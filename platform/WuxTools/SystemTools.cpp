/*
 * Checks web addresses, brings windows to the front, and opens, writes and lists files relative to
 * a directory descriptor. The path versions pass AT_FDCWD to the versions that take a descriptor.
 * Failure is the return value; the optional reason gives the text, and the optional refused flag
 * tells an object that was turned down from a system error. openPrivateDirectoryAt hands its
 * descriptor to the caller, who has to close it.
 */
#include "SystemTools.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QUrl>
#include <QWidget>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void tell(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A link is recognised only when the mode was read without following it, as with
// AT_SYMLINK_NOFOLLOW.
QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a directory");
    return QStringLiteral("not a regular file");
}

} // namespace

bool checkURLValidity(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

bool isDirWritable(const QDir& dir)
{
    if (!dir.exists())
        return false;
    // Creating a file asks the system itself instead of reading permission bits. QTemporaryFile
    // fills in the X characters and removes the file when probe is destroyed.
    QTemporaryFile probe(dir.absoluteFilePath(QStringLiteral(".writable-XXXXXX")));
    return probe.open();
}

void activateWindow(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    // Restored to the state from before it was minimised: a maximised window comes back maximised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // Shown first, since a hidden window can be neither raised nor activated.
    window->show();
    window->raise();
    window->activateWindow();
}

bool openRegularFile(QFile& file, const QString& path, bool followLinks, QString* reason, bool* refused)
{
    return openRegularFileAt(file, AT_FDCWD, path, followLinks, reason, refused);
}

bool openRegularFileAt(QFile& file, int directory, const QString& name, bool followLinks, QString* reason,
                       bool* refused)
{
    if (refused)
        *refused = false;
    auto refuse = [reason, refused](mode_t mode) {
        tell(reason, kindOf(mode));
        if (refused)
            *refused = true;
        return false;
    };
    const QByteArray encoded = QFile::encodeName(name);
    // O_NOFOLLOW concerns the last component of the name; links in the directories before it are
    // still followed. O_CLOEXEC keeps the descriptor from programs started later.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::openat(directory, encoded.constData(), flags);
    if (fd < 0) {
        // Saved because fstatat may overwrite errno. ELOOP can also come from links in the leading
        // directories, so the name itself is examined before it is reported as a link.
        const int error = errno;
        struct stat status;
        // O_NOFOLLOW fails with ELOOP on a link: say what it is.
        if (!followLinks && error == ELOOP &&
            ::fstatat(directory, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
            return refuse(status.st_mode);
        tell(reason, systemError(error));
        return false;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        tell(reason, systemError(errno));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(status.st_mode);
    }
    // On success the QFile owns fd and closes it; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        tell(reason, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

bool writeRegularFileAtomically(const QString& path, const QByteArray& bytes, QString* reason, bool* refused)
{
    return writeRegularFileAtomicallyAt(AT_FDCWD, path, bytes, reason, refused);
}

bool writeRegularFileAtomicallyAt(int directory, const QString& name, const QByteArray& bytes, QString* reason,
                                  bool* refused)
{
    if (refused)
        *refused = false;
    const QByteArray target = QFile::encodeName(name);
    struct stat status;
    // A missing target is no error: fstatat fails and the write goes on to create the file.
    if (::fstatat(directory, target.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode)) {
        tell(reason, kindOf(status.st_mode));
        if (refused)
            *refused = true;
        return false;
    }
    // A name of its own beside the target; O_EXCL with O_NOFOLLOW never opens what is there.
    QByteArray temporary;
    int fd = -1;
    // Only a name already taken is worth another random one; other errors end the loop, with errno
    // left for the message below.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // Being in the target's directory keeps the later rename within one file system, where it
        // can replace the target in one step.
        temporary = target + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        fd = ::openat(directory, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        tell(reason, systemError(errno));
        return false;
    }
    int error = 0;
    qint64 written = 0;
    // write may take fewer bytes than offered, so the loop continues from written. An interrupted
    // call is repeated, and a return of 0 becomes EIO so that the loop cannot spin. Empty bytes
    // skip the loop and produce an empty file.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        written += n;
    }
    // close can report a delayed write error, so it is checked before the rename puts the new file
    // in place. An earlier error takes precedence.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        tell(reason, systemError(error));
        ::unlinkat(directory, temporary.constData(), 0);
        return false;
    }
    // rename replaces a name, never what a link there points to.
    if (::renameat(directory, temporary.constData(), directory, target.constData()) != 0) {
        // The text is taken before unlinkat, which may change errno. The previous target is still
        // in place.
        tell(reason, systemError(errno));
        ::unlinkat(directory, temporary.constData(), 0);
        return false;
    }
    return true;
}

bool makePrivateDirectory(const QString& path, QString* reason, bool* refused)
{
    const int fd = openPrivateDirectoryAt(AT_FDCWD, path, true, reason, refused);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int openPrivateDirectoryAt(int directory, const QString& name, bool create, QString* reason, bool* refused)
{
    if (refused)
        *refused = false;
    const QByteArray encoded = QFile::encodeName(name);
    // EEXIST is not a failure here: whatever has the name is judged below.
    if (create && ::mkdirat(directory, encoded.constData(), 0700) != 0 && errno != EEXIST) {
        tell(reason, systemError(errno));
        return -1;
    }
    // Asked of the directory opened, not of the name, which may change meanwhile.
    const int fd = ::openat(directory, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    auto refuse = [&](const QString& why) {
        if (refused)
            *refused = true;
        tell(reason, why);
        if (fd >= 0)
            ::close(fd);
        return -1;
    };
    struct stat status;
    if (fd < 0) {
        const int error = errno;
        // Separates a link or file under that name, which is refused, from a directory that could
        // not be opened, which stays a system error.
        if (::fstatat(directory, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode))
            return refuse(kindOf(status.st_mode));
        tell(reason, systemError(error));
        return -1;
    }
    if (::fstat(fd, &status) != 0) {
        tell(reason, systemError(errno));
        ::close(fd);
        return -1;
    }
    if (status.st_uid != ::geteuid())
        return refuse(QStringLiteral("it belongs to another user"));
    // 077 selects the rights of group and others: 0755 leaves 055 and is narrowed, 0700 leaves 0
    // and is not touched. The owner is checked first, so another user's directory is never
    // changed.
    if ((status.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        return refuse(QStringLiteral("its rights cannot be narrowed to its owner's: ") + systemError(errno));
    return fd;
}

bool forEachEntryAt(int directory, const std::function<void(const QString& name, const struct stat& status)>& visit)
{
    // A description of its own: the listing's position is not the caller's descriptor's.
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // From here the listing owns fd and closedir closes it; the explicit close is for failure
    // alone. fstatat can use fd until then.
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat status;
        if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            visit(QFile::decodeName(entry->d_name), status);
    }
    ::closedir(listing);
    return true;
}
