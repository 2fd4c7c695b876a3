#pragma once

#include "Graphics/StackingOrder.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPen>

namespace TestSupport {

/*!
 * A ground of a colour that changes across the whole scene, under every item (at the maps' and
 * textures' place): what blends over it shows where a picture rounds its pixels differently.
 */
inline QGraphicsRectItem* addGradientGround(QGraphicsScene& scene)
{
    auto* ground = new QGraphicsRectItem(scene.sceneRect());
    QLinearGradient gradient(0, 0, 2, 1);
    gradient.setColorAt(0, QColor(10, 30, 80));
    gradient.setColorAt(1, QColor(200, 180, 40));
    ground->setBrush(gradient);
    ground->setPen(Qt::NoPen);
    ground->setZValue(Orbiscan::Graphics::StackingOrder::tileMapsAndTextures);
    scene.addItem(ground);
    return ground;
}

} // namespace TestSupport
