#include "SystemTools.h"

#include <QTemporaryFile>
#include <QUrl>
#include <QWidget>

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
