#include "DaySec.h"

#include <cmath>

namespace {
constexpr double secondsPerDay = 86400.0;
}

void DaySec::normalize()
{
    if (sec >= 0.0 && sec < secondsPerDay)
        return;
    const double carry = std::floor(sec / secondsPerDay);
    day += static_cast<qint64>(carry);
    sec -= carry * secondsPerDay;
    // Rounding can leave sec at exactly 86400 (or a hair below zero).
    if (sec >= secondsPerDay) {
        sec -= secondsPerDay;
        ++day;
    } else if (sec < 0.0) {
        sec = 0.0;
    }
}
