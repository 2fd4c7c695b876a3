#pragma once

#include "Geometry/ProjectionDecorator.h"

namespace Orbiscan {
namespace Geometry {

/*!
 * The map seen from inside the body or from below: east and west change places. Every
 * longitude that enters or leaves the wrapped projection is negated; scene-side operations
 * (seams, directions, centre moves) pass through unchanged, since both work on the same
 * scene points. Owns the wrapped projection, like every decorator.
 */
class ReverseLongitudeProjectionDecorator : public ProjectionDecorator
{
public:
    //! Takes over wrapped, which must not be null.
    explicit ReverseLongitudeProjectionDecorator(Projection* wrapped);
    ~ReverseLongitudeProjectionDecorator() override;

    //! The wrapped projection's scene point of (lat, -lon).
    SceneCoord project(const GeoCoord& geo) const override;
    //! The wrapped projection's point with its longitude negated.
    GeoCoord unproject(const SceneCoord& scene) const override;
    QList<QPolygonF> projectPolygon(const QVector<GeoCoord>& ring, bool split, int poleSide) const override;
    QList<QPolygonF> projectPolyline(const QVector<GeoCoord>& path) const override;
};

} // namespace Geometry
} // namespace Orbiscan
