#pragma once

#include "App/CommandLine.h"

#include "ClosedPort.h"
#include "ProjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

/*!
 * The command line the shell's tests start the main window with: \a project written into
 * \a dir as \a name, the map application (id 3) and the broker at \a port.
 */
inline Orbiscan::App::CommandLine shellSettings(const QDir& dir, int port, const ProjectFile& project = ProjectFile(),
                                                const QString& name = QStringLiteral("project.xml"))
{
    Orbiscan::App::CommandLine settings;
    settings.projectFile = QFileInfo(project.write(dir, name));
    settings.applicationId = 3;
    settings.serverPort = port;
    return settings;
}
