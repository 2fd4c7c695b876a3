#include "Carto/Entities/PassFrameCache.h"

#include "Carto/Updater.h"
#include "Geometry/ProjectableFrame.h"

namespace Orbiscan {
namespace Carto {

bool PassFrameCache::restore(const MyTime& instant, Geometry::ProjectableFrame& frame) const
{
    const quint64 pass = Updater::passNumber();
    if (pass == 0 || pass != pass_) {
        return false;
    }
    for (int i = 0; i < count_; ++i) {
        const Frame& kept = frames_[size_t(i)];
        if (kept.instant == instant) {
            if (kept.positioned) {
                frame.setPosition(kept.position);
            }
            if (kept.oriented) {
                frame.setOrientation(kept.orientation);
            }
            return true;
        }
    }
    return false;
}

void PassFrameCache::store(const MyTime& instant, const QVector3D* position, const QQuaternion* orientation)
{
    const quint64 pass = Updater::passNumber();
    if (pass == 0) {
        return;
    }
    if (pass != pass_) {
        pass_ = pass;
        count_ = 0;
        oldest_ = 0;
    }
    int slot = count_;
    if (count_ < capacity) {
        ++count_;
    } else {
        slot = oldest_;
        oldest_ = (oldest_ + 1) % capacity;
    }
    Frame& kept = frames_[size_t(slot)];
    kept.instant = instant;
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
