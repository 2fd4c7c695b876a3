/*
 * Holds a ring of points with the frame they are given in and hands both to the inherited
 * projection, so the parent transform must match the points before either projecting method is
 * called.
 */
#include "Carto/Sensors/SensorContour3D.h"

namespace Orbiscan {
namespace Carto {

// The base is default-constructed, so the parent transform is copied in the body; without it the
// points would lose their frame.
SensorContour3D::SensorContour3D(const SensorContour3D& other)
    : ProjectableSet()
    , points_(other.points_)
{
    parentTransform_ = other.parentTransform_;
}

SensorContour3D& SensorContour3D::operator=(const SensorContour3D& other)
{
    parentTransform_ = other.parentTransform_;
    points_ = other.points_;
    return *this;
}

SensorContour3D::~SensorContour3D() = default;

void SensorContour3D::setParentTransform(Geometry::Transform* parent)
{
    parentTransform_ = parent;
}

void SensorContour3D::setPoints(const QVector<QVector3D>& points)
{
    points_.resize(0);
    points_.append(points);
}

QList<QPolygonF> SensorContour3D::projectPolygons() const
{
    if (points_.isEmpty()) {
        return {};
    }
    return projectPolygon(points_, true, 0);
}

QPolygonF SensorContour3D::projectSinglePolygon() const
{
    if (points_.isEmpty()) {
        return {};
    }
    const QList<QPolygonF> polygons = projectPolygon(points_, false, 0);
    return polygons.isEmpty() ? QPolygonF() : polygons.first();
}

} // namespace Carto
} // namespace Orbiscan
