/*
 * Does arithmetic on signed time spans held as whole days plus seconds of a day, with a separate
 * sign marking an infinite span. Finite sums and differences work on the two parts directly and
 * then normalize; scaling and unit conversion go through a long double count of seconds, which
 * fromSeconds splits again. Operators test the infinite sign first, because an infinite span
 * leaves both parts at zero.
 */
#include "MyDuration.h"

#include "DaySec.h"
#include "MyTime.h"

#include <cmath>
#include <limits>

namespace {
constexpr long double secondsPerDay = 86400.0L;
}

const MyDuration MyDuration::_zero__ = MyDuration();
const MyDuration MyDuration::_infinity__ = MyDuration::infinite(1);
const MyDuration MyDuration::_epsilon__ = MyDuration::fromSeconds(1e-6L);

MyDuration MyDuration::infinite(int sign)
{
    MyDuration d;
    d.infinite_ = sign < 0 ? -1 : 1;
    return d;
}

MyDuration MyDuration::fromSeconds(long double seconds)
{
    if (std::isnan(seconds))
        return MyDuration();
    // Spans past about 3e12 days cannot be held in whole days: they count as infinite.
    if (std::isinf(seconds) || std::fabs(seconds) > 2.5e17L)
        return infinite(seconds < 0 ? -1 : 1);
    MyDuration d;
    // floor, not truncation, keeps the remainder from being negative: -1 s gives day -1 and 86399
    // s.
    const long double dayCount = std::floor(seconds / secondsPerDay);
    d.days_ = static_cast<qint64>(dayCount);
    d.secs_ = static_cast<double>(seconds - dayCount * secondsPerDay);
    // The remainder can round up to a full day: -1e-15 s gives day -1 and 86400.0 s, which has to
    // carry to day 0.
    DaySec norm{d.days_, d.secs_};
    norm.normalize();
    d.days_ = norm.day;
    d.secs_ = norm.sec;
    return d;
}

// Scales to seconds and leaves NaN and huge values to fromSeconds. MyDuration(-1.5, HOUR) is -5400
// s, stored as day -1 and 81000 s.
MyDuration::MyDuration(double value, TimeUnit_t unit)
{
    long double factor = 1.0L;
    switch (unit) {
    case MILLISECOND:
        factor = 1e-3L;
        break;
    case SECOND:
        factor = 1.0L;
        break;
    case MINUTE:
        factor = 60.0L;
        break;
    case HOUR:
        factor = 3600.0L;
        break;
    case DAY:
        factor = secondsPerDay;
        break;
    default:
        factor = 1.0L;
        break;
    }
    *this = fromSeconds(static_cast<long double>(value) * factor);
}

MyDuration::MyDuration(int days, double seconds)
{
    DaySec ds{days, seconds};
    ds.normalize();
    days_ = ds.day;
    secs_ = ds.sec;
}

MyDuration::MyDuration(const MyTime& start, const MyTime& end)
{
    *this = end - start;
}

long double MyDuration::toSecondsExact() const
{
    if (infinite_)
        return infinite_ * std::numeric_limits<long double>::infinity();
    return static_cast<long double>(days_) * secondsPerDay + secs_;
}

double MyDuration::toSeconds() const
{
    return static_cast<double>(toSecondsExact());
}

qint64 MyDuration::toMSecs() const
{
    if (infinite_)
        return infinite_ > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    // Days are multiplied as integers, so only the seconds part is rounded: -1 s is -86400000 +
    // 86399000 = -1000.
    return days_ * 86400000LL + static_cast<qint64>(std::llround(secs_ * 1000.0));
}

MyDuration MyDuration::operator-() const
{
    if (infinite_)
        return infinite(-infinite_);
    // Negating the parts would leave negative seconds; subtracting from zero normalizes, so 30 s
    // becomes day -1 and 86370 s.
    return MyDuration(static_cast<int>(0), 0.0) - *this;
}

MyDuration MyDuration::operator+(const MyDuration& other) const
{
    if (infinite_ || other.infinite_) {
        if (infinite_ && other.infinite_ && infinite_ != other.infinite_)
            return MyDuration(); // inf - inf has no meaningful span
        return infinite(infinite_ ? infinite_ : other.infinite_);
    }
    DaySec ds{days_ + other.days_, secs_ + other.secs_};
    ds.normalize();
    MyDuration d;
    d.days_ = ds.day;
    d.secs_ = ds.sec;
    return d;
}

MyDuration MyDuration::operator-(const MyDuration& other) const
{
    // Adding the opposite infinity lets operator+ settle the case of two infinite spans: equal
    // signs give zero here.
    if (other.infinite_)
        return *this + infinite(-other.infinite_);
    if (infinite_)
        return *this;
    DaySec ds{days_ - other.days_, secs_ - other.secs_};
    ds.normalize();
    MyDuration d;
    d.days_ = ds.day;
    d.secs_ = ds.sec;
    return d;
}

MyDuration MyDuration::operator*(double factor) const
{
    if (infinite_) {
        if (factor == 0.0 || std::isnan(factor))
            return MyDuration();
        return infinite(factor < 0 ? -infinite_ : infinite_);
    }
    return fromSeconds(toSecondsExact() * static_cast<long double>(factor));
}

MyDuration MyDuration::operator/(double divisor) const
{
    // Also true for -0.0. The dividend alone sets the sign of the result, and zero divided by zero
    // is a zero span.
    if (divisor == 0.0) {
        const long double s = toSecondsExact();
        if (s == 0.0L)
            return MyDuration();
        return infinite(s < 0 ? -1 : 1);
    }
    if (infinite_)
        return infinite(divisor < 0 ? -infinite_ : infinite_);
    return fromSeconds(toSecondsExact() / static_cast<long double>(divisor));
}

// Floating-point rules apply to the quotient: 0/0 and two infinite spans give NaN.
double MyDuration::operator/(const MyDuration& other) const
{
    return static_cast<double>(toSecondsExact() / other.toSecondsExact());
}

MyDuration& MyDuration::operator+=(const MyDuration& other)
{
    *this = *this + other;
    return *this;
}

MyDuration& MyDuration::operator-=(const MyDuration& other)
{
    *this = *this - other;
    return *this;
}

// Normalized parts are unique for a span, so comparing them suffices; there is no tolerance.
bool MyDuration::operator==(const MyDuration& other) const
{
    if (infinite_ || other.infinite_)
        return infinite_ == other.infinite_;
    return days_ == other.days_ && secs_ == other.secs_;
}

bool MyDuration::operator<(const MyDuration& other) const
{
    // The signs order as -1, 0, 1, which puts a negative infinite span below the finite ones.
    if (infinite_ || other.infinite_)
        return infinite_ < other.infinite_;
    if (days_ != other.days_)
        return days_ < other.days_;
    return secs_ < other.secs_;
}
