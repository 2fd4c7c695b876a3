#pragma once

#include <QPointF>
#include <QQuaternion>
#include <QVector3D>

#include <cmath>
#include <limits>

namespace Orbiscan {
namespace Geometry {

//! Whether every component is a finite number (single precision: past about 3.4e38 it is not).
inline bool isFinite(const QVector3D& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

inline bool isFinite(const QQuaternion& q)
{
    return std::isfinite(q.scalar()) && isFinite(q.vector());
}

inline bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

/*!
 * Whether a position (km) can enter the geometrical tree: finite, and its squared length a
 * float too (up to about 1e19 km), so that the tree's single-precision rotations, sums and
 * lengths of it stay finite.
 */
inline bool isPlaceable(const QVector3D& v)
{
    const double squared = double(v.x()) * v.x() + double(v.y()) * v.y() + double(v.z()) * v.z();
    return squared <= double(std::numeric_limits<float>::max());
}

//! The same for an orientation.
inline bool isPlaceable(const QQuaternion& q)
{
    return isPlaceable(q.vector()) && double(q.scalar()) * q.scalar() + double(q.vector().lengthSquared()) <=
                                          double(std::numeric_limits<float>::max());
}

} // namespace Geometry
} // namespace Orbiscan
