#pragma once

#include <QPolygonF>
#include <QQuaternion>
#include <QVector3D>

//! \brief Pi, used by every conversion between degrees and radians.
constexpr double PI = 3.14159265358979323846;
//! \brief A small tolerance for comparisons of lengths and angles.
constexpr double EPSILON = 1e-6;
//! \brief A distance (km) far beyond every body; exactly representable in single precision.
constexpr double VERY_FAR_AWAY = 1.0e10;

/*!
 * \brief (latitude, longitude in degrees, radius) to cartesian: x towards longitude 0, z
 * towards the north pole. Latitudes beyond +/-90 fold onto the other half of the longitudes.
 */
QVector3D sph2cart(const QVector3D& latLonRadius);

/*!
 * \brief The rotation about the polar (z) axis that turns the x axis onto the equatorial
 * direction of \a e; the identity when \a e has no equatorial part.
 */
QQuaternion direction2quat(const QVector3D& e);

//! \brief A unit vector perpendicular to \a v (any such vector when \a v is null).
QVector3D getPerpendicularVector(const QVector3D& v);

//! \brief The area enclosed by \a polygon (shoelace formula), never negative.
double polygonArea(const QPolygonF& polygon);

/*!
 * \brief Orders two angles (radians) so that their difference is the span swept from
 * \a first to \a second in the positive direction: \a outFirst = \a first and
 * \a outSecond = \a first + span, with span in [0, 2 pi). Two different angles a whole turn
 * apart span a full turn.
 */
void wrapOrderedAngles(double first, double second, double& outFirst, double& outSecond);
