#include "SystemTools.h"

#include <QFile>
#include <QTemporaryFile>
#include <QUrl>
#include <QWidget>

#include <cerrno>
#include <cstring>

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
    window->show();
    window->raise();
    window->activateWindow();
}

bool openRegularFile(QFile& file, const QString& path, bool followLinks, QString* reason)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        const int error = errno;
        struct stat status;
        // O_NOFOLLOW fails with ELOOP on a link: say what it is.
        if (!followLinks && error == ELOOP && ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
            S_ISLNK(status.st_mode))
            tell(reason, kindOf(status.st_mode));
        else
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
        tell(reason, kindOf(status.st_mode));
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        tell(reason, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}
