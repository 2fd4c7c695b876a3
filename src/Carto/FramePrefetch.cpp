#include "Carto/FramePrefetch.h"

#include "Carto/Entities/Component.h"
#include "Carto/Entities/Track.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projectable.h"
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
    parentPaths_.clear();
    parentMoved_.clear();
    std::vector<Reader> readers;
    for (Component* component : components_) {
        Reader reader{component, {}, {}, {}, npos, nullptr};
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
    // A component's scene position is its frame's origin mapped first into its parent's frame:
    // placed ahead through the frames above, one path to the root for each parent (most
    // components share one).
    std::unordered_map<const Geometry::Transform*, size_t> pathOf;
    for (std::vector<Reader>& job : jobs_) {
        for (Reader& reader : job) {
            Geometry::Transform* own = reader.component->getTransform();
            Geometry::Transform* parent = own ? own->getParent() : nullptr;
            if (!parent || own->isRoot() || own->hasChild())
                continue;
            const auto known = pathOf.emplace(parent, parentPaths_.size());
            if (known.second) {
                auto path = std::make_unique<Geometry::GeometricalPath>();
                try {
                    path->initToRoot(parent);
                    parentPaths_.emplace_back(parent, std::move(path));
                } catch (...) {
                    // No way to the root: the passes find none either.
                    known.first->second = npos;
                }
            }
            reader.parentPath = known.first->second;
            reader.parent = parent;
        }
    }
    parentMoved_.assign(parentPaths_.size(), false);
    // The readers of the components the tracks sample: the owner of the node a track starts at.
    std::unordered_map<const Component*, Place> places;
    for (size_t j = 0; j < jobs_.size(); ++j)
        for (size_t i = 0; i < jobs_[j].size(); ++i)
            places.emplace(jobs_[j][i].component, Place{j, i});
    for (Track* track : tracks_) {
        Geometry::Transform* start = track->sampledTransform();
        const auto* sampled = start ? dynamic_cast<const Component*>(start->getOwner()) : nullptr;
        const auto found = sampled ? places.find(sampled) : places.end();
        Place place = found != places.end() ? found->second : Place{jobs_.size(), 0};
        // The ends are placed ahead where the track samples the component's own frame.
        place.placed = found != places.end() && const_cast<Component*>(sampled)->getTransform() == start;
        trackReaders_.push_back(place);
    }
}

int FramePrefetch::walkAt(size_t parentPath, const MyTime& instant)
{
    for (size_t w = 0; w < walks_.size(); ++w) {
        if (walks_[w].parentPath == parentPath && walks_[w].instant == instant)
            return walks_[w].usable ? int(w) : -1;
    }
    // Tracks of many windows would each bring the frames above to other instants: the first
    // few instants are taken, the others left to the tracks' passes.
    if (int(walks_.size()) >= maximumWalks)
        return -1;
    Geometry::Transform* parent = parentPaths_[parentPath].first;
    Walk walk{parentPath, instant, {}, false};
    try {
        parentPaths_[parentPath].second->update(instant);
        parentMoved_[parentPath] = true;
        walk.usable = walk.walk.take(*parent) && walk.walk.isPlaced();
    } catch (...) {
        // The track's pass meets the same, and handles it.
        walk.usable = false;
    }
    walks_.push_back(std::move(walk));
    return walks_.back().usable ? int(walks_.size()) - 1 : -1;
}

