#pragma once

#include "Carto/UpdatableMode.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace Orbiscan {
namespace App {

/*!
 * \brief The settings of a run, read from the command line
 * `project-file client-id [--serverport port] [--closeondisconnected] [--mode word]
 * [--datadir directory] [--tempdir directory] [--]`.
 *
 * Reading is a pure function of the arguments (and of the files they name), so that the start-up
 * of the main window and the tests share it.
 */
struct CommandLine
{
    QFileInfo projectFile;
    int applicationId = 0;
    //! 0 keeps the broker link's default port.
    int serverPort = 0;
    bool closeOnDisconnected = false;
    Carto::UpdatableMode mode = Carto::SurfaceMode;
    //! A QDir of the empty path: the working directory.
    QDir dataDirectory = QDir(QString());
    //! A QDir of the empty path: none given.
    QDir temporaryDirectory = QDir(QString());

    /*!
     * \brief Reads \a arguments, the program's arguments without the program itself.
     *
     * Unknown options and arguments after the options are logged as warnings.
     * \throws MyException with the translated text of the first error, checked in this order:
     * the argument count, the project file, the client identifier, then the options from left
     * to right
     */
    static CommandLine parse(const QStringList& arguments);
};

} // namespace App
} // namespace Orbiscan
