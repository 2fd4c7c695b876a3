/*
 * Spreads overlapping event icons on a circle and brings them back when the pointer leaves the
 * square around them. Events are added first, because their number and widest pixmap set both the
 * square and the radius that fanOut hands to them.
 */
#include "Carto/Events/AnimatedGroup.h"

#include "Carto/Events/Event.h"

#include <MathTools.h>

#include <QCursor>
#include <QGraphicsScene>

namespace Orbiscan {
namespace Carto {

AnimatedGroup::AnimatedGroup(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(ItemIgnoresTransformations);
    setAcceptHoverEvents(true);
    setCursor(Qt::PointingHandCursor);
}

AnimatedGroup::~AnimatedGroup() = default;

void AnimatedGroup::addEvent(Event* event)
{
    if (!event)
        return;
    events_.append(event);
    if (event->getPixmapWidth() > maxPixmapWidth_)
        maxPixmapWidth_ = event->getPixmapWidth();
}

QList<Event*> AnimatedGroup::events() const
{
    QList<Event*> alive;
    for (const QPointer<Event>& event : events_)
        if (event)
            alive.append(event.data());
    return alive;
}

QRectF AnimatedGroup::boundingRect() const
{
    const int n = events_.size();
    // The half side is the radius plus half the widest pixmap. Three events 20 pixels wide give 2
    // * (6 + 32) + 20 = 96, so a radius of 38.
    const qreal d = 2.0 * (2 * n + 32) + maxPixmapWidth_;
    return QRectF(-d / 2.0, -d / 2.0, d, d);
}

void AnimatedGroup::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

void AnimatedGroup::fanOut()
{
    const QList<Event*> alive = events();
    if (alive.isEmpty())
        return;
    // Deleted events still count here, so indexes and angles stay in step and a gap is left.
    const float angleStep = float(2.0 * PI / double(events_.size()));
    const float radius = float(boundingRect().width() / 2.0 - maxPixmapWidth_ / 2);
    const QPointF centre = alive.first()->getHomePosition();
    for (int i = 0; i < events_.size(); ++i)
        if (Event* event = events_.at(i).data())
            event->startFanOut(i, angleStep, centre, radius);
}

void AnimatedGroup::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    for (Event* event : events())
        event->returnHome();
    // Removing the item hands its ownership back, so it is deleted here; no member may be touched
    // afterwards.
    if (QGraphicsScene* own = scene())
        own->removeItem(this);
    // The scene's hover dispatch no longer reaches the item once its leave handler runs.
    delete this;
}

} // namespace Carto
} // namespace Orbiscan
