#pragma once

#include <QDir>
#include <QString>

class QFile;
class QWidget;

//! \brief True only for an http or https address that names a host.
bool checkURLValidity(const QString& url);

//! \brief True when a file can be created in \a dir (tried with a temporary file).
bool isDirWritable(const QDir& dir);

/*!
 * \brief Shows, raises and activates the top-level window of \a widget. A minimised window is
 * restored to its state from before (maximised or full screen stays so); a hidden one is shown.
 */
void activateWindow(QWidget* widget);

/*!
 * \brief Opens \a path for reading when it is a regular file. It is opened without waiting (as
 * a named pipe or a device would make a reader wait) and then asked what it is, so that the
 * answer is about the file opened, whatever the path names by then.
 * \param file closed; open on the file afterwards when the result is true
 * \param followLinks false: a symbolic link at \a path is refused, not followed
 * \param[out] reason why the file was refused or could not be opened ("not a regular file",
 * "it is a directory", "a symbolic link", or the system's error); may be null
 */
bool openRegularFile(QFile& file, const QString& path, bool followLinks, QString* reason);
