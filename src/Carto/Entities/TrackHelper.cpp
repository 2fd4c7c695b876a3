/*
 * Ties an entity's track to the scene and the updater for as long as the helper lives. The
 * constructor registers the track, has the entity configure it and then connects the entity's
 * stream boundary signal to it. The destructor stops the track with the same updater, which must
 * therefore outlive the helper. The setters pass straight on to the track.
 */
#include "Carto/Entities/TrackHelper.h"

#include "Carto/Entities/Trackable.h"
#include "Carto/Updater.h"

#include <MyException.h>

namespace Orbiscan {
namespace Carto {

TrackHelper::TrackHelper(Trackable* trackable, Graphics::Scene* scene, Updater* updater, Geometry::Projectable* tracked,
                         CommonLineStyle* lineStyle)
    : track_(tracked, lineStyle)
    , trackable_(trackable)
    , updater_(updater)
{
    QObject* entity = dynamic_cast<QObject*>(trackable);
    if (!entity) {
        throw MyException(QStringLiteral("This Trackable must inherit from QObject!"));
    }
    // A constructor that throws never gets its own destructor run, so the catch block has to take
    // the track out itself.
    try {
        track_.init(scene, updater);
        trackable->setupTrack(&track_, updater);
    } catch (...) {
        // The updater must never keep a track that is about to be destroyed.
        track_.stop(updater);
        throw;
    }
    QObject::connect(entity, SIGNAL(sigUpdateStreamBoundaries(MyTime, MyTime)), &track_,
                     SLOT(slotOnStreamBoundariesUpdated(MyTime, MyTime)));
}

TrackHelper::~TrackHelper()
{
    track_.stop(updater_);
}

void TrackHelper::setVisible(bool visible)
{
    track_.setVisible(visible);
}

void TrackHelper::setTrackWindow(const MyDuration& before, const MyDuration& after)
{
    track_.setWindow(before, after);
    if (track_.isStreamMode()) {
        trackable_->setStreamWindow(before);
    }
}

void TrackHelper::getTrackWindow(MyDuration* before, MyDuration* after) const
{
    // Both pointers are checked before either is written, so a failed call leaves the caller's
    // values untouched.
    if (!before || !after) {
        throw MyException(QStringLiteral("NULL pointer in %1")
                              .arg(QStringLiteral("void Orbiscan::Carto::TrackHelper::getTrackWindow(MyDuration*, "
                                                  "MyDuration*) const")));
    }
    *before = track_.getWindowBefore();
    *after = track_.getWindowAfter();
}

void TrackHelper::setDraggable(bool draggable)
{
    track_.setDragEnabled(draggable);
}

} // namespace Carto
} // namespace Orbiscan
