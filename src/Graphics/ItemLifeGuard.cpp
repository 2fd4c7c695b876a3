#include "Graphics/ItemLifeGuard.h"

#include "Graphics/ItemDeathWatcher.h"

#include <QGraphicsObject>

namespace Orbiscan {
namespace Graphics {

ItemLifeGuard::ItemLifeGuard(QGraphicsItem* item, std::function<void()> onGone)
    : onGone_(std::move(onGone))
{
    if (QGraphicsObject* object = item->toGraphicsObject()) {
        // destroyed() comes after the item has left its scene; only the address is used then.
        connection_ = QObject::connect(object, &QObject::destroyed, [this]() { fire(); });
    } else {
        watcher_ = new ItemDeathWatcher(item, [this]() {
            watcher_ = nullptr;
            fire();
        });
    }
}

ItemLifeGuard::~ItemLifeGuard()
{
    QObject::disconnect(connection_);
    if (watcher_) {
        watcher_->disarm();
        delete watcher_;
    }
}

void ItemLifeGuard::fire()
{
    // The callback may destroy this guard: nothing of it is touched afterwards.
    const std::function<void()> onGone = std::move(onGone_);
    onGone_ = nullptr;
    if (onGone) {
        onGone();
    }
}

} // namespace Graphics
} // namespace Orbiscan
