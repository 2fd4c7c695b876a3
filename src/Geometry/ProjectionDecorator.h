#pragma once

#include "Geometry/Projection.h"

namespace Orbiscan {
namespace Geometry {

/*!
 * A projection that owns another and forwards to it: the per-point, seam and centre
 * operations, and where the map lies, go to the wrapped projection; the descriptive ones (spherical flag, axis names,
 * centre longitude, background) are the base projection's own. Subclasses change what enters
 * or leaves the wrapped projection.
 *
 * Life: takes the wrapped projection's name and scene size at construction and relays its
 * sigParametersChanged as its own; deleting the decorator deletes the wrapped projection.
 * Its own orientation field is never read.
 */
class ProjectionDecorator : public Projection
{
public:
    //! Takes over wrapped, which must not be null.
    explicit ProjectionDecorator(Projection* wrapped);
    ~ProjectionDecorator() override;

    ProjectionDecorator(const ProjectionDecorator&) = delete;
    ProjectionDecorator& operator=(const ProjectionDecorator&) = delete;

    bool isCylindrical() const override;
    bool canMoveCentre() const override;
    void moveCentre(const SceneCoord& from, const SceneCoord& to) override;
    void setOrientation(const QQuaternion& orientation) override;
    QQuaternion orientation() const override;
    SceneCoord project(const GeoCoord& geo) const override;
    GeoCoord unproject(const SceneCoord& scene) const override;
    QVector2D sceneDirection(const SceneCoord& a, const SceneCoord& b) const override;
    bool cutSegment(const SceneCoord& a, const SceneCoord& b, SceneCoord* edgeA, SceneCoord* edgeB,
                    double* t) const override;
    QList<QPolygonF> projectPolygon(const QVector<GeoCoord>& ring, bool split, int poleSide) const override;
    QList<QPolygonF> projectPolyline(const QVector<GeoCoord>& path) const override;
    bool isOnMap(const SceneCoord& scene) const override;

protected:
    Projection* const wrapped_;
};

} // namespace Geometry
} // namespace Orbiscan
