#pragma once

namespace Orbiscan {

// Process-wide values that the shell sets and the geometry reads (texts of the link
// strategies). They live at the bottom of the tree so that no lower folder includes the shell.

//! Decimals of geographic values (degrees) in texts; the shell sets it, at most 10.
extern int geographicPrecision;
//! Decimals of cartesian values (km, station altitude in m) in texts; at most 10.
extern int cartesianPrecision;

//! Largest accepted display precision.
constexpr int maximumDisplayPrecision = 10;

} // namespace Orbiscan
