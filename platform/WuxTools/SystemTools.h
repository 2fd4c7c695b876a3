#pragma once

#include <QDir>
#include <QString>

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
