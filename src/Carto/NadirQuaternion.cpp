#include "Carto/NadirQuaternion.h"

#include "Geometry/FiniteValues.h"

#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

using Geometry::isFinite;

struct Vector
{
    double x, y, z;
};

Vector cross(const Vector& u, const Vector& v)
{
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

double norm(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

QVector3D toVector3D(const Vector& v)
{
    return QVector3D(float(v.x), float(v.y), float(v.z));
}

} // namespace

QQuaternion nadirQuaternion(const QVector3D& a, const QVector3D& b)
{
    const QQuaternion none(0.0f, 0.0f, 0.0f, 0.0f);
    if (!isFinite(a) || !isFinite(b))
        return none;
    // In double: positions are kilometres from the body's centre, and the motion over ten
    // seconds is small beside them.
    const Vector along{a.x(), a.y(), a.z()};
    const double alongNorm = norm(along);
    const Vector motion{double(b.x()) - a.x(), double(b.y()) - a.y(), double(b.z()) - a.z()};
    const double motionNorm = norm(motion);
    if (alongNorm == 0.0 || motionNorm == 0.0)
        return none;
    const Vector x{along.x / alongNorm, along.y / alongNorm, along.z / alongNorm};
    const Vector normal = cross(x, motion);
    const double normalNorm = norm(normal);
    // Parallel within the precision of the float inputs: the plane of the motion is undefined.
    if (!(normalNorm > 1e-6 * motionNorm))
        return none;
    const Vector z{normal.x / normalNorm, normal.y / normalNorm, normal.z / normalNorm};
    const Vector y = cross(z, x);
    return QQuaternion::fromAxes(toVector3D(x), toVector3D(y), toVector3D(z));
}

} // namespace Carto
} // namespace Orbiscan
