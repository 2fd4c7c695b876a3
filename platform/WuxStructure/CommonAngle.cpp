/*
 * Samples the value's single number, with the preset zero standing in when numbersAt writes
 * nothing.
 */
#include "CommonAngle.h"

double CommonAngle::getAngleAt(const MyTime& time) const
{
    double a = 0.0;
    numbersAt(time, 1, &a);
    return a;
}
