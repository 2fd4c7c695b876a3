#pragma once

#include "Geometry/Projectable.h"

#include <QList>
#include <QPolygonF>
#include <QVector>

namespace Orbiscan {
namespace Carto {
class Updatable;
}

namespace Geometry {

/*!
 * Base of the entities that are only a set of points given in another entity's frame. The
 * entity's setParentTransform stores that frame's node in parentTransform_.
 */
class ProjectableSet : public Projectable
{
public:
    ProjectableSet() = default;
    ~ProjectableSet() override;

    //! The centre of the current projection's scene.
    SceneCoord getScenePosition() const override;
    //! A set has no node of its own.
    Transform* getTransform() override;

    //! Makes \a owner the owner of the parent transform, when there is one.
    virtual void setUpdatable(Carto::Updatable* owner);

    Transform* getParentTransform() const { return parentTransform_; }

    /*!
     * A point of the parent transform's frame in the scene.
     * \throws MyException "Error in geometrical tree" without a parent transform,
     * "Unlinked transformation" when it is not connected to the root
     */
    SceneCoord projectPoint(const QVector3D& point) const;
    /*!
     * A closed ring of the parent transform's frame as scene polygons, cut at the map's
     * seams. \throws MyException "Error in geometrical tree" when there is no way to the root
     */
    QList<QPolygonF> projectPolygon(const QVector<QVector3D>& points, bool split, int poleSide) const;
    //! An open path of the parent transform's frame as scene polylines; throws as projectPolygon.
    QList<QPolygonF> projectPolyline(const QVector<QVector3D>& points) const;

protected:
    Transform* parentTransform_ = nullptr;

private:
    QVector<QPointF> toGeographicRing(const QVector<QVector3D>& points) const;
};

} // namespace Geometry
} // namespace Orbiscan
