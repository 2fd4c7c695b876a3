#pragma once

#include "Graphics/ItemType.h"
#include "Graphics/ShapeItem.h"

#include <QList>
#include <QPainterPath>
#include <QPen>

class QGraphicsPathItem;

namespace Orbiscan {
namespace Graphics {

/*
 * Open polylines in scene coordinates (mask lines, region contours). One path child per polyline,
 * drawn with the pen only; the fill operations do nothing. The shape traces every polyline there
 * and back, so it follows the lines and encloses no area.
 */
class PathItem : public ShapeItem
{
public:
    enum { Type = PathItemType };

    explicit PathItem(QGraphicsItem* parent = nullptr);
    ~PathItem() override;

    int type() const override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;

    void clear() override;
    void setPolygons(const QList<QPolygonF>& polygons) override;
    QList<QPolygonF> getPolygons() const override;

    void setLineWidth(float width) override;

    void setFillOpacity(int percent) override;
    void setFillStyle(bool filled) override;

protected:
    void addChildShape(const QPolygonF& polygon) override;
    void removeChildShape(QGraphicsItem* child) override;

    void applyPen() override;

private:
    void rebuildShape(const QList<QPolygonF>& polygons);

    QList<QGraphicsPathItem*> children_;
    QPainterPath shapePath_;
    QRectF boundingRect_;
};

} // namespace Graphics
} // namespace Orbiscan
