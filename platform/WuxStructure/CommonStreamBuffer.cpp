/*
 * Keeps streamed samples sorted by time, one per time, within a window that ends at the newest.
 * add and setWindow both finish by trimming, which can shift the indices that locate returned
 * earlier.
 */
#include "CommonStreamBuffer.h"

#include <algorithm>

CommonStreamBuffer::CommonStreamBuffer(int dimension)
    : dimension_(dimension)
    , window_(1.0, MyDuration::HOUR)
{
}

void CommonStreamBuffer::add(const MyTime& time, const std::vector<double>& values)
{
    if (!time.isValid())
        return;
    // Samples may arrive out of order: the search finds the sorted place, and an equal time
    // overwrites the values there.
    auto it = std::lower_bound(samples_.begin(), samples_.end(), time,
                               [](const Sample& s, const MyTime& t) { return s.time < t; });
    if (it != samples_.end() && it->time == time)
        it->values = values;
    else
        samples_.insert(it, Sample{time, values});
    applyWindow();
}

void CommonStreamBuffer::setWindow(const MyDuration& window)
{
    window_ = window;
    applyWindow();
}

void CommonStreamBuffer::applyWindow()
{
    if (samples_.empty() || window_.isInfinite())
        return;
    const MyTime oldest = samples_.back().time - window_;
    // With a one-hour window and the newest at 12:00, 10:59 goes and 11:00 stays. The newest
    // sample is kept whatever the window.
    while (samples_.size() > 1 && samples_.front().time < oldest)
        samples_.pop_front();
}

bool CommonStreamBuffer::getBoundaries(MyTime* start, MyTime* end) const
{
    const bool any = !samples_.empty();
    if (start)
        *start = any ? samples_.front().time : MyTime();
    if (end)
        *end = any ? samples_.back().time : MyTime();
    return any;
}

bool CommonStreamBuffer::locate(const MyTime& time, size_t* lo, size_t* hi, double* fraction) const
{
    if (samples_.empty())
        return false;
    *fraction = 0.0;
    // Times at or before the first sample hold its values, which also covers a buffer of one.
    if (!(samples_.front().time < time)) {
        *lo = *hi = 0;
        return true;
    }
    if (!(time < samples_.back().time)) {
        *lo = *hi = samples_.size() - 1;
        return true;
    }
    // The time now lies inside the data, so a sample exists on both sides. For samples at 0, 10
    // and 20 s, 14 s gives lo 1, hi 2 and fraction 0.4.
    auto it = std::upper_bound(samples_.begin(), samples_.end(), time,
                               [](const MyTime& t, const Sample& s) { return t < s.time; });
    *hi = static_cast<size_t>(it - samples_.begin());
    *lo = *hi - 1;
    const double span = (samples_[*hi].time - samples_[*lo].time).toSeconds();
    *fraction = span > 0.0 ? (time - samples_[*lo].time).toSeconds() / span : 0.0;
    return true;
}
