#pragma once

#include <QMetaObject>

#include <functional>

class QGraphicsItem;

namespace Orbiscan {
namespace Graphics {

class ItemDeathWatcher;

/*!
 * Tells its owner when a scene item is destroyed, so that a plain pointer to it can be
 * dropped before anybody touches a deleted item.
 *
 * An object-based item (QGraphicsObject) is watched through its destroyed() signal; any other
 * item gets an ItemDeathWatcher child. The callback runs at most once, and may destroy the
 * guard. Destroying the guard stops the watching and takes the watcher child away again.
 */
class ItemLifeGuard
{
public:
    ItemLifeGuard(QGraphicsItem* item, std::function<void()> onGone);
    ~ItemLifeGuard();

    ItemLifeGuard(const ItemLifeGuard&) = delete;
    ItemLifeGuard& operator=(const ItemLifeGuard&) = delete;

private:
    void fire();

    std::function<void()> onGone_;
    QMetaObject::Connection connection_;
    ItemDeathWatcher* watcher_ = nullptr;
};

} // namespace Graphics
} // namespace Orbiscan
