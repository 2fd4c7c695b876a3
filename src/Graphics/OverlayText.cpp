/*
 * Remembers in viewport pixels where a dragged text has got to: the base class moves the item
 * first, and only then is its new scene position mapped through the view and stored.
 */
#include "Graphics/OverlayText.h"

#include <QGraphicsView>

namespace Orbiscan {
namespace Graphics {

OverlayText::OverlayText(QGraphicsView* view)
    : QGraphicsTextItem(nullptr)
    , view_(view)
{
    setZValue(115);
    setFlag(QGraphicsItem::ItemIsMovable);
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    setDefaultTextColor(Qt::red);
}

OverlayText::~OverlayText() = default;

QPoint OverlayText::getViewPosition() const
{
    return viewPosition_;
}

void OverlayText::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mouseMoveEvent(event);
    if (view_)
        viewPosition_ = view_->mapFromScene(scenePos());
}

} // namespace Graphics
} // namespace Orbiscan
