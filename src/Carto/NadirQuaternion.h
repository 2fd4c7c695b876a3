#pragma once

#include <QQuaternion>
#include <QVector3D>

namespace Orbiscan {
namespace Carto {

/*!
 * The attitude whose x axis points along \a a, with z normal to the plane of \a a and the
 * motion b - a, and y = z x x. The nadir rotation of a component calls it with minus its
 * position now and ten seconds later; a local orbital frame of type 3 is the same frame of two
 * successive positions.
 *
 * With no defined axes (a zero, b - a zero or parallel to a, a coordinate that is not finite)
 * it answers the null quaternion (all four components 0) rather than NaN, so that a caller
 * can tell and keep its last orientation.
 */
QQuaternion nadirQuaternion(const QVector3D& a, const QVector3D& b);

} // namespace Carto
} // namespace Orbiscan
