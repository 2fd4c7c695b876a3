#pragma once

#include <QDir>

class QObject;

namespace Orbiscan {

// Process-wide values that the shell sets and only the graphics read (the web tile cache and
// the sensor traces). They live here, below the shell, so that Graphics need not include it.

//! Root of the web tile disk cache; a QDir of the empty path until the controller sets it.
extern QDir temporaryDirectory;

//! The one main window, set by its constructor before the project is built; null before.
//! Held as a QObject: the sensor traces connect to its signals by signature.
extern QObject* mainWindowInstance;

} // namespace Orbiscan
