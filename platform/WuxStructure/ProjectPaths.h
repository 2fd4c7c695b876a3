#pragma once

#include <QFileInfo>

class CommonProject;

/*!
 * \brief \a file made absolute for the parts of \a project: a relative path resolves against
 * the project file's directory; without a project, against the working directory.
 *
 * Declared here and defined with the project, so that files and other low parts resolve their
 * paths without depending on the project's header.
 */
QFileInfo resolveInProject(const CommonProject* project, const QFileInfo& file);
