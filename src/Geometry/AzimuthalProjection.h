#pragma once

#include "Geometry/Projection.h"
#include "Geometry/SphereRotation.h"

namespace Orbiscan {
namespace Geometry {

/*!
 * The zenith view: the sky above a ground station as one disc in a 1 x 1 scene, the zenith
 * at the centre and the edge of the shown field towards the rim. Geographic points here are
 * (elevation, azimuth) in degrees. The radius grows linearly with the angle from the zenith;
 * the scale (the aperture) sets which angle reaches the rim. Points beyond the rim are pinned
 * to it, or, without clamping, pushed ten disc radii further out, off the scene, in a way
 * that unproject undoes.
 *
 * Life: scale 0.501 (a field of 180 degrees), movable, clamped, and turned half a turn about
 * the vertical at construction. The factory then applies the project's clamping and field of
 * view; in the zenith mode the project forbids moving the centre. After that only moveCentre
 * and setOrientation change it, each emitting sigParametersChanged once.
 */
class AzimuthalProjection : public Projection
{
public:
    //! "Azimuthal"
    static const QString NAME;

    AzimuthalProjection();
    ~AzimuthalProjection() override;

    bool isSpherical() const override;
    //! "Azimuth"
    QString horizontalAxisName() const override;
    //! "Elevation"
    QString verticalAxisName() const override;
    bool canMoveCentre() const override;
    void setCanMoveCentre(bool canMove) override;
    //! Trackball turn; it does not consult canMoveCentre (the shell does).
    void moveCentre(const SceneCoord& from, const SceneCoord& to) override;
    //! Only when the centre may move. Refuses (warning, orientation kept) a non-finite or
    //! zero-norm quaternion; normalises others.
    SceneCoord project(const GeoCoord& geo) const override;
    GeoCoord unproject(const SceneCoord& scene) const override;
    //! The zero vector.
    QVector2D sceneDirection(const SceneCoord& a, const SceneCoord& b) const override;
    //! A segment that touches or leaves the rim is broken there, at its ends, with t = 0.5.
    bool cutSegment(const SceneCoord& a, const SceneCoord& b, SceneCoord* edgeA, SceneCoord* edgeB,
                    double* t) const override;
    //! One closed polygon (the first point repeated at the end); split and poleSide are ignored.
    QList<QPolygonF> projectPolygon(const QVector<GeoCoord>& ring, bool split, int poleSide) const override;
    //! One polyline of all points.
    QList<QPolygonF> projectPolyline(const QVector<GeoCoord>& path) const override;
    //! Dark grey, with the disc in black.
    void paintBackground(QPainter* painter, const QRectF& rect) const override;
    //! Within the disc, rim included: the sky shown; beyond it lie only the points pushed out.
    bool isOnMap(const SceneCoord& scene) const override;

    /*!
     * Half the field of view, degrees: the scale becomes value / 180 + 0.001, kept within
     * [0.05, 1]. Emits nothing. A value that is not a number is refused with a warning.
     */
    void setAperture(double halfFieldOfView);
    //! The radial scale (0.501 at construction).
    double getScale() const { return scale_; }
    void setClampToHorizon(bool clamp);
    bool isClampedToHorizon() const;

private:
    void orientationChanged() override;
    //! project without the virtual call, for the loops over paths and rings.
    SceneCoord projectPoint(const GeoCoord& geo) const;
    //! The disc radius of a scene point, with the push beyond the rim undone.
    static double sceneRadius(const SceneCoord& scene);

    double scale_ = 0.501;
    bool movable_ = true;
    bool clampToHorizon_ = true;
    SphereRotation rotation_;
};

} // namespace Geometry
} // namespace Orbiscan
