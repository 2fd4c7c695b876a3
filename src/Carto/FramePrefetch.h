#pragma once

#include "Carto/Entities/Component.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/RootWalk.h"

#include <MyTime.h>

#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Orbiscan {
namespace Carto {

class Track;
class Updatable;

/*!
 * Reads ahead, on the worker pool, what the geometry pass of many components reads from their
 * data: a constellation's satellites each interpolate their orbit file at every tick, and the
 * reading is most of the pass. Each component keeps what it read for the pass under way
 * (PassFrameCache), where its own geometry pass then finds it; the pass sets the frames, on
 * the GUI thread, as before. A data file remembers where it found the last instant: the
 * components that read one file are read by one worker, one after the other. They are grouped
 * by the files they read at the first run after components joined or left, after the data of
 * any file changed (loaded, reloaded, dropped: CommonFileCcsds::getLatestGeneration), and after
 * a run that met a component whose data were no longer those it was grouped by (its files
 * replaced or its data given otherwise). A component's data are told by the generation of each
 * file's data, not by where the file lies, which a new file may take; one whose data changed
 * since the grouping is left to its pass in that run, so that within a run no file is read by
 * two workers. A component whose data cannot be read so (a stream, an orientation of another
 * kind, a file not loaded, the nadir view's reference) is left to its pass. A shown track
 * samples its component at the ends of its window at every pass: those two instants are read
 * ahead as well. The scene positions are worked out ahead too: the component's at the run's
 * time (its icon's place), and each track's at its window's ends. For these the frames above
 * the components, on their way to the root, are taken at each instant once for all
 * (Geometry::RootWalk) on the GUI thread before the workers start; a worker then places the
 * component as getScenePosition, or the track's pass, would, the path left where it is.
 *
 * Life: the updater owns one; a component registered for the geometry pass joins it, and
 * leaves it when it is unregistered. GUI thread; the workers are waited for.
 */
class FramePrefetch
{
public:
    //! Fewer components than this are read by their passes: the workers would cost more.
    static constexpr int minimumComponents = 256;

    void add(Component* component);
    //! The track's window ends are read ahead for the component it samples, while it is shown.
    void add(Track* track);
    //! Removes \a updatable when it is one of the components or tracks.
    void remove(Updatable* updatable);
    //! Reads ahead for the pass under way at \a time.
    void run(const MyTime& time);
    //! Whether run reads anything ahead (off only for comparisons).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    //! How many frames (components at an instant) the last run read ahead.
    int lastCount() const { return lastCount_; }
    //! How many scene positions the last run placed ahead (components at its time, tracks' window ends).
    int lastPlaceCount() const { return lastPlaceCount_; }
    //! The most instants at which the frames above the components are taken in one run.
    static constexpr int maximumWalks = 16;

    /*!
     * The job of each reader of \a files (the two files each reads, null for none), among at
     * most \a jobCount jobs: readers that share a file, directly or through other readers, have
     * one job; the groups are dealt out in turn, in the order of their first readers. The
     * grouping that run uses, open to its test.
     */
    static std::vector<size_t> jobsOf(const std::vector<std::array<const void*, 2>>& files, size_t jobCount);

private:
    //! A track's window ends at the run, and the walks (in walks_, -1 for none) to place them by.
    struct TrackEnds
    {
        Track* track;
        std::array<MyTime, 2> instants;
        std::array<int, 2> walks;
    };
    //! A component, the data it was grouped by, and the instants read at the next run.
    struct Reader
    {
        Component* component;
        Component::FrameSources sources;
        //! The run's instant, and the window ends of the tracks that sample the component.
        std::vector<MyTime> instants;
        //! The shown tracks whose ends are placed ahead, at the run.
        std::vector<TrackEnds> ends;
        //! The path (in parentPaths_, npos for none) from the component's parent node, as grouped.
        size_t parentPath;
        const Geometry::Transform* parent;
    };
    //! Where a track's reader is among the jobs, and whether the track samples the component's own frame.
    struct Place
    {
        size_t job;
        size_t index;
        bool placed = false;
    };
    //! The frames above the components at one instant: the way from a component's parent node.
    struct Walk
    {
        size_t parentPath;
        MyTime instant;
        Geometry::RootWalk walk;
        bool usable;
    };
    static constexpr size_t npos = size_t(-1);
    //! Groups the components by the files they read, one group per worker's job.
    void regroup();
    //! The walk in walks_ from the parent of \a parentPath at \a instant, taken if need be; -1 when none.
    int walkAt(size_t parentPath, const MyTime& instant);

    std::vector<Component*> components_;
    std::vector<Track*> tracks_;
    std::unordered_set<const Updatable*> members_;
    std::vector<std::vector<Reader>> jobs_;
    //! For each track of tracks_, the place of the reader of the component it samples, if any.
    std::vector<Place> trackReaders_;
    bool dirty_ = true;
    //! The latest generation of the files' data when they were grouped.
    quint64 groupedGeneration_ = 0;
    bool enabled_ = true;
    int lastCount_ = 0;
    int lastPlaceCount_ = 0;
    // The paths from the tracked components' parent nodes to the root, one for each parent
    // (most components share it), which bring their owners to the ends' instants.
    std::vector<std::pair<Geometry::Transform*, std::unique_ptr<Geometry::GeometricalPath>>> parentPaths_;
    std::vector<bool> parentMoved_;
    std::vector<Walk> walks_;
    //! For each parent path, the walk (in walks_, -1 for none) at the run's time.
    std::vector<int> timeWalks_;
};

} // namespace Carto
} // namespace Orbiscan
