#pragma once

#include "Carto/Sensors/ComputeSection.h"

namespace Orbiscan {
namespace Carto {

/*!
 * A closed ring of four legs over an azimuth range and an elevation band, +x being the
 * direction at elevation 90 degrees: along the minimum elevation, up at the maximum azimuth,
 * back along the maximum elevation, down at the minimum azimuth. Limits out of order or out of
 * [0, pi/2] are corrected with a warning; the count is lowered to a multiple of 4.
 */
class ComputeAzimuthElevationSection : public ComputeSection
{
public:
    //! \param azimuthMin, azimuthMax, elevationMin, elevationMax radians
    ComputeAzimuthElevationSection(unsigned count, double azimuthMin, double azimuthMax, double elevationMin,
                                   double elevationMax);

    QVector3D direction(double index) override;
    unsigned getCount() const override { return count_; }

    double getAzimuthMin() const { return azimuthMin_; }
    double getAzimuthMax() const { return azimuthMax_; }
    double getElevationMin() const { return elevationMin_; }
    double getElevationMax() const { return elevationMax_; }

private:
    unsigned count_;
    double azimuthMin_;
    double azimuthMax_;
    double elevationMin_;
    double elevationMax_;
};

} // namespace Carto
} // namespace Orbiscan
