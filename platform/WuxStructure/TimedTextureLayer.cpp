/*
 * Maps a time to one of a list of textures sorted by start. Every search first passes the time
 * through lookupTime, so a subclass can change the time used without rewriting the searches. An
 * index equal to the texture count means none, and the accessors answer it with an empty path or a
 * default time.
 */
#include "TimedTextureLayer.h"

namespace Structure {
namespace Layers {

TimedTextureLayer::TimedTextureLayer(CommonProject* project, const QString& name)
    : Layer(project, name)
{
}

int TimedTextureLayer::getLayerType() const
{
    return eTimedTexture;
}

void TimedTextureLayer::addTexture(const MyTime& from, const MyTime& to, const QString& path)
{
    if (!from.isValid() || !to.isValid() || !(from < to))
        return;
    int at = 0;
    // Passes entries with an equal start too, so textures with the same start keep the order they
    // were added in.
    while (at < entries_.size() && !(from < entries_.at(at).from))
        ++at;
    entries_.insert(at, Entry{from, to, path});
}

QString TimedTextureLayer::getTexturePath(uint index) const
{
    return index < getTextureCount() ? entries_.at(int(index)).path : QString();
}

MyTime TimedTextureLayer::getTextureStart(uint index) const
{
    return index < getTextureCount() ? entries_.at(int(index)).from : MyTime();
}

MyTime TimedTextureLayer::getTextureEnd(uint index) const
{
    return index < getTextureCount() ? entries_.at(int(index)).to : MyTime();
}

uint TimedTextureLayer::getTextureIndex(const MyTime& time) const
{
    const MyTime t = lookupTime(time);
    if (t.isValid()) {
        for (int i = 0; i < entries_.size(); ++i) {
            // The end is exclusive: with [0, 10) and [10, 20), time 10 belongs to the second.
            if (entries_.at(i).from <= t && t < entries_.at(i).to)
                return uint(i);
        }
    }
    return getTextureCount();
}

uint TimedTextureLayer::getPreviousTextureIndex(const MyTime& time) const
{
    const uint count = getTextureCount();
    const uint current = getTextureIndex(time);
    // The first texture has no predecessor, so the count is returned.
    if (current < count)
        return current > 0 ? current - 1 : count;
    const MyTime t = lookupTime(time);
    uint found = count;
    for (int i = 0; t.isValid() && i < entries_.size(); ++i) {
        // Sorting by start does not sort the ends, so all entries are compared. With [0, 10) and
        // [2, 5) at time 12, index 0 wins because it ended last; equal ends favour the higher
        // index.
        if (entries_.at(i).to <= t && (found == count || entries_.at(int(found)).to <= entries_.at(i).to))
            found = uint(i);
    }
    return found;
}

uint TimedTextureLayer::getNextTextureIndex(const MyTime& time) const
{
    const uint count = getTextureCount();
    const uint current = getTextureIndex(time);
    if (current < count)
        return current + 1 < count ? current + 1 : count;
    const MyTime t = lookupTime(time);
    for (int i = 0; t.isValid() && i < entries_.size(); ++i) {
        // Starts are sorted, so the first one later than t is the nearest.
        if (t < entries_.at(i).from)
            return uint(i);
    }
    return count;
}

} // namespace Layers
} // namespace Structure
