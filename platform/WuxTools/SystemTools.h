#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include <functional>

#include <sys/stat.h>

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
 * \param[out] refused whether something is there and was refused (not missing or unreadable);
 * may be null
 */
bool openRegularFile(QFile& file, const QString& path, bool followLinks, QString* reason, bool* refused = nullptr);
/*!
 * \brief As openRegularFile, for \a name in the directory open as \a directory (a descriptor, or
 * AT_FDCWD for a path): what became of the directory's path since it was opened does not matter.
 */
bool openRegularFileAt(QFile& file, int directory, const QString& name, bool followLinks, QString* reason,
                       bool* refused = nullptr);

/*!
 * \brief Writes \a bytes as the file \a path, atomically: into a new file of owner-only
 * rights beside it, created without following any link, then renamed over it. A symbolic link
 * or anything but a regular file at \a path is refused and left as it is.
 * \param[out] reason why nothing was written; may be null
 * \param[out] refused whether what is at \a path was refused (not a failure to write); may be null
 */
bool writeRegularFileAtomically(const QString& path, const QByteArray& bytes, QString* reason, bool* refused = nullptr);
//! \brief As writeRegularFileAtomically, for \a name in the directory open as \a directory.
bool writeRegularFileAtomicallyAt(int directory, const QString& name, const QByteArray& bytes, QString* reason,
                                  bool* refused = nullptr);

/*!
 * \brief Makes \a path a directory that only its owner may enter: created with owner-only
 * rights, or, when it exists, taken only when it is a directory (not a link to one) of the
 * process's user, whose rights are then narrowed to the owner's.
 * \param[out] reason why it is refused or could not be made; may be null
 * \param[out] refused whether it exists and is refused (not made for another reason); may be null
 */
bool makePrivateDirectory(const QString& path, QString* reason, bool* refused = nullptr);

/*!
 * \brief Opens \a name in the directory open as \a directory as a directory that only its owner
 * may enter, by the rules of makePrivateDirectory; with \a create false a missing one is not made.
 * \return its descriptor (opened without following a link; the caller closes it), or -1
 */
int openPrivateDirectoryAt(int directory, const QString& name, bool create, QString* reason, bool* refused = nullptr);

/*!
 * \brief Calls \a visit with the name of every entry (but "." and "..") of the directory open as
 * \a directory and what `fstatat` without following a link says of it; an entry that went
 * meanwhile is left out. False when the directory cannot be listed.
 */
bool forEachEntryAt(int directory, const std::function<void(const QString& name, const struct stat& status)>& visit);
