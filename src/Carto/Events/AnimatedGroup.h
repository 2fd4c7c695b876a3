#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPointer>

namespace Orbiscan {
namespace Carto {

class Event;

/*!
 * One fan-out of overlapping event icons: an invisible square around the hovered icon that
 * keeps the fan open while the pointer stays inside.
 *
 * Life: created by the hovered icon, filled, fanned out; when the pointer leaves, it puts every
 * icon home, leaves the scene and deletes itself. It never owns the events: one that the library
 * deletes meanwhile is skipped.
 */
class AnimatedGroup : public QGraphicsItem
{
public:
    explicit AnimatedGroup(QGraphicsItem* parent = nullptr);
    ~AnimatedGroup() override;

    void addEvent(Event* event);
    //! Starts every icon's animation to its place on the circle around the first one's home.
    void fanOut();
    //! The events still alive, the hovered one first.
    QList<Event*> events() const;
    int getMaxPixmapWidth() const { return maxPixmapWidth_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    QList<QPointer<Event>> events_;
    int maxPixmapWidth_ = 0;
};

} // namespace Carto
} // namespace Orbiscan
