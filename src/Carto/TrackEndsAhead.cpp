#include "Carto/TrackEndsAhead.h"

#include "Carto/Entities/Track.h"
#include "Carto/Updater.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/CurveRasterItem.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace Orbiscan {
namespace Carto {

void TrackEndsAhead::add(Track* track)
{
    if (!track)
        return;
    // One that left may come back (or another take its place) before the next run.
    compact();
    if (members_.insert(track).second) {
        tracks_.push_back(track);
        runsToLook_ = 0;
    }
}

void TrackEndsAhead::remove(Updatable* updatable)
{
    // The lists drop it at the next run or add: tracks leave by thousands (a scene emptied).
    if (members_.erase(updatable)) {
        left_ = true;
        runsToLook_ = 0;
    }
}

void TrackEndsAhead::compact()
{
    if (!left_)
        return;
    left_ = false;
    auto gone = [this](Track* t) { return members_.count(t) == 0; };
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(), gone), tracks_.end());
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), gone), shown_.end());
}

void TrackEndsAhead::run(const MyTime& time)
{
    lastCount_ = 0;
    compact();
    if (!enabled_ || int(tracks_.size()) < minimumTracks || Updater::passNumber() == 0)
        return;
    // Only the tracks shown at the last look, unless it is time to look at all of them.
    const bool look = runsToLook_ <= 0;
    runsToLook_ = look ? runsBetweenLooks : runsToLook_ - 1;
    const std::vector<Track*>& tracks = look ? tracks_ : shown_;
    if (tracks.empty())
        return;
    // A few runs of neighbouring tracks a thread, so that the workers finish about together; a
    // constellation's tracks, one after the other, share their tick window.
    struct Job
    {
        size_t begin;
        size_t end;
        int moved;
        std::vector<Graphics::CurveRasterItem*> rasters;
        std::vector<Track*> shown;
    };
    const size_t wanted = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount())) * 4;
    const size_t size = (tracks.size() + wanted - 1) / wanted;
    std::vector<Job> jobs;
    for (size_t begin = 0; begin < tracks.size(); begin += size)
        jobs.push_back(Job{begin, std::min(begin + size, tracks.size()), 0, {}, {}});
    QtConcurrent::blockingMap(jobs, [&tracks, &time, look](Job& job) {
        for (size_t k = job.begin; k < job.end; ++k) {
            Track* track = tracks[k];
            if (look) {
                if (!track->isVisible())
                    continue;
                job.shown.push_back(track);
            } else {
                // Each track's memory lies apart from the others': the next ones' are asked for
                // meanwhile, the track first, then what it points to once it is near.
                if (k + 8 < job.end)
                    tracks[k + 8]->prefetchEnds(0);
                if (k + 4 < job.end)
                    tracks[k + 4]->prefetchEnds(1);
            }
            if (!track->moveEndsAhead(time))
                continue;
            ++job.moved;
            Graphics::CurveRasterItem* raster = track->getCurveGroup()->raster();
            if (std::find(job.rasters.begin(), job.rasters.end(), raster) == job.rasters.end())
                job.rasters.push_back(raster);
        }
    });
    if (look) {
        shown_.clear();
        for (const Job& job : jobs)
            shown_.insert(shown_.end(), job.shown.begin(), job.shown.end());
    }
    std::vector<Graphics::CurveRasterItem*> told;
    for (const Job& job : jobs) {
        lastCount_ += job.moved;
        for (Graphics::CurveRasterItem* raster : job.rasters) {
            if (raster && std::find(told.begin(), told.end(), raster) == told.end()) {
                raster->noteReadEndsMoved();
                told.push_back(raster);
            }
        }
    }
}

} // namespace Carto
} // namespace Orbiscan
