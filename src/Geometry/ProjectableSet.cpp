/*
 * Takes points of the parent transform's frame to the map. A single point goes through the
 * transform's own toRoot, while a ring or path goes through one simplified way to the root, then
 * to degrees, then to the current projection. Nothing is cached, so each call uses the projection
 * and coordinate system current at that moment.
 */
#include "Geometry/ProjectableSet.h"

#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/Projection.h"
#include "Geometry/Transform.h"

#include <MyException.h>

namespace Orbiscan {
namespace Geometry {

ProjectableSet::~ProjectableSet() = default;

SceneCoord ProjectableSet::getScenePosition() const
{
    return currentProjection->getCentre();
}

Transform* ProjectableSet::getTransform()
{
    return nullptr;
}

void ProjectableSet::setUpdatable(Carto::Updatable* owner)
{
    // An owner given before the parent is not remembered, so the parent transform has to be set
    // first.
    if (parentTransform_ != nullptr) {
        parentTransform_->setOwner(owner);
    }
}

SceneCoord ProjectableSet::projectPoint(const QVector3D& point) const
{
    if (parentTransform_ == nullptr) {
        throw MyException(QStringLiteral("Error in geometrical tree"));
    }
    return toScene(parentTransform_->toRoot(point));
}

QVector<QPointF> ProjectableSet::toGeographicRing(const QVector<QVector3D>& points) const
{
    // One snapshot of the way to the root serves every point of the set.
    GeometricalPath path(parentTransform_);
    path.simplify();
    QVector<QPointF> ring;
    ring.reserve(points.size());
    for (const QVector3D& p : points) {
        const GeoPosition g = currentCoordSystem->toGeographic(path.transformPoint(p));
        // Latitude goes in x and longitude in y, as the projections expect: latitude 10, longitude
        // 20 becomes (10, 20).
        ring.append(QPointF(g.latitude, g.longitude));
    }
    return ring;
}

QList<QPolygonF> ProjectableSet::projectPolygon(const QVector<QVector3D>& points, bool split, int poleSide) const
{
    const QVector<QPointF> ring = toGeographicRing(points);
    // The way to the root is taken before this test, even for an empty set.
    if (ring.isEmpty()) {
        return {};
    }
    return currentProjection->projectPolygon(ring, split, poleSide);
}

QList<QPolygonF> ProjectableSet::projectPolyline(const QVector<QVector3D>& points) const
{
    const QVector<QPointF> path = toGeographicRing(points);
    if (path.isEmpty()) {
        return {};
    }
    return currentProjection->projectPolyline(path);
}

} // namespace Geometry
} // namespace Orbiscan
