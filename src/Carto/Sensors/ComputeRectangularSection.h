#pragma once

#include "Carto/Sensors/ComputeSection.h"

namespace Orbiscan {
namespace Carto {

/*!
 * A rectangle in the tangent plane, stretched by the first half-angle along y and the second
 * along z. Index 0 is the middle of the -z side and the ring turns the same way as the
 * elliptical one; every eighth of the ring is a corner or the middle of a side.
 */
class ComputeRectangularSection : public ComputeSection
{
public:
    //! \param halfAngle1, halfAngle2 radians
    ComputeRectangularSection(unsigned count, double halfAngle1, double halfAngle2);

    QVector3D direction(double index) override;
    unsigned getCount() const override { return count_; }

private:
    unsigned count_;
    double halfAngle1_;
    double halfAngle2_;
};

} // namespace Carto
} // namespace Orbiscan
