/*
 * Remembers, for a single updater pass, the positions and orientations already worked out for up
 * to eight instants. store fills the slots, and both lookups go through find, which accepts an
 * entry only if its pass number is the current one.
 */
#include "Carto/Entities/PassFrameCache.h"

#include "Carto/Updater.h"
#include "Geometry/ProjectableFrame.h"

namespace Orbiscan {
namespace Carto {

const PassFrameCache::Frame* PassFrameCache::find(const MyTime& instant) const
{
    const quint64 pass = Updater::passNumber();
    if (pass == 0 || pass != pass_) {
        return nullptr;
    }
    for (int i = 0; i < count_; ++i) {
        if (frames_[size_t(i)].instant == instant) {
            return &frames_[size_t(i)];
        }
    }
    return nullptr;
}

bool PassFrameCache::restore(const MyTime& instant, Geometry::ProjectableFrame& frame) const
{
    const Frame* kept = find(instant);
    if (!kept) {
        return false;
    }
    if (kept->positioned) {
        frame.setPosition(kept->position);
    }
    if (kept->oriented) {
        frame.setOrientation(kept->orientation);
    }
    return true;
}

// The pointer leads into the cache itself, so a later store can overwrite what it points to.
const QVector3D* PassFrameCache::positionAt(const MyTime& instant) const
{
    const Frame* kept = find(instant);
    return kept && kept->positioned ? &kept->position : nullptr;
}

void PassFrameCache::store(const MyTime& instant, const QVector3D* position, const QQuaternion* orientation)
{
    const quint64 pass = Updater::passNumber();
    if (pass == 0) {
        return;
    }
    // The first store of a new pass empties the cache by resetting the counters; old frames stay
    // in the array but out of reach.
    if (pass != pass_) {
        pass_ = pass;
        count_ = 0;
        oldest_ = 0;
    }
    int slot = count_;
    if (count_ < capacity) {
        ++count_;
    } else {
        // When full, the slots are reused in turn: the ninth store of a pass goes to slot 0 and
        // moves oldest_ to 1.
        slot = oldest_;
        oldest_ = (oldest_ + 1) % capacity;
    }
    Frame& kept = frames_[size_t(slot)];
    kept.instant = instant;
    // Both flags are rewritten each time, so a value left in a reused slot is not taken for a new
    // one.
    kept.positioned = position != nullptr;
    kept.oriented = orientation != nullptr;
    if (position) {
        kept.position = *position;
    }
    if (orientation) {
        kept.orientation = *orientation;
    }
}

} // namespace Carto
} // namespace Orbiscan
