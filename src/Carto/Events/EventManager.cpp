/*
 * Keeps the event icons of one satellite placed on its track and shows those that fall within a
 * time window around the current time. init supplies the scene, the satellite and its path, which
 * addEvent needs to give an icon its place, so it has to come first. After that, updateGraphics
 * drives the window: windowAround computes its ends, moveWindowTo shows or hides the difference
 * from shownStart_ and shownEnd_, and showEventsInPeriod applies it to the icons. While there are
 * no events the pass time is parked in skippedTime_, and followSkippedPass turns it into window
 * ends before they are read or an event is added.
 */
#include "Carto/Events/EventManager.h"

#include "Carto/Entities/TrackHelper.h"
#include "Carto/Entities/Trackable.h"
#include "Carto/Events/Event.h"
#include "Carto/Project.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projectable.h"
#include "Geometry/Projection.h"
#include "Graphics/Scene.h"

#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonNamedObject.h>
#include <CommonProjectTime.h>
#include <IconProvider.h>
#include <MyDuration.h>

#include <QGraphicsView>

#include <algorithm>

namespace Orbiscan {
namespace Carto {

// The ends set here are placeholders: the first window that windowAround finds replaces them.
EventManager::EventManager(CommonProject* project, IconProvider* entity)
    : MessageHandler(QString())
    , CommonEventManager(project, entity)
    , shownStart_(MyTime::_origin__)
    , shownEnd_(MyTime::_origin__ + MyDuration::_epsilon__)
{
}

EventManager::~EventManager() = default;

UpdateTrigger EventManager::getUpdateTrigger(UpdatableMode) const
{
    // Time is the one trigger for every mode; projection changes arrive separately, through
    // slotOnProjectionChanged.
    return TimeTrigger;
}

int EventManager::getUpdateFlags(UpdatableMode) const
{
    return GraphicsPass;
}

void EventManager::init(Graphics::Scene* scene, Updater* updater)
{
    scene_ = scene;
    CommonNamedObject* named = getEntity() ? getEntity()->getNamedObject() : nullptr;
    // Both casts give null when the entity lacks the interface. Without satellite_ events are
    // placed at the scene origin; without trackable_ windowAround finds no window.
    satellite_ = dynamic_cast<Geometry::Projectable*>(named);
    trackable_ = dynamic_cast<Trackable*>(named);
    CommonEventTypeManager* types = project() ? project()->getEventTypeManager() : nullptr;
    decorationColumn_ =
        types ? types->column(getEntity()) - CommonEventTypeManager::_ENTITY_DECORATIONS_COLUMN_OFFSET_ : 0;
    if (satellite_ && satellite_->getTransform())
        satellitePath_.initToRoot(satellite_->getTransform());
    if (Geometry::currentProjection)
        connect(Geometry::currentProjection, SIGNAL(sigParametersChanged()), this, SLOT(slotOnProjectionChanged()),
                Qt::UniqueConnection);
    if (updater)
        updater->registerUpdatable(this);
}

void EventManager::addEvent(CommonEvent* event)
{
    // The window of the passes skipped while there were none, before the first event comes.
    followSkippedPass();
    // Has to be read before the base class takes the event, since afterwards a new event could
    // look like a repeated one. A known event is not placed or added to the scene again.
    const bool known = event && event->getParentPart() == this;
    CommonEventManager::addEvent(event);
    auto* icon = dynamic_cast<Event*>(event);
    if (icon && !known)
        icon->updateToolTip();
    // Before init there is no scene to place the icon in: the event is only kept.
    if (known || !icon || !scene_)
        return;
    const QList<QGraphicsView*> views = scene_->views();
    icon->setView(views.isEmpty() ? nullptr : views.first());
    placeAt(icon, icon->getDate());
    if (auto* projectObject = dynamic_cast<QObject*>(project()))
        connect(icon, SIGNAL(sigSetCurrentTimeTo(MyTime)), projectObject, SIGNAL(sigSetTime(MyTime)),
                Qt::UniqueConnection);
    scene_->addItem(icon);
}

// Leaves the satellite's geometry at the given date. slotOnProjectionChanged, which calls this for
// a whole series of dates, therefore brings it back to lastTime_ at the end.
QPointF EventManager::satellitePositionAt(const MyTime& date)
{
    if (!satellite_)
        return QPointF();
    satellitePath_.update(date);
    return satellite_->getScenePosition();
}

void EventManager::placeAt(Event* event, const MyTime& date)
{
    // Must come before hasPlace() is asked, because the answer concerns the date the geometry was
    // last brought to.
    const QPointF home = satellitePositionAt(date);
    // Where the data give the satellite no place at the date, the event has no home: hidden.
    const bool placed = !satellite_ || satellite_->hasPlace();
    event->setPlaced(placed);
    if (placed) {
        event->setHomePosition(home);
    } else {
        event->setVisible(false);
    }
}

void EventManager::showEventsInPeriod(const MyTime& from, const MyTime& to, bool shown)
{
    for (CommonEvent* event : getPeriodEvents(from, to)) {
        auto* icon = dynamic_cast<Event*>(event);
        if (!icon)
            continue;
        const CommonEventType* type = icon->getType();
        // Hiding needs no condition, while showing needs a place, a type and that type switched on
        // for this satellite's column. A call with shown set to true therefore also hides icons
        // whose type has been switched off, which refreshShownEvents relies on.
        icon->setVisible(shown && icon->isPlaced() && type &&
                         type->getAppVisibility(decorationColumn_, 0) == CommonEventType::eShown);
    }
}

void EventManager::refreshShownEvents()
{
    followSkippedPass();
    showEventsInPeriod(shownStart_, shownEnd_, true);
}

MyTime EventManager::getShownStart() const
{
    followSkippedPass();
    return shownStart_;
}

MyTime EventManager::getShownEnd() const
{
    followSkippedPass();
    return shownEnd_;
}

void EventManager::updateGraphics(const MyTime& time)
{
    // Most satellites of a constellation have no events: their passes only note the time.
    if (!hasEvents()) {
        // Keeping the latest time is enough: the window is computed from the time of one pass, not
        // from the passes before it.
        skippedTime_ = time;
        return;
    }
    moveWindowTo(time);
}

void EventManager::followSkippedPass() const
{
    if (!skippedTime_.isValid())
        return;
    // Passes are skipped only while there are no events: the window's ends are all that move.
    const MyTime time = skippedTime_;
    // Cleared before the window is computed, so one skipped pass is followed at most once, even
    // when no window is found for it.
    skippedTime_ = MyTime();
    MyTime start;
    MyTime end;
    if (windowAround(time, &start, &end) && (start != shownStart_ || end != shownEnd_)) {
        shownStart_ = start;
        shownEnd_ = end;
        lastTime_ = time;
    }
}

// On false neither output has been written, and the callers leave the shown window as it was.
bool EventManager::windowAround(const MyTime& time, MyTime* start, MyTime* end) const
{
    if (!trackable_ || !trackable_->isTrackable())
        return false;
    auto* own = dynamic_cast<Project*>(project());
    TrackHelper* helper = own ? own->getTrackHelper(trackable_) : nullptr;
    if (!helper)
        return false;
    MyDuration before;
    MyDuration after;
    helper->getTrackWindow(&before, &after);
    *start = time - before;
    *end = time + after;
    const CommonProjectTime* span = own->getProjectTime();
    // Both ends are clamped to the project's span, except in real time or with an unbounded span.
    // With a span of 0 to 100 and 10 on each side, time 95 gives [85, 100), and time 120 gives the
    // empty window [100, 100).
    if (span && !own->isRealTime() && !span->isUnbounded()) {
        const MyTime& first = span->getStartTime();
        const MyTime& last = span->getEndTime();
        *start = std::max(first, std::min(*start, last));
        *end = std::max(first, std::min(*end, last));
    }
    return true;
}

void EventManager::moveWindowTo(const MyTime& time)
{
    MyTime start;
    MyTime end;
    if (!windowAround(time, &start, &end))
        return;
    // An unchanged window ends the pass here, so an icon added inside it since the last pass is
    // not shown by this route; refreshShownEvents does that.
    if (start == shownStart_ && end == shownEnd_)
        return;

    // Only what enters or leaves the window is touched.
    const MyTime S = shownStart_;
    const MyTime E = shownEnd_;
    // Example with [10, 20) shown: a new window [5, 8) is disjoint, so it is shown and the old one
    // hidden; [5, 15) shows [5, 10) and hides [15, 20); [5, 25) shows [5, 10) and [20, 25).
    if (start < S) {
        if (end < S) {
            showEventsInPeriod(start, end, true);
            showEventsInPeriod(S, E, false);
        } else if (end < E) {
            showEventsInPeriod(start, S, true);
            showEventsInPeriod(end, E, false);
        } else {
            showEventsInPeriod(start, S, true);
            showEventsInPeriod(E, end, true);
        }
    } else if (start < E) {
        // From [10, 20), the window [12, 22) hides [10, 12) and shows [20, 22), while [12, 18)
        // hides both edges. When an end has not moved, its period is empty and nothing is touched.
        if (end < E) {
            showEventsInPeriod(S, start, false);
            showEventsInPeriod(end, E, false);
        } else {
            showEventsInPeriod(S, start, false);
            showEventsInPeriod(E, end, true);
        }
    } else {
        // The new window starts at or after the old end, so they share no event and are swapped
        // whole.
        showEventsInPeriod(S, E, false);
        showEventsInPeriod(start, end, true);
    }
    shownStart_ = start;
    shownEnd_ = end;
    lastTime_ = time;
}

// The window's ends are times and do not depend on the projection, so the icons get new positions
// while shownStart_ and shownEnd_ stay.
void EventManager::slotOnProjectionChanged()
{
    // Nothing placed, nothing to bring back.
    if (!hasEvents())
        return;
    for (CommonEvent* event : getAllEvents(0))
        if (auto* icon = dynamic_cast<Event*>(event))
            placeAt(icon, icon->getDate());
    // Before the first pass there is no time to go back to; the next pass sets it.
    if (lastTime_.isValid())
        satellitePath_.update(lastTime_);
}

} // namespace Carto
} // namespace Orbiscan
