#pragma once

#include <QDir>

class QObject;

namespace Orbiscan {

// Process-wide values that the shell or the mission model set and only the graphics read (the web
// tile cache and the sensor traces). They live here, below the shell, so that Graphics need not include it.

//! Root of the web tile disk cache; a QDir of the empty path until the controller sets it.
extern QDir temporaryDirectory;

//! The one main window, set by its constructor before the project is built; null before.
//! Held as a QObject: the sensor traces connect to its signals by signature.
extern QObject* mainWindowInstance;

//! Percent of new ground a footprint must add to the kept one before it to be kept by a coverage
//! trace; the project's slot writes it, clamped to 0..100. 5 at start.
extern int sensorCoverageSignificantThreshold;

//! Percent of uncovered ground between the first and the newest kept footprint of a run above
//! which the run is merged into one polygon; written like the one above. 90 at start.
extern int sensorCoverageMergingThreshold;

} // namespace Orbiscan
