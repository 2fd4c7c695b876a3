#pragma once

#include "Graphics/SensorTrace/OffscreenItem.h"

#include <QColor>
#include <QPolygonF>

namespace Orbiscan {
namespace Graphics {

//! One footprint of a sensor trace: a filled polygon drawn into the shared off-screen buffers.
class PolygonItem : public OffscreenItem
{
    Q_OBJECT

public:
    PolygonItem(const QPolygonF& polygon, QGraphicsItem* parent);

    const QPolygonF& getPolygon() const { return polygon_; }
    //! Reshapes the footprint (a merged run of footprints takes the run's union).
    void setPolygon(const QPolygonF& polygon, const QRectF& rect);

    QColor getColor() const { return color_; }
    void setColor(const QColor& color);

    void paintOffscreen(QPainter* painter) override;
    QRectF itemRect() const override { return rect_; }

private:
    QPolygonF polygon_;
    QRectF rect_;
    QColor color_;
};

} // namespace Graphics
} // namespace Orbiscan
