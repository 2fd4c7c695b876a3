#pragma once

#include <QGraphicsItem>

#include <functional>

namespace Orbiscan {
namespace Graphics {

/*!
 * An invisible, empty child item whose destructor runs when its parent item is destroyed:
 * the one way to learn of the death of an item that is not a QObject.
 *
 * Life: created as a child of the watched item; calls its callback once from its destructor,
 * unless disarmed first. It has no contents, no bounding rectangle, takes no mouse button and
 * stays hidden, so that it is never painted or hit.
 */
class ItemDeathWatcher : public QGraphicsItem
{
public:
    ItemDeathWatcher(QGraphicsItem* watched, std::function<void()> onDeath);
    ~ItemDeathWatcher() override;

    //! No callback from now on.
    void disarm() { onDeath_ = nullptr; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    std::function<void()> onDeath_;
};

} // namespace Graphics
} // namespace Orbiscan
