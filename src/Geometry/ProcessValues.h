#pragma once

#include <QDir>

namespace Orbiscan {
namespace App {
class MainWindow;
}

// Process-wide values that the shell sets and the lower folders read. They live here, at the
// bottom of the tree, so that Geometry, Graphics and Layers need not include the shell.

//! Decimals of geographic values (degrees) in texts; the shell sets it, at most 10.
extern int geographicPrecision;
//! Decimals of cartesian values (km, station altitude in m) in texts; at most 10.
extern int cartesianPrecision;
//! Root of the web tile disk cache; empty until the controller sets it.
extern QDir temporaryDirectory;
//! The one main window, set by its constructor; null before.
extern App::MainWindow* mainWindowInstance;

//! Largest accepted display precision.
constexpr int maximumDisplayPrecision = 10;

} // namespace Orbiscan
