#pragma once

// A test writes into the render checks' failure directory only when a check fails: a message
// that saves a screenshot, built before the check it explains, would leave files there on every
// passing run. A test program lists the files of its own prefix before each test function and
// checks, once the function has passed, that none was written.

#include "RenderCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

namespace FailureFiles {

//! The files of the failure directory whose names start with \a prefix, with their last change.
inline QMap<QString, QDateTime> listed(const QString& prefix)
{
    QMap<QString, QDateTime> files;
    const QDir directory(RenderCheck::failureDirectory());
    for (const QFileInfo& file : directory.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files))
        files.insert(file.fileName(), file.lastModified());
    return files;
}

//! The files of \a prefix written since \a before was listed: new ones, and changed ones.
inline QStringList writtenSince(const QMap<QString, QDateTime>& before, const QString& prefix)
{
    QStringList written;
    const QMap<QString, QDateTime> now = listed(prefix);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!before.contains(it.key()) || before.value(it.key()) != it.value())
            written << it.key();
    return written;
}

} // namespace FailureFiles
