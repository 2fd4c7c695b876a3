/*
 * Gives a body's attitude by asking its own ephemeris object for a matrix on each read and turning
 * that into a unit quaternion. An unknown body or invalid time yields the identity rotation.
 */
#include "KnownBodyQuaternion.h"

#include <cmath>

KnownBodyQuaternion::KnownBodyQuaternion(CommonProject* project, KnownBodyCatalog::Body_t body)
    : CommonQuaternion(project)
    , body_(body)
{
}

void KnownBodyQuaternion::matrixAt(const MyTime& time, double r[3][3]) const
{
    ephemeris_.bodyToInertial(body_, time, r);
}

QQuaternion KnownBodyQuaternion::getValueAt(const MyTime& time) const
{
    double r[3][3];
    matrixAt(time, r);
    // Shepperd's method, in double, then one rounding to float.
    double w, x, y, z;
    // The branches pick the largest convenient component to divide by, so s never nears zero. The
    // identity has trace 3, s = 4 and w = 1; a half turn about x has trace -1, takes the second
    // branch and gives x = 1, w = 0.
    const double tr = r[0][0] + r[1][1] + r[2][2];
    if (tr > 0.0) {
        const double s = std::sqrt(tr + 1.0) * 2.0;
        w = 0.25 * s;
        x = (r[2][1] - r[1][2]) / s;
        y = (r[0][2] - r[2][0]) / s;
        z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2.0;
        w = (r[2][1] - r[1][2]) / s;
        x = 0.25 * s;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2.0;
        w = (r[0][2] - r[2][0]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = 0.25 * s;
        z = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2.0;
        w = (r[1][0] - r[0][1]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = 0.25 * s;
    }
    // A quaternion and its negative are the same rotation; this settles on the one with w not
    // negative.
    if (w < 0.0) {
        w = -w;
        x = -x;
        y = -y;
        z = -z;
    }
    return QQuaternion(static_cast<float>(w), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}
