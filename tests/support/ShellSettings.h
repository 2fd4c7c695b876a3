#pragma once

#include "App/CommandLine.h"

#include "ProjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

/*!
 * A local port that was free a moment ago and is closed now (0 when none could be had): a
 * window started with it finds no broker at once and goes on alone.
 */
inline int closedLocalPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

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
