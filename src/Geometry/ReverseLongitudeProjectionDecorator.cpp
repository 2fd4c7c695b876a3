/*
 * Mirrors geographic points on their way into the wrapped projection, and the result of unproject
 * on its way out. The two cancel out, so a point unprojected and projected again reaches the
 * wrapped projection with its original longitude.
 */
#include "Geometry/ReverseLongitudeProjectionDecorator.h"

namespace Orbiscan {
namespace Geometry {

namespace {

inline GeoCoord mirrored(const GeoCoord& geo)
{
    // Latitude, in x, is kept and longitude, in y, changes sign: (48, 2) becomes (48, -2).
    // Applying it twice restores the point, so it serves both directions.
    return GeoCoord(geo.x(), -geo.y());
}

QVector<GeoCoord> mirrored(const QVector<GeoCoord>& points)
{
    QVector<GeoCoord> result(points.size());
    for (int i = 0; i < points.size(); ++i)
        result[i] = mirrored(points[i]);
    return result;
}

} // namespace

ReverseLongitudeProjectionDecorator::ReverseLongitudeProjectionDecorator(Projection* wrapped)
    : ProjectionDecorator(wrapped)
{
}

ReverseLongitudeProjectionDecorator::~ReverseLongitudeProjectionDecorator() = default;

SceneCoord ReverseLongitudeProjectionDecorator::project(const GeoCoord& geo) const
{
    return wrapped_->project(mirrored(geo));
}

GeoCoord ReverseLongitudeProjectionDecorator::unproject(const SceneCoord& scene) const
{
    return mirrored(wrapped_->unproject(scene));
}

QList<QPolygonF> ReverseLongitudeProjectionDecorator::projectPolygon(const QVector<GeoCoord>& ring, bool split,
                                                                     int poleSide) const
{
    // poleSide needs no change, since mirroring leaves latitudes, and so the poles, where they
    // are.
    return wrapped_->projectPolygon(mirrored(ring), split, poleSide);
}

QList<QPolygonF> ReverseLongitudeProjectionDecorator::projectPolyline(const QVector<GeoCoord>& path) const
{
    return wrapped_->projectPolyline(mirrored(path));
}

} // namespace Geometry
} // namespace Orbiscan
