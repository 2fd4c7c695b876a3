#include "Carto/Sensors/ComputeRectangularSection.h"

#include <MathTools.h>

#include <cmath>

namespace Orbiscan {
namespace Carto {

ComputeRectangularSection::ComputeRectangularSection(unsigned count, double halfAngle1, double halfAngle2)
    : count_(count)
    , halfAngle1_(halfAngle1)
    , halfAngle2_(halfAngle2)
{
}

QVector3D ComputeRectangularSection::direction(double index)
{
    const double n = count_;
    // 2 pi (N - x / N) is 2 pi (N - x) / N modulo 2 pi: the ring starts at -z.
    const double theta = 2.0 * PI * (n - index / n);
    const int q8 = static_cast<int>(count_ / 8);
    const int q4 = static_cast<int>(count_ / 4);
    const double whole = std::floor(index);
    // The place along the current side, 0 at a corner, 0.5 in the middle.
    const int r = q4 > 0 ? (static_cast<int>(whole) + q8) % q4 : 0;
    const double u = q4 > 0 ? (r + (index - whole)) / q4 : 0.5;
    const double s = 1.0 / std::cos(PI * (u - 0.5) / 2.0);
    const double y = s * std::tan(halfAngle1_) * std::sin(theta);
    const double z = -s * std::tan(halfAngle2_) * std::cos(theta);
    return QVector3D(1.0f, static_cast<float>(y), static_cast<float>(z)).normalized();
}

} // namespace Carto
} // namespace Orbiscan
