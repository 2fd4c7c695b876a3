/*
 * Turns vectors on the unit sphere by a matrix that the constructor derives from a quaternion, and
 * converts between degrees and vectors. The constructor fills a float matrix, used by rotateVector
 * and rotateVectorBack, and a double one, used by turnedUnitVector in the header; it also decides
 * whether the turn is about z alone. No other method changes these members, so a new orientation
 * needs a newly built object. The static helpers use none of this state.
 */
#include "Geometry/SphereRotation.h"

#include <MathTools.h>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Geometry {

SphereRotation::SphereRotation()
    : m_{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}
    , d_{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}
{
}

// Starts from the identity, so that an early return still leaves a valid rotation with matching
// polar values.
SphereRotation::SphereRotation(const QQuaternion& rotation)
    : SphereRotation()
{
    const QQuaternion q = rotation.normalized();
    // Qt normalises a quaternion of nearly zero length to the null one. Leaving here also keeps
    // the divisions by norm below from a zero divisor.
    if (q.isNull())
        return;
    const float w = q.scalar();
    const float x = q.x();
    const float y = q.y();
    const float z = q.z();
    m_[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m_[0][1] = 2.0f * (x * y - w * z);
    m_[0][2] = 2.0f * (x * z + w * y);
    m_[1][0] = 2.0f * (x * y + w * z);
    m_[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m_[1][2] = 2.0f * (y * z - w * x);
    m_[2][0] = 2.0f * (x * z - w * y);
    m_[2][1] = 2.0f * (y * z + w * x);
    m_[2][2] = 1.0f - 2.0f * (x * x + y * y);
    // The double matrix from the quaternion brought to unit length in double, so that it is
    // orthonormal to double rounding.
    const double norm = std::sqrt(double(rotation.scalar()) * rotation.scalar() + double(rotation.x()) * rotation.x() +
                                  double(rotation.y()) * rotation.y() + double(rotation.z()) * rotation.z());
    const double dw = rotation.scalar() / norm;
    const double dx = rotation.x() / norm;
    const double dy = rotation.y() / norm;
    const double dz = rotation.z() / norm;
    d_[0][0] = 1.0 - 2.0 * (dy * dy + dz * dz);
    d_[0][1] = 2.0 * (dx * dy - dw * dz);
    d_[0][2] = 2.0 * (dx * dz + dw * dy);
    d_[1][0] = 2.0 * (dx * dy + dw * dz);
    d_[1][1] = 1.0 - 2.0 * (dx * dx + dz * dz);
    d_[1][2] = 2.0 * (dy * dz - dw * dx);
    d_[2][0] = 2.0 * (dx * dz - dw * dy);
    d_[2][1] = 2.0 * (dy * dz + dw * dx);
    d_[2][2] = 1.0 - 2.0 * (dx * dx + dy * dy);
    // The turn's cosine and sine as the matrix holds them, brought to unit length in double.
    aboutPolarAxis_ = m_[0][2] == 0.0f && m_[1][2] == 0.0f && m_[2][0] == 0.0f && m_[2][1] == 0.0f && m_[2][2] == 1.0f;
    // About z alone, the first column is (cos, sin, 0). A half turn, w = 0 and z = 1, gives
    // m_[0][0] = -1 and m_[1][0] = 0, hence polarCos_ = -1 and polarSin_ = 0.
    const double length = std::hypot(double(m_[0][0]), double(m_[1][0]));
    if (aboutPolarAxis_ && length > 0.0) {
        polarCos_ = m_[0][0] / length;
        polarSin_ = m_[1][0] / length;
    } else {
        // For a tilted rotation polarCos_ and polarSin_ keep their defaults 1 and 0, which say
        // nothing about the turn: check isAboutPolarAxis before using them.
        aboutPolarAxis_ = false;
    }
}

QVector3D SphereRotation::rotateVector(const QVector3D& v) const
{
    return QVector3D(m_[0][0] * v.x() + m_[0][1] * v.y() + m_[0][2] * v.z(),
                     m_[1][0] * v.x() + m_[1][1] * v.y() + m_[1][2] * v.z(),
                     m_[2][0] * v.x() + m_[2][1] * v.y() + m_[2][2] * v.z());
}

QVector3D SphereRotation::rotateVectorBack(const QVector3D& v) const
{
    // The inverse of a rotation matrix is its transpose.
    return QVector3D(m_[0][0] * v.x() + m_[1][0] * v.y() + m_[2][0] * v.z(),
                     m_[0][1] * v.x() + m_[1][1] * v.y() + m_[2][1] * v.z(),
                     m_[0][2] * v.x() + m_[1][2] * v.y() + m_[2][2] * v.z());
}

QVector3D SphereRotation::unitVector(const GeoCoord& geo)
{
    // x holds the latitude and y the longitude: (0, 90) becomes (0, 1, 0) up to rounding.
    const double lat = geo.x() * PI / 180.0;
    const double lon = geo.y() * PI / 180.0;
    const double c = std::cos(lat);
    return QVector3D(float(c * std::cos(lon)), float(c * std::sin(lon)), float(std::sin(lat)));
}

GeoCoord SphereRotation::toGeoCoord(const QVector3D& v)
{
    const double x = v.x();
    const double y = v.y();
    const double z = v.z();
    return GeoCoord(std::atan2(z, std::sqrt(x * x + y * y)) * 180.0 / PI, std::atan2(y, x) * 180.0 / PI);
}

bool SphereRotation::turnBetween(const QVector3D& from, const QVector3D& to, QQuaternion* turn)
{
    // Opposite vectors also have a zero cross product and are refused here. From (1, 0, 0) to (0,
    // 1, 0) the axis is (0, 0, 1), the dot product 0 and the angle 90 degrees.
    const QVector3D axis = QVector3D::crossProduct(from, to).normalized();
    if (axis.isNull() || !std::isfinite(axis.x()) || !std::isfinite(axis.y()) || !std::isfinite(axis.z()))
        return false;
    // Rounding lets the dot product of two unit vectors step just past 1.
    const float dot = std::max(-1.0f, std::min(1.0f, QVector3D::dotProduct(from, to)));
    const float angle = std::acos(dot) * 180.0f / float(PI);
    if (!std::isfinite(angle))
        return false;
    // A null turn is allowed, for a caller that only asks whether a turn exists.
    if (turn)
        *turn = QQuaternion::fromAxisAndAngle(axis, angle);
    return true;
}

} // namespace Geometry
} // namespace Orbiscan
