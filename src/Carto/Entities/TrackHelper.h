#pragma once

#include "Carto/Entities/Track.h"

#include <MyDuration.h>

class CommonLineStyle;

namespace Orbiscan {
namespace Geometry {
class Projectable;
}
namespace Graphics {
class Scene;
}
namespace Carto {

class Trackable;
class Updater;

/*!
 * Owns the track of one trackable entity; the project keeps one per body and satellite that
 * has a track, and switches it (visibility, window, dragging) from its display slots.
 *
 * Life: the constructor builds the track, puts it in the scene and the updater and lets the
 * entity set it up; when any of that fails, the track is taken out of the updater and the
 * scene again before the exception goes on, so that nothing is left registered. The
 * destructor does the same before the track goes.
 */
class TrackHelper
{
public:
    /*!
     * \throws MyException "This Trackable must inherit from QObject!" (checked first, before
     * anything is built), and what the track's init or the entity's setupTrack throw
     */
    TrackHelper(Trackable* trackable, Graphics::Scene* scene, Updater* updater, Geometry::Projectable* tracked,
                CommonLineStyle* lineStyle);
    TrackHelper(const TrackHelper&) = delete;
    TrackHelper& operator=(const TrackHelper&) = delete;
    virtual ~TrackHelper();

    void setVisible(bool visible);
    //! The track's window; in stream mode also the entity's stream window (\a before).
    void setTrackWindow(const MyDuration& before, const MyDuration& after);
    //! \throws MyException "NULL pointer in %1" when either pointer is null
    void getTrackWindow(MyDuration* before, MyDuration* after) const;
    //! Whether drags along the track ask for a time; false while the broker's time is real time.
    void setDraggable(bool draggable);

    Track* getTrack() { return &track_; }

private:
    Track track_;
    Trackable* trackable_;
    Updater* updater_;
};

} // namespace Carto
} // namespace Orbiscan
