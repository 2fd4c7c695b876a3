#include "Graphics/RasterHold.h"

#include "Graphics/ViewPainting.h"

#include <QGraphicsScene>

#include <algorithm>

namespace Orbiscan {
namespace Graphics {

RasterHold::RasterHold(qreal z, const QRectF& area)
{
    // The children's places lie in the area. An icon's pixels reach beyond its place by less
    // than a viewport, which never shows more than the map and its margins (a view zoomed out
    // further comes back to the whole map). Kept within the framework's integer rectangles once
    // mapped to a view.
    const qreal margin = std::max(area.width(), area.height());
    reach_ = area.adjusted(-margin, -margin, margin, margin);
    setZValue(z);
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(ItemContainsChildrenInShape);
}

int RasterHold::type() const
{
    return Type;
}

QRectF RasterHold::boundingRect() const
{
    if (drawnElsewhere_ && ViewPainting::underWay())
        return QRectF(ViewPainting::away(), QSizeF());
    return reach_;
}

void RasterHold::paint(QPainter* /*painter*/, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
}

void RasterHold::hold(QGraphicsItem* item)
{
    if (!item || !scene())
        return;
    // An item with a parent of its own stays with it.
    if (item->zValue() == zValue() && (!item->parentItem() || item->parentItem() == this)) {
        if (item->parentItem() != this)
            item->setParentItem(this);
    } else if (item->scene() != scene()) {
        scene()->addItem(item);
    }
}

void RasterHold::setDrawnElsewhere(bool drawnElsewhere)
{
    drawnElsewhere_ = drawnElsewhere;
}

bool RasterHold::isHold(const QGraphicsItem* item)
{
    return item && item->type() == Type;
}

} // namespace Graphics
} // namespace Orbiscan
