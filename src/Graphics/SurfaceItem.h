#pragma once

#include "Graphics/ItemType.h"
#include "Graphics/ShapeItem.h"

#include <QBrush>
#include <QList>
#include <QPainterPath>
#include <QPen>

class QGraphicsPolygonItem;

namespace Orbiscan {
namespace Graphics {

/*
 * Filled polygons in scene coordinates (mask surfaces, eclipse areas, terminators, sensor surfaces,
 * regions of interest). One polygon child per polygon, drawn with the item's pen and brush; the
 * shape is the polygons as subpaths of one path, so a point inside any of them hits the item.
 */
class SurfaceItem : public ShapeItem
{
public:
    enum { Type = SurfaceItemType };

    explicit SurfaceItem(QGraphicsItem* parent = nullptr);
    ~SurfaceItem() override;

    int type() const override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;

    void clear() override;
    void setPolygons(const QList<QPolygonF>& polygons) override;
    QList<QPolygonF> getPolygons() const override;

    void setLineWidth(float width) override;

    void setFillColor(const QColor& color) override;
    void setFillOpacity(int percent) override;
    void setFillStyle(bool filled) override;

protected:
    void addChildShape(const QPolygonF& polygon) override;
    void removeChildShape(QGraphicsItem* child) override;

    void applyPen() override;

private:
    void applyBrush();

    QBrush brush_;
    QList<QGraphicsPolygonItem*> children_;
    QPainterPath shapePath_;
    QRectF boundingRect_;
};

} // namespace Graphics
} // namespace Orbiscan
