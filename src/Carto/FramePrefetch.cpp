#include "Carto/FramePrefetch.h"

#include "Carto/Entities/Component.h"
#include "Carto/Entities/Track.h"
#include "Geometry/Transform.h"

#include <CommonFileCcsds.h>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <unordered_map>

namespace Orbiscan {
namespace Carto {

void FramePrefetch::add(Component* component)
{
    if (!component || !members_.insert(component).second)
        return;
    components_.push_back(component);
    dirty_ = true;
}

void FramePrefetch::add(Track* track)
{
    if (!track || !members_.insert(track).second)
        return;
    tracks_.push_back(track);
    dirty_ = true;
}

void FramePrefetch::remove(Updatable* updatable)
{
    if (!members_.erase(updatable))
        return;
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [updatable](Component* c) { return static_cast<Updatable*>(c) == updatable; }),
                      components_.end());
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(),
                                 [updatable](Track* t) { return static_cast<Updatable*>(t) == updatable; }),
                  tracks_.end());
    dirty_ = true;
}

std::vector<size_t> FramePrefetch::jobsOf(const std::vector<std::array<const void*, 2>>& files, size_t jobCount)
{
    // Readers that share a file, directly or through another, form one group (a union of sets).
    std::vector<size_t> parent(files.size());
    std::iota(parent.begin(), parent.end(), size_t(0));
    auto root = [&parent](size_t k) {
        while (parent[k] != k)
            k = parent[k] = parent[parent[k]];
        return k;
    };
    std::unordered_map<const void*, size_t> firstReader;
    for (size_t k = 0; k < files.size(); ++k) {
        for (const void* file : files[k]) {
            if (!file)
                continue;
            const auto found = firstReader.emplace(file, k);
            if (!found.second)
                parent[root(k)] = root(found.first->second);
        }
    }
    // In turn, whole groups each; groups are mostly one reader.
    std::vector<size_t> jobs(files.size());
    std::unordered_map<size_t, size_t> groupJob;
    size_t next = 0;
    for (size_t k = 0; k < files.size(); ++k) {
        const auto found = groupJob.emplace(root(k), next);
        if (found.second)
            next = (next + 1) % std::max(jobCount, size_t(1));
        jobs[k] = found.first->second;
    }
    return jobs;
}

void FramePrefetch::regroup()
{
    dirty_ = false;
    groupedGeneration_ = CommonFileCcsds::getLatestGeneration();
    jobs_.clear();
    std::vector<Reader> readers;
    for (Component* component : components_) {
        Reader reader{component, {}, {}};
        if (component->framesReadAhead(&reader.sources))
            readers.push_back(reader);
    }
    trackReaders_.clear();
    if (int(readers.size()) < minimumComponents)
        return;

    // The files are all there now: where they lie tells them apart.
    std::vector<std::array<const void*, 2>> files;
    files.reserve(readers.size());
    for (const Reader& reader : readers)
        files.push_back({reader.sources.positionFile, reader.sources.orientationFile});
    // A few jobs a thread, so that the workers finish about together.
    const size_t wanted = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount())) * 4;
    const std::vector<size_t> jobOf = jobsOf(files, wanted);
    jobs_.resize(jobOf.empty() ? 0 : *std::max_element(jobOf.begin(), jobOf.end()) + 1);
    for (size_t k = 0; k < readers.size(); ++k)
        jobs_[jobOf[k]].push_back(std::move(readers[k]));
    // The readers of the components the tracks sample: the owner of the node a track starts at.
    std::unordered_map<const Component*, Place> places;
    for (size_t j = 0; j < jobs_.size(); ++j)
        for (size_t i = 0; i < jobs_[j].size(); ++i)
            places.emplace(jobs_[j][i].component, Place{j, i});
    for (Track* track : tracks_) {
        const Geometry::Transform* start = track->sampledTransform();
        const auto* sampled = start ? dynamic_cast<const Component*>(start->getOwner()) : nullptr;
        const auto found = sampled ? places.find(sampled) : places.end();
        trackReaders_.push_back(found != places.end() ? found->second : Place{jobs_.size(), 0});
    }
}

void FramePrefetch::run(const MyTime& time)
{
    lastCount_ = 0;
    if (!enabled_ || int(components_.size()) < minimumComponents)
        return;
    if (dirty_ || groupedGeneration_ != CommonFileCcsds::getLatestGeneration())
        regroup();
    if (jobs_.empty())
        return;
    for (std::vector<Reader>& job : jobs_)
        for (Reader& reader : job)
            reader.instants.assign(1, time);
    // The ends of the shown tracks' windows at this time, as their passes will sample them.
    for (size_t k = 0; k < tracks_.size(); ++k) {
        const Place& place = trackReaders_[k];
        if (place.job >= jobs_.size() || !tracks_[k]->isVisible())
            continue;
        MyTime start;
        MyTime end;
        tracks_[k]->getTimeWindow(time, &start, &end);
        std::vector<MyTime>& instants = jobs_[place.job][place.index].instants;
        for (const MyTime& instant : {start, end})
            if (std::find(instants.begin(), instants.end(), instant) == instants.end())
                instants.push_back(instant);
    }
    std::atomic<int> read(0);
    std::atomic<bool> changed(false);
    QtConcurrent::blockingMap(jobs_, [&read, &changed](const std::vector<Reader>& job) {
        int done = 0;
        for (const Reader& reader : job) {
            const int kept = reader.component->readFramesAhead(reader.instants, reader.sources);
            if (kept < 0)
                changed = true;
            else
                done += kept;
        }
        read += done;
    });
    lastCount_ = read;
    // Those whose data were given otherwise were left to their passes: the next run groups anew.
    if (changed)
        dirty_ = true;
}

} // namespace Carto
} // namespace Orbiscan
