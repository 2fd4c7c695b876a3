/*
 * Turns a position on a four-sided azimuth-elevation ring into a unit direction. The constructor
 * puts the elevation limits in order and in range and makes the count divisible by four;
 * direction() relies on this to split the ring into equal quarters, vary one angle in each and
 * leave the conversion to fromAngles.
 */
#include "Carto/Sensors/ComputeAzimuthElevationSection.h"

#include <MathTools.h>

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

// The direction meets the plane x = 1 at distance k from the axis: elevation 90 degrees gives k =
// 0 and so +x, while azimuth 0 at 45 degrees gives (1, 0, -1) before normalising.
QVector3D fromAngles(double azimuth, double elevation)
{
    const double k = std::tan(PI / 2.0 - elevation);
    const double phi = azimuth + PI;
    return QVector3D(1.0f, static_cast<float>(k * std::sin(phi)), static_cast<float>(k * std::cos(phi))).normalized();
}

QString translated(const char* text)
{
    return QCoreApplication::translate("Orbiscan::Carto::ComputeAzimuthElevationSection", text);
}

} // namespace

ComputeAzimuthElevationSection::ComputeAzimuthElevationSection(unsigned count, double azimuthMin, double azimuthMax,
                                                               double elevationMin, double elevationMax)
    : count_(count)
    , azimuthMin_(azimuthMin)
    , azimuthMax_(azimuthMax)
    , elevationMin_(elevationMin)
    , elevationMax_(elevationMax)
{
    wrapOrderedAngles(azimuthMin, azimuthMax, azimuthMin_, azimuthMax_);
    if (elevationMin_ > elevationMax_) {
        std::swap(elevationMin_, elevationMax_);
        qWarning().noquote() << translated("Bad configuration: Swapping minimum et maximum elevation values");
    }
    // A limit that is not a number fails both comparisons and passes unchanged.
    if (elevationMin_ < 0.0 || elevationMin_ > PI / 2.0) {
        elevationMin_ = std::min(std::max(elevationMin_, 0.0), PI / 2.0);
        qWarning().noquote() << translated("Bad configuration: Limiting minimum elevation to [0;PI/2]");
    }
    if (elevationMax_ < 0.0 || elevationMax_ > PI / 2.0) {
        elevationMax_ = std::min(std::max(elevationMax_, 0.0), PI / 2.0);
        qWarning().noquote() << translated("Bad configuration: Limiting maximum elevation to [0;PI/2]");
    }
    // Keeps the corners on whole indices: 130 becomes 128, with corners at 0, 32, 64 and 96.
    count_ -= count_ % 4;
}

QVector3D ComputeAzimuthElevationSection::direction(double index)
{
    // Quarters are tested from the last down, so one lower bound is enough for each. With 128
    // directions, index 80 gives c = 0.625 and t = 0.5, the middle of the maximum-elevation leg.
    const double c = count_ > 0 ? index / count_ : 0.0;
    if (c >= 0.75) {
        const double t = 1.0 - (c - 0.75) * 4.0;
        return fromAngles(azimuthMin_, elevationMin_ + t * (elevationMax_ - elevationMin_));
    }
    if (c >= 0.5) {
        const double t = 1.0 - (c - 0.5) * 4.0;
        return fromAngles(azimuthMin_ + t * (azimuthMax_ - azimuthMin_), elevationMax_);
    }
    if (c >= 0.25) {
        const double t = (c - 0.25) * 4.0;
        return fromAngles(azimuthMax_, elevationMin_ + t * (elevationMax_ - elevationMin_));
    }
    const double t = c * 4.0;
    return fromAngles(azimuthMin_ + t * (azimuthMax_ - azimuthMin_), elevationMin_);
}

} // namespace Carto
} // namespace Orbiscan
