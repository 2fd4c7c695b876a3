/*
 * Collects the warnings that entities raise during a pass into groups by kind and topic, and
 * writes them when the outermost pass ends. Pass objects raise and lower a depth counter; add
 * writes at once while it is zero and gathers otherwise. At the end a small group gets single
 * lines and a large one a shared line, with the kind asked who has already spoken.
 */
#include "Carto/PassWarnings.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>

namespace Orbiscan {
namespace Carto {

// Together with the empty markSaid, this makes a kind that overrides neither speak anew in each
// pass.
bool PassWarnings::Kind::said(const Updatable*, const QString&) const
{
    return false;
}

void PassWarnings::Kind::markSaid(Updatable*, const QString&) const
{
}

void PassWarnings::add(const Kind& kind, const QString& topic, Updatable* entity, const MyTime& time)
{
    if (depth_ == 0) {
        if (!kind.said(entity, topic)) {
            kind.markSaid(entity, topic);
            qWarning().noquote() << kind.ownLine(entity, topic, time);
        }
        return;
    }
    // The kind's address is part of the key and is used again at the end, so a kind must be one
    // lasting object.
    const QPair<const Kind*, QString> key(&kind, topic);
    auto found = groupIndex_.constFind(key);
    if (found == groupIndex_.constEnd()) {
        found = groupIndex_.insert(key, groups_.size());
        groups_.push_back(Group{&kind, topic, {}, {}});
    }
    Group& group = groups_[found.value()];
    // An entity may come twice in a pass (a track samples a stretch per colour): once it is.
    if (group.entities.empty() || group.entities.back() != entity) {
        group.entities.push_back(entity);
        group.times.push_back(time);
    }
}

void PassWarnings::forget(const Updatable* entity)
{
    for (Group& group : groups_) {
        // Backwards, so that an erase does not shift entries still to be checked; both vectors
        // lose the same index to stay paired.
        for (size_t i = group.entities.size(); i-- > 0;) {
            if (group.entities[i] == entity) {
                group.entities.erase(group.entities.begin() + std::ptrdiff_t(i));
                group.times.erase(group.times.begin() + std::ptrdiff_t(i));
            }
        }
    }
}

PassWarnings::Pass::Pass(PassWarnings& warnings)
    : warnings_(warnings)
{
    ++warnings_.depth_;
}

PassWarnings::Pass::~Pass()
{
    if (--warnings_.depth_ == 0) {
        warnings_.sayGathered();
    }
}

void PassWarnings::sayGathered()
{
    // Taken first: what the lines' texts make of the entities may not add to them.
    const std::vector<Group> groups = std::move(groups_);
    groups_.clear();
    groupIndex_.clear();
    for (const Group& group : groups) {
        say(group);
    }
}

void PassWarnings::say(const Group& group) const
{
    const Kind& kind = *group.kind;
    // A group emptied by forget has nobody new and returns here, before the code below reads its
    // first entries.
    const bool anyNew = std::any_of(group.entities.begin(), group.entities.end(),
                                    [&](const Updatable* entity) { return !kind.said(entity, group.topic); });
    if (!anyNew) {
        return;
    }
    if (group.entities.size() <= size_t(handful)) {
        for (size_t i = 0; i < group.entities.size(); ++i) {
            Updatable* entity = group.entities[i];
            if (!kind.said(entity, group.topic)) {
                kind.markSaid(entity, group.topic);
                qWarning().noquote() << kind.ownLine(entity, group.topic, group.times[i]);
            }
        }
        return;
    }
    QStringList names;
    for (size_t i = 0; i < size_t(namesShown); ++i) {
        names << kind.nameOf(group.entities[i]);
    }
    // With eight entities named A to H this gives "A, B, C and 5 more".
    const QString named =
        tr("%1 and %2 more").arg(names.join(QStringLiteral(", "))).arg(group.entities.size() - names.size());
    for (Updatable* entity : group.entities) {
        kind.markSaid(entity, group.topic);
    }
    qWarning().noquote() << kind.groupLine(group.entities, group.topic, group.times.front(), named);
}

} // namespace Carto
} // namespace Orbiscan
