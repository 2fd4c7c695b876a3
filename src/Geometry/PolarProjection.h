#pragma once

#include "Geometry/Projection.h"
#include "Geometry/SphereRotation.h"

namespace Orbiscan {
namespace Geometry {

/*!
 * The body as two orthographic discs in a 2 x 1 scene: the northern hemisphere of the
 * turned sphere on the left (centre (0.5, 0.5)), seen from above its pole, the southern one
 * on the right (centre (1.5, 0.5)), seen from below. The rim of the discs is the equator of
 * the turned sphere and the seam of the map: segments that pass from one disc to the other
 * are cut there, and rings are closed along it.
 *
 * Life: identity orientation at construction; dragging inside one disc turns the sphere like
 * a trackball (the point under the pointer follows it). setOrientation and moveCentre each
 * emit sigParametersChanged once; a move that cannot be made changes nothing and emits
 * nothing.
 */
class PolarProjection : public Projection
{
public:
    //! "Polar"
    static const QString NAME;

    PolarProjection();
    ~PolarProjection() override;

    bool canMoveCentre() const override;
    //! Both points must lie in the same disc; otherwise nothing happens.
    void moveCentre(const SceneCoord& from, const SceneCoord& to) override;
    //! Refuses (warning, orientation kept) a non-finite or zero-norm quaternion; normalises others.
    SceneCoord project(const GeoCoord& geo) const override;
    //! A point outside both discs gives (0, 0).
    GeoCoord unproject(const SceneCoord& scene) const override;
    //! Directions mean nothing across two discs: the zero vector.
    QVector2D sceneDirection(const SceneCoord& a, const SceneCoord& b) const override;
    bool cutSegment(const SceneCoord& a, const SceneCoord& b, SceneCoord* edgeA, SceneCoord* edgeB,
                    double* t) const override;
    //! split and poleSide are ignored.
    QList<QPolygonF> projectPolygon(const QVector<GeoCoord>& ring, bool split, int poleSide) const override;
    QList<QPolygonF> projectPolyline(const QVector<GeoCoord>& path) const override;
    //! Dark grey, with the two discs in black.
    void paintBackground(QPainter* painter, const QRectF& rect) const override;
    //! Within either disc, rims included.
    bool isOnMap(const SceneCoord& scene) const override;

private:
    void orientationChanged() override;
    //! project without the virtual call, for the loops over paths and rings.
    SceneCoord projectPoint(const GeoCoord& geo) const;
    //! The point of the great circle half-way between two geographic points, on the sphere.
    static GeoCoord cutPoint(const GeoCoord& g1, const GeoCoord& g2);
    //! The rim images of the cut point of g1 and g2: first the one in a's disc.
    void rimImages(const GeoCoord& g1, const GeoCoord& g2, const SceneCoord& a, SceneCoord* first,
                   SceneCoord* second) const;

    SphereRotation rotation_;
};

} // namespace Geometry
} // namespace Orbiscan
