#pragma once

#include "Geometry/Projection.h"

namespace Orbiscan {
namespace Geometry {

/*!
 * What the equirectangular and Mercator maps share: a centre longitude that the user drags
 * about the polar axis, directions and segment cuts that wrap at the left and right edges
 * (the antimeridian of the centre), and the projection of paths and rings, including rings
 * that cross the seam and rings around a pole. Subclasses add their name, scene size and the
 * two per-point formulas.
 *
 * Life: centre longitude 0 and identity orientation at construction; setOrientation and
 * moveCentre rewrite the cached centre longitude and emit sigParametersChanged once.
 */
class CylindricalProjection : public Projection
{
public:
    CylindricalProjection(const QString& name, double width, double height);
    ~CylindricalProjection() override;

    bool isCylindrical() const override;
    bool canMoveCentre() const override;
    void moveCentre(const SceneCoord& from, const SceneCoord& to) override;
    //! Refuses (warning, orientation kept) a non-finite or zero-norm quaternion; normalises others.
    //! The yaw of the orientation, degrees, in single precision.
    double centreLongitude() const override;
    QVector2D sceneDirection(const SceneCoord& a, const SceneCoord& b) const override;
    bool cutSegment(const SceneCoord& a, const SceneCoord& b, SceneCoord* edgeA, SceneCoord* edgeB,
                    double* t) const override;
    QList<QPolygonF> projectPolygon(const QVector<GeoCoord>& ring, bool split, int poleSide) const override;
    QList<QPolygonF> projectPolyline(const QVector<GeoCoord>& path) const override;

protected:
    /*!
     * Projects count points into scene, as project would one by one. The maps give their own
     * loop, so that paths and rings pay one virtual call, not one per point.
     */
    virtual void projectPoints(const GeoCoord* geo, int count, SceneCoord* scene) const;

    //! The centre longitude that the formulas read, degrees.
    double cachedCentreLongitude() const { return centreLongitude_; }

    /*!
     * 180 + lon + centre, brought back once into [0, 360] by a whole turn: the longitude
     * measured eastwards from the left edge of the map.
     */
    double shiftedLongitude(double lon) const
    {
        // Written as selects, which the compiler makes branch-free.
        double s = 180.0 + lon + centreLongitude_;
        s = s > 360.0 ? s - 360.0 : s;
        s = s < 0.0 ? s + 360.0 : s;
        return s;
    }

private:
    void orientationChanged() override;
    void insertPoleCap(QPolygonF& polygon, int k, int side) const;
    QList<QPolygonF> splitAtRightEdge(const QPolygonF& polygon) const;

    double centreLongitude_ = 0.0;
};

} // namespace Geometry
} // namespace Orbiscan
