#pragma once

#include <QtGlobal>

namespace Orbiscan {
namespace Graphics {

//! Stacking values (z) of the map's items, from the bottom up.
namespace StackingOrder {

constexpr qreal tileMapsAndTextures = 100;
constexpr qreal stars = 101;
constexpr qreal highlightedStar = 1000;
constexpr qreal terminators = 102;
constexpr qreal eclipseAreas = 103;
//! View grids, planetographic grids and cardinal points.
constexpr qreal grids = 104;
constexpr qreal masksAndRegions = 105;
constexpr qreal pointsOfInterestAndMaskPoints = 106;
constexpr qreal sensorTracesAndSurfaces = 107;
constexpr qreal sensorContours = 108;
//! Trace polygons, links and tracks.
constexpr qreal tracesLinksAndTracks = 109;
constexpr qreal groundStations = 110;
constexpr qreal events = 111;
constexpr qreal bodies = 112;
constexpr qreal satellites = 113;
constexpr qreal clusters = 114;
//! The overlay text and fanned-out events.
constexpr qreal overlay = 115;
//! Measuring lines and the point-editing rubber band.
constexpr qreal measures = 116;
constexpr qreal pickedPoints = 117;
//! The label of a shape item, inside its group.
constexpr qreal shapeLabel = 1;

} // namespace StackingOrder
} // namespace Graphics
} // namespace Orbiscan
