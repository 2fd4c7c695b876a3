#include "Carto/FramePrefetch.h"

#include "Carto/Entities/Component.h"
#include "Carto/Entities/Track.h"
#include "Geometry/Transform.h"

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

void FramePrefetch::regroup()
{
    dirty_ = false;
    jobs_.clear();
    std::vector<Reader> readers;
    for (Component* component : components_) {
        Reader reader{component, nullptr, nullptr, {}};
        if (component->framesReadAhead(&reader.positionFile, &reader.orientationFile))
            readers.push_back(reader);
    }
    if (int(readers.size()) < minimumComponents)
        return;

    // Readers that share a file, directly or through another, form one group (a union of sets).
    std::vector<size_t> parent(readers.size());
    std::iota(parent.begin(), parent.end(), size_t(0));
    auto root = [&parent](size_t k) {
        while (parent[k] != k)
            k = parent[k] = parent[parent[k]];
        return k;
    };
    std::unordered_map<const CommonFileCcsds*, size_t> firstReader;
    for (size_t k = 0; k < readers.size(); ++k) {
        for (const CommonFileCcsds* file : {readers[k].positionFile, readers[k].orientationFile}) {
            if (!file)
                continue;
            const auto found = firstReader.emplace(file, k);
            if (!found.second)
                parent[root(k)] = root(found.first->second);
        }
    }
    std::unordered_map<size_t, std::vector<Reader>> groups;
    for (size_t k = 0; k < readers.size(); ++k)
        groups[root(k)].push_back(readers[k]);
    trackReaders_.clear();

    // A few jobs a thread, whole groups each, so that the workers finish about together.
    const size_t wanted = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount())) * 4;
    jobs_.resize(std::min(wanted, groups.size()));
    size_t next = 0;
    for (auto& group : groups) {
        // In turn; groups are mostly one component.
        std::vector<Reader>& job = jobs_[next];
        job.insert(job.end(), group.second.begin(), group.second.end());
        next = (next + 1) % jobs_.size();
    }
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
    if (dirty_)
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
    QtConcurrent::blockingMap(jobs_, [&read](const std::vector<Reader>& job) {
        int done = 0;
        for (const Reader& reader : job)
            for (const MyTime& instant : reader.instants)
                done += reader.component->readFrameAhead(instant, reader.positionFile, reader.orientationFile) ? 1 : 0;
        read += done;
    });
    lastCount_ = read;
}

} // namespace Carto
} // namespace Orbiscan
