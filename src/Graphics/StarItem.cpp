/*
 * Draws a star and switches its look between plain and highlighted; the highlight flag also
 * decides whether a mouse press stays with the star.
 */
#include "Graphics/StarItem.h"

#include "Graphics/StackingOrder.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>

namespace Orbiscan {
namespace Graphics {

// The ellipse is centred on the item's origin, so scaling grows it evenly: diameter 6 spans -3 to
// 3, highlighted -6 to 6.
StarItem::StarItem(double diameter, const QString& toolTip)
    : QObject(nullptr)
    , QGraphicsEllipseItem(-diameter / 2.0, -diameter / 2.0, diameter, diameter)
{
    setFlag(ItemIgnoresTransformations);
    setZValue(StackingOrder::stars);
    setBrush(QBrush(Qt::white));
    setToolTip(toolTip);
}

StarItem::~StarItem() = default;

void StarItem::highlight()
{
    setBrush(QBrush(Qt::red));
    setScale(2.0);
    setZValue(StackingOrder::highlightedStar);
    highlighted_ = true;
}

void StarItem::unhighlight()
{
    highlighted_ = false;
    setBrush(QBrush(Qt::white));
    setScale(1.0);
    setZValue(StackingOrder::stars);
}

void StarItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // The base handler would treat this as a press, which an unhighlighted star ignores.
    event->accept();
    emit sigDoubleClicked();
}

void StarItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Qt delivers the press already accepted, so skipping the base keeps it here.
    if (!highlighted_) {
        // Neither movable nor selectable: the base ignores the press, so it reaches what lies below.
        QGraphicsEllipseItem::mousePressEvent(event);
    }
}

} // namespace Graphics
} // namespace Orbiscan
