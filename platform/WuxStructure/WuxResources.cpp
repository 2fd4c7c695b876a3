/*
 * Finds shared directories from environment variables, falling back to siblings of the program's
 * directory.
 */
#include "WuxResources.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString fromEnvironmentOr(const char* variable, const QString& besideProgram)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty())
        return QDir(value).absolutePath();
    // A program in /opt/app/bin gets /opt/app/lib. applicationDirPath needs the application object
    // to exist already.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + besideProgram);
}
} // namespace

QString WuxResources::libsDirPath()
{
    return fromEnvironmentOr("WUX_LIBS_DIR", QStringLiteral("lib"));
}

QString WuxResources::catalogDirPath()
{
    return fromEnvironmentOr("WUX_CATALOG_DIR", QStringLiteral("catalog"));
}
