#pragma once

#include <MyTime.h>

#include <unordered_set>
#include <vector>

class CommonFileCcsds;

namespace Orbiscan {
namespace Carto {

class Component;
class Track;
class Updatable;

/*!
 * Reads ahead, on the worker pool, what the geometry pass of many components reads from their
 * data: a constellation's satellites each interpolate their orbit file at every tick, and the
 * reading is most of the pass. Each component keeps what it read for the pass under way
 * (PassFrameCache), where its own geometry pass then finds it; the pass sets the frames, on
 * the GUI thread, as before. A data file remembers where it found the last instant: the
 * components that read one file are read by one worker, one after the other. A component whose
 * data cannot be read so (a stream, an orientation of another kind, a file not loaded, the
 * nadir view's reference) is left to its pass. A shown track samples its component at the ends
 * of its window at every pass: those two instants are read ahead as well.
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

private:
    //! A component, the files it was found to read, and the instants read at the next run.
    struct Reader
    {
        Component* component;
        const CommonFileCcsds* positionFile;
        const CommonFileCcsds* orientationFile;
        //! The run's instant, and the window ends of the tracks that sample the component.
        std::vector<MyTime> instants;
    };
    //! Where a reader is among the jobs.
    struct Place
    {
        size_t job;
        size_t index;
    };
    //! Groups the components by the files they read, one group per worker's job.
    void regroup();

    std::vector<Component*> components_;
    std::vector<Track*> tracks_;
    std::unordered_set<const Updatable*> members_;
    std::vector<std::vector<Reader>> jobs_;
    //! For each track of tracks_, the place of the reader of the component it samples, if any.
    std::vector<Place> trackReaders_;
    std::vector<bool> trackRead_;
    bool dirty_ = true;
    bool enabled_ = true;
    int lastCount_ = 0;
};

} // namespace Carto
} // namespace Orbiscan
