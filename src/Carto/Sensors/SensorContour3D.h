#pragma once

#include "Geometry/ProjectableSet.h"

#include <QList>
#include <QPolygonF>
#include <QVector3D>
#include <QVector>

namespace Orbiscan {
namespace Carto {

/*!
 * A closed ring of cartesian points (km) in the frame of its parent transform: a sensor's
 * footprint, limb or far contour, projected onto the map. A value: sensors keep it as a member
 * or in a list.
 */
class SensorContour3D : public Geometry::ProjectableSet
{
public:
    SensorContour3D() = default;
    //! The same points in the same frame.
    SensorContour3D(const SensorContour3D& other);
    SensorContour3D& operator=(const SensorContour3D& other);
    ~SensorContour3D() override;

    //! Stores the frame the points are given in, nothing else.
    void setParentTransform(Geometry::Transform* parent) override;

    //! Replaces the points, keeping the storage.
    void setPoints(const QVector<QVector3D>& points);
    const QVector<QVector3D>& getPoints() const { return points_; }
    bool isEmpty() const { return points_.isEmpty(); }

    //! The ring as scene polygons cut at the map's seams; none for an empty ring.
    QList<QPolygonF> projectPolygons() const;
    //! The ring as one scene polygon, uncut; empty for an empty ring.
    QPolygonF projectSinglePolygon() const;

private:
    QVector<QVector3D> points_;
};

} // namespace Carto
} // namespace Orbiscan
