/*
 * Computes simulated time from an anchor pair, a simulated date and the wall time it belongs to.
 * At ratio 10, 60 wall seconds after the anchor add 600 simulated seconds.
 */
#include "BrokerClock.h"

#include <cmath>

BrokerClock::BrokerClock(double date, double ratio)
    : anchorDate_(MyTime::fromJD1950(date))
    , anchorWall_(MyTime::now())
    , ratio_(ratio)
{
}

double BrokerClock::readNumber(const QString& text, bool* ok)
{
    bool parsed = false;
    const double value = text.toDouble(&parsed);
    *ok = parsed && std::isfinite(value);
    return *ok ? value : 0.0;
}

double BrokerClock::date() const
{
    if (paused_)
        return anchorDate_.toJD1950();
    return (anchorDate_ + (MyTime::now() - anchorWall_) * ratio_).toJD1950();
}

void BrokerClock::setDate(double date)
{
    anchorDate_ = MyTime::fromJD1950(date);
    anchorWall_ = MyTime::now();
}

void BrokerClock::setRatio(double ratio)
{
    // Must come before the new ratio is stored, so that the time already elapsed counts at the old
    // one.
    reanchor();
    ratio_ = ratio;
}

void BrokerClock::pause()
{
    reanchor();
    paused_ = true;
}

void BrokerClock::play()
{
    reanchor();
    paused_ = false;
}

void BrokerClock::reanchor()
{
    // date() still needs the old wall anchor, so that one is replaced second.
    anchorDate_ = MyTime::fromJD1950(date());
    anchorWall_ = MyTime::now();
}
