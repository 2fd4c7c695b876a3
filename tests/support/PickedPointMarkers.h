#pragma once

#include "App/Handlers/PickedPoint.h"

#include <QColor>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QList>

//! The picked-point markers among the items of \a scene, in \a order of stacking.
inline QList<Orbiscan::App::PickedPoint*> markersIn(const QGraphicsScene* scene,
                                                    Qt::SortOrder order = Qt::DescendingOrder)
{
    QList<Orbiscan::App::PickedPoint*> found;
    for (QGraphicsItem* item : scene->items(order))
        if (auto* point = dynamic_cast<Orbiscan::App::PickedPoint*>(item))
            found << point;
    return found;
}

//! The colour of a marker's cross, as its first arm draws it; invalid without arms.
inline QColor armColour(const Orbiscan::App::PickedPoint* point)
{
    for (QGraphicsItem* item : point->childItems())
        if (auto* arm = dynamic_cast<QGraphicsLineItem*>(item))
            return arm->pen().color();
    return QColor();
}
