#pragma once

#include <MyTime.h>

#include <unordered_set>
#include <vector>

namespace Orbiscan {
namespace Carto {

class Track;
class Updatable;

/*!
 * Moves, on the worker pool, the window's ends of the shown tracks whose ends alone move at a
 * tick (Track::moveEndsAhead): after the geometry pass and before the graphics pass, whose calls
 * of those tracks then find their work done. With thousands of tracks, each reads and writes
 * its own memory far apart from the others' (the track, its end curves, the raster's copies of
 * them), which is most of a tick on one thread. A track moves ahead only where nothing changes
 * but its own state, its curves' two points and the raster's copies of them, its ends placed
 * ahead (FramePrefetch) or kept; any other is left to its graphics pass, which does it all as
 * before. The rasters whose copies moved are told once, on this thread, after the workers.
 *
 * Life: the updater owns one; a track registered for the graphics pass joins it, and leaves it
 * when it is unregistered. GUI thread; it waits for the workers, so nothing else runs on the GUI
 * thread meanwhile.
 */
class TrackEndsAhead
{
public:
    //! Fewer tracks than this have their ends moved by their passes: the workers would cost more.
    static constexpr int minimumTracks = 256;
    /*!
     * Every so many runs, and after tracks joined or left, every track is looked at for being
     * shown; between, only those shown then are: a track shown meanwhile has its ends moved by
     * its pass until the next look, and one hidden meanwhile is looked at and left.
     */
    static constexpr int runsBetweenLooks = 32;

    void add(Track* track);
    //! Removes \a updatable when it is one of the tracks.
    void remove(Updatable* updatable);
    //! Moves ahead the ends of the tracks that can, for the pass under way at \a time.
    void run(const MyTime& time);
    //! Whether run moves anything (off only for comparisons).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    //! How many tracks the last run moved.
    int lastCount() const { return lastCount_; }

private:
    std::vector<Track*> tracks_;
    //! The tracks shown at the last look, in the order of tracks_.
    std::vector<Track*> shown_;
    std::unordered_set<const Updatable*> members_;
    //! Runs left before every track is looked at again (0: at the next run).
    int runsToLook_ = 0;
    //! Whether tracks left the members since the lists were last made to match them.
    bool left_ = false;
    //! Drops from the lists the tracks that left.
    void compact();
    bool enabled_ = true;
    int lastCount_ = 0;
};

} // namespace Carto
} // namespace Orbiscan
