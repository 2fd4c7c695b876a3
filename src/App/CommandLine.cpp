/*
 * Reads the two leading arguments by position and then walks the options from left to right,
 * filling a CommandLine that starts from its default values. An error throws at once, so a caller
 * gets either complete settings or none. Unknown options only log a warning and the walk goes on,
 * while a stray argument ends it. An option given twice keeps its last value.
 */
#include "App/CommandLine.h"

#include <MyException.h>
#include <SystemTools.h>

#include <QCoreApplication>
#include <QDebug>

namespace Orbiscan {
namespace App {

namespace {

// Command-line errors read as the main window's texts: the window's start-up reports them.
QString tr(const char* text)
{
    return QCoreApplication::translate("Orbiscan::App::MainWindow", text);
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    if (arguments.size() < 2)
        throw MyException(tr("Missing project file and client ID!"));

    CommandLine settings;
    const QFileInfo project(arguments.at(0));
    // isFile() also turns away a directory, which exists and may be readable.
    if (!project.exists() || !project.isFile() || !project.isReadable())
        throw MyException(tr("Invalid project path: %1").arg(project.filePath()));
    settings.projectFile = project;

    bool ok = false;
    settings.applicationId = arguments.at(1).toInt(&ok, 10);
    if (!ok)
        throw MyException(tr("Invalid application ID"));

    bool optionsEnded = false;
    for (int i = 2; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
            qWarning().noquote() << QStringLiteral("Warning: Too many arguments after options: %1")
                                        .arg(arguments.mid(i).join(QLatin1Char(' ')));
            break;
        }
        // The lambda moves the loop's own index, so the value is not read again as an option: with
        // "--mode" at 2, it returns argument 3 and the loop resumes at 4. It takes the next
        // argument even if that begins with a dash.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw MyException(tr("Missing argument after option: %1").arg(argument));
            return arguments.at(++i);
        };
        if (argument == QLatin1String("--serverport")) {
            const int port = value().toInt(&ok, 10);
            // A TCP port is 16 bits: the socket would silently take a larger value modulo 65536.
            if (!ok || port < 0 || port > 65535)
                throw MyException(tr("Invalid server port"));
            settings.serverPort = port;
        } else if (argument == QLatin1String("--closeondisconnected")) {
            settings.closeOnDisconnected = true;
        } else if (argument == QLatin1String("--mode")) {
            // The position of a word is cast to Carto::UpdatableMode below, so this order must
            // follow the enumerators' values: "surface" gives 0, "zenith" gives 4.
            static const QStringList words = {QStringLiteral("surface"), QStringLiteral("sensor"),
                                              QStringLiteral("sky"), QStringLiteral("nadir"), QStringLiteral("zenith")};
            const int mode = words.indexOf(value());
            if (mode < 0)
                throw MyException(tr("Warning: Unknown initialisation mode"));
            settings.mode = static_cast<Carto::UpdatableMode>(mode);
        } else if (argument == QLatin1String("--datadir")) {
            settings.dataDirectory = QDir(value());
            if (!settings.dataDirectory.isReadable())
                throw MyException(tr("Invalid project data directory"));
        } else if (argument == QLatin1String("--tempdir")) {
            settings.temporaryDirectory = QDir(value());
            if (!settings.temporaryDirectory.isReadable() || !isDirWritable(settings.temporaryDirectory))
                throw MyException(tr("Invalid temporary directory"));
        } else if (argument == QLatin1String("--")) {
            // Any argument after this one, dashed or not, ends the loop with the warning above.
            optionsEnded = true;
        } else {
            qWarning().noquote() << QStringLiteral("Warning: Unknown option: %1").arg(argument);
        }
    }
    return settings;
}

} // namespace App
} // namespace Orbiscan
