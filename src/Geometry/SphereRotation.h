#pragma once

#include "Geometry/GeoCoord.h"

#include <QQuaternion>
#include <QVector3D>

namespace Orbiscan {
namespace Geometry {

/*!
 * A rotation of the unit sphere applied to geographic points (degrees), as the trackball
 * maps (polar, azimuthal) turn the body or the sky before drawing it. Built once from the
 * orientation whenever it changes, so that the per-point work is one 3 x 3 product. The
 * vectors are single precision, the angles read back in double.
 */
class SphereRotation
{
public:
    //! The identity.
    SphereRotation();
    //! The rotation of a unit quaternion (normalised here, so any non-zero one will do).
    explicit SphereRotation(const QQuaternion& rotation);

    //! The point turned by the rotation.
    GeoCoord rotate(const GeoCoord& geo) const;
    //! The point turned back by the inverse rotation.
    GeoCoord rotateBack(const GeoCoord& geo) const;

    //! A vector turned by the rotation.
    QVector3D rotateVector(const QVector3D& v) const;
    //! A vector turned back by the inverse rotation.
    QVector3D rotateVectorBack(const QVector3D& v) const;

    //! (cos lat cos lon, cos lat sin lon, sin lat).
    static QVector3D unitVector(const GeoCoord& geo);
    //! (atan2(z, sqrt(x^2 + y^2)), atan2(y, x)) in degrees; any length will do.
    static GeoCoord toGeoCoord(const QVector3D& v);

    /*!
     * The trackball increment that turns the unit vector from onto the unit vector to: the
     * angle acos(from . to) about from x to. False, turn untouched, when the two are parallel
     * or not finite (a drag of zero length): there is then no axis to turn about.
     */
    static bool turnBetween(const QVector3D& from, const QVector3D& to, QQuaternion* turn);

    /*!
     * Whether the rotation only turns about the polar axis (or is the identity): the latitude
     * then stays, and the longitude turns by the angle whose cosine and sine are polarCos and
     * polarSin. Decided once, at construction, so that the maps take their short path per point.
     */
    bool isAboutPolarAxis() const { return aboutPolarAxis_; }
    double polarCos() const { return polarCos_; }
    double polarSin() const { return polarSin_; }

private:
    float m_[3][3];
    bool aboutPolarAxis_ = true;
    double polarCos_ = 1.0;
    double polarSin_ = 0.0;
};

} // namespace Geometry
} // namespace Orbiscan
