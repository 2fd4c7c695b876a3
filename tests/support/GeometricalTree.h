#pragma once

// A small geometrical tree for the transform and path tests:
// R (top) <- Q (90 degrees about z) <- T (1, 0, 0) <- U (0, 0, 2), and a sibling branch
// R <- S (0, 0, 5), so that points can climb one branch and descend another.

#include "Geometry/RootTransform.h"
#include "Geometry/Rotation.h"
#include "Geometry/Translation.h"

#include <QQuaternion>
#include <QString>
#include <QVector3D>

struct GeometricalTree
{
    Orbiscan::Geometry::RootTransform r;
    Orbiscan::Geometry::Rotation q;
    Orbiscan::Geometry::Translation t;
    Orbiscan::Geometry::Translation u;
    Orbiscan::Geometry::Translation s;

    GeometricalTree()
    {
        q.setQuaternion(QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
        q.setParent(&r);
        t.setOffset(QVector3D(1, 0, 0));
        t.setParent(&q);
        u.setOffset(QVector3D(0, 0, 2));
        u.setParent(&t);
        s.setOffset(QVector3D(0, 0, 5));
        s.setParent(&r);
    }

    GeometricalTree(const GeometricalTree&) = delete;
    GeometricalTree& operator=(const GeometricalTree&) = delete;

    //! The node named "R", "Q", "T", "U" or "S".
    Orbiscan::Geometry::Transform* node(const QString& name)
    {
        if (name == QLatin1String("R"))
            return &r;
        if (name == QLatin1String("Q"))
            return &q;
        if (name == QLatin1String("T"))
            return &t;
        if (name == QLatin1String("U"))
            return &u;
        return &s;
    }
};
