#pragma once

#include "Carto/Sensors/ComputeSection.h"

namespace Orbiscan {
namespace Carto {

/*!
 * An elliptical cone: the first half-angle opens towards y, the second towards z; index 0
 * points towards +z and the ring turns towards +y.
 */
class ComputeEllipticalSection : public ComputeSection
{
public:
    //! \param halfAngle1, halfAngle2 radians
    ComputeEllipticalSection(unsigned count, double halfAngle1, double halfAngle2);

    QVector3D direction(double index) override;
    unsigned getCount() const override { return count_; }

private:
    unsigned count_;
    double halfAngle1_;
    double halfAngle2_;
};

} // namespace Carto
} // namespace Orbiscan
