/*
 * Maps an index to an angle around an ellipse in the plane x = 1 and normalises the result; a
 * quarter of the way round, the direction is (1, tan(halfAngle1_), 0) before normalising.
 */
#include "Carto/Sensors/ComputeEllipticalSection.h"

#include <MathTools.h>

#include <cmath>

namespace Orbiscan {
namespace Carto {

ComputeEllipticalSection::ComputeEllipticalSection(unsigned count, double halfAngle1, double halfAngle2)
    : count_(count)
    , halfAngle1_(halfAngle1)
    , halfAngle2_(halfAngle2)
{
}

QVector3D ComputeEllipticalSection::direction(double index)
{
    const double theta = 2.0 * PI * index / count_;
    const double y = std::tan(halfAngle1_) * std::sin(theta);
    const double z = std::tan(halfAngle2_) * std::cos(theta);
    return QVector3D(1.0f, static_cast<float>(y), static_cast<float>(z)).normalized();
}

} // namespace Carto
} // namespace Orbiscan
