#pragma once

#include "Carto/Updatable.h"
#include "Geometry/GeometricalPath.h"

#include <CommonEventManager.h>
#include <MyTime.h>

#include <QObject>

class CommonProject;
class IconProvider;

namespace Orbiscan {
namespace Geometry {
class Projectable;
}
namespace Graphics {
class Scene;
}
namespace Carto {

class Event;
class Trackable;

/*!
 * The events of one satellite: places every icon where the satellite is at the event's date and
 * shows the events of the satellite's track window around the current time whose type the
 * project shows for that satellite.
 *
 * Life: built by the factory with the satellite as its entity; inert (events added are only
 * kept) until init, which the global event manager calls for trackable satellites only. From
 * then on every graphics pass moves the shown window, touching only the periods that enter or
 * leave it. Windows are half-open, [start, end), as the library's period query is: moving
 * window edges then never show or hide an event twice. While the manager holds no events, a
 * pass only notes its time (a constellation has many satellites without events); the window
 * catches up with it when events come and are shown (refreshShownEvents).
 *
 * The satellite is reached through the interfaces it implements (its place in the geometrical
 * tree and its track), so the manager needs nothing else of its class.
 */
class EventManager : public QObject, public CommonEventManager, public Updatable
{
    Q_OBJECT

public:
    EventManager(CommonProject* project, IconProvider* entity);
    ~EventManager() override;

    void init(Graphics::Scene* scene, Updater* updater) override;
    //! Keeps the event and, once initialised, places it (hidden) in the scene.
    void addEvent(CommonEvent* event) override;
    void updateGraphics(const MyTime& time) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;

    //! Shows (when \a shown and the type is visible for the satellite) or hides the events of [from, to).
    void showEventsInPeriod(const MyTime& from, const MyTime& to, bool shown);
    //! Applies the types' visibility again to the shown window.
    void refreshShownEvents();

    MyTime getShownStart() const;
    MyTime getShownEnd() const;
    bool isInitialised() const { return scene_ != nullptr; }

protected slots:
    void slotOnProjectionChanged();

private:
    //! Moves the shown window to the track window around \a time.
    void moveWindowTo(const MyTime& time);
    //! The track window around \a time, within the project's span; false without a track.
    bool windowAround(const MyTime& time, MyTime* start, MyTime* end) const;
    //! Brings the window's ends to the last pass skipped (without events), if any.
    void followSkippedPass() const;
    //! Brings the satellite's geometry to \a date and puts the icon there.
    void placeAt(Event* event, const MyTime& date);
    //! The satellite's scene position after its geometry was brought to \a date.
    QPointF satellitePositionAt(const MyTime& date);

    // Brought to a skipped pass when read: mutable.
    mutable MyTime shownStart_;
    mutable MyTime shownEnd_;
    int decorationColumn_ = 0;
    Graphics::Scene* scene_ = nullptr;
    //! The satellite: its node in the geometrical tree and its track.
    Geometry::Projectable* satellite_ = nullptr;
    Trackable* trackable_ = nullptr;
    mutable MyTime lastTime_;
    //! The time of the last pass skipped for want of events, until the window follows it.
    mutable MyTime skippedTime_;
    Geometry::GeometricalPath satellitePath_;
};

} // namespace Carto
} // namespace Orbiscan