void FramePrefetch::run(const MyTime& time)
{
    lastCount_ = 0;
    lastPlaceCount_ = 0;
    if (!enabled_ || int(components_.size()) < minimumComponents)
        return;
    if (dirty_ || groupedGeneration_ != CommonFileCcsds::getLatestGeneration())
        regroup();
    if (jobs_.empty())
        return;
    // What is placed ahead is for this pass only (outside a pass, nothing is), on the map that
    // the scene shows.
    const quint64 pass = Updater::passNumber();
    const bool mapped = Geometry::currentCoordSystem && Geometry::currentProjection;
    walks_.clear();
    // The frames above at this time, once for each parent (the workers find the components'
    // own frames, which this thread does not read).
    timeWalks_.assign(parentPaths_.size(), -1);
    if (pass != 0 && mapped) {
        for (size_t p = 0; p < parentPaths_.size(); ++p)
            timeWalks_[p] = walkAt(p, time);
    }
    for (std::vector<Reader>& job : jobs_) {
        for (Reader& reader : job) {
            reader.instants.assign(1, time);
            reader.ends.clear();
        }
    }
    // The ends of the shown tracks' windows at this time, as their passes will sample them.
    for (size_t k = 0; k < tracks_.size(); ++k) {
        const Place& place = trackReaders_[k];
        Track* track = tracks_[k];
        if (place.job >= jobs_.size() || !track->isVisible())
            continue;
        MyTime start;
        MyTime end;
        track->getTickWindow(time, &start, &end);
        Reader& reader = jobs_[place.job][place.index];
        for (const MyTime& instant : {start, end})
            if (std::find(reader.instants.begin(), reader.instants.end(), instant) == reader.instants.end())
                reader.instants.push_back(instant);
        if (place.placed && reader.parentPath != npos && timeWalks_[reader.parentPath] >= 0)
            reader.ends.push_back(
                TrackEnds{track, {start, end}, {walkAt(reader.parentPath, start), walkAt(reader.parentPath, end)}});
    }
    // The frames above go back to this time, where the geometry pass is about to find them.
    for (size_t p = 0; p < parentPaths_.size(); ++p) {
        if (!parentMoved_[p])
            continue;
        parentMoved_[p] = false;
        try {
            parentPaths_[p].second->update(time);
        } catch (...) {
            // The geometry pass meets the same, and reports it.
        }
    }
    std::atomic<int> read(0);
    std::atomic<int> placed(0);
    std::atomic<bool> changed(false);
    const std::vector<Walk>& walks = walks_;
    const std::vector<int>& timeWalks = timeWalks_;
    QtConcurrent::blockingMap(
        jobs_, [&read, &placed, &changed, &walks, &timeWalks, pass](const std::vector<Reader>& job) {
            int done = 0;
            int places = 0;
            for (const Reader& reader : job) {
                const int kept = reader.component->readFramesAhead(reader.instants, reader.sources);
                if (kept < 0) {
                    changed = true;
                    continue;
                }
                done += kept;
                // The tree as grouped: a component moved under another node since is left to its pass.
                if (reader.parentPath == npos || timeWalks[reader.parentPath] < 0 ||
                    reader.component->getTransform()->getParent() != reader.parent)
                    continue;
                // The component's node maps its origin into its parent's frame first, as the node's
                // own map does; then the frames above as they were at the instant.
                auto place = [&reader, &walks](int walk, const MyTime& instant, Geometry::SceneCoord* point) {
                    QVector3D position;
                    if (walk < 0 || !reader.component->placeKeptAt(instant, &position))
                        return false;
                    const QVector3D origin = QVector3D(0.0f, 0.0f, 0.0f) + position;
                    *point = Geometry::Projectable::toScene(walks[size_t(walk)].walk.toRoot(origin));
                    return true;
                };
                Geometry::SceneCoord point;
                if (place(timeWalks[reader.parentPath], reader.instants.front(), &point)) {
                    reader.component->keepScenePositionAhead(reader.instants.front(), point, pass);
                    ++places;
                }
                for (const TrackEnds& track : reader.ends) {
                    // The tracks as grouped: one that samples another frame since is left to its pass.
                    if (track.track->sampledTransform() != reader.component->getTransform())
                        continue;
                    for (size_t e = 0; e < 2; ++e) {
                        if (place(track.walks[e], track.instants[e], &point)) {
                            track.track->keepPlaceAhead(e == 1, track.instants[e], point, pass);
                            ++places;
                        }
                    }
                }
            }
            read += done;
            placed += places;
        });
    lastCount_ = read;
    lastPlaceCount_ = placed;
    // Those whose data were given otherwise were left to their passes: the next run groups anew.
    if (changed)
        dirty_ = true;
}

} // namespace Carto
} // namespace Orbiscan
