/*
 * Ties a callback to the scene's parent-child ownership: deleting the watched item deletes this
 * child, and its destructor makes the call.
 */
#include "Graphics/ItemDeathWatcher.h"

namespace Orbiscan {
namespace Graphics {

ItemDeathWatcher::ItemDeathWatcher(QGraphicsItem* watched, std::function<void()> onDeath)
    : QGraphicsItem(watched)
    , onDeath_(std::move(onDeath))
{
    setFlag(ItemHasNoContents);
    setAcceptedMouseButtons(Qt::NoButton);
    setVisible(false);
}

ItemDeathWatcher::~ItemDeathWatcher()
{
    if (onDeath_) {
        // Moved to a local first, so the call depends on nothing this dying item holds.
        const std::function<void()> onDeath = std::move(onDeath_);
        onDeath_ = nullptr;
        onDeath();
    }
}

QRectF ItemDeathWatcher::boundingRect() const
{
    return QRectF();
}

void ItemDeathWatcher::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

} // namespace Graphics
} // namespace Orbiscan
