#pragma once

#include <QMetaType>
#include <QtGlobal>

class MyTime;

/*!
 * \brief A signed span of time.
 *
 * Stored as whole days and seconds within [0, 86400) (days may be negative), so that long
 * spans keep their resolution. An infinite span compares above every finite one.
 *
 * Two constructors take two numbers: (double value, TimeUnit_t unit) and (int days,
 * double seconds). TimeUnit_t is a plain int, so MyDuration(2.0, 3) is two hours,
 * MyDuration(0, 1.0) one second, and MyDuration(1, 3) is ambiguous and does not compile.
 */
class MyDuration
{
public:
    //! Unit codes: 0 millisecond, 1 second, 2 minute, 3 hour, 4 day.
    using TimeUnit_t = int;
    static constexpr TimeUnit_t MILLISECOND = 0;
    static constexpr TimeUnit_t SECOND = 1;
    static constexpr TimeUnit_t MINUTE = 2;
    static constexpr TimeUnit_t HOUR = 3;
    static constexpr TimeUnit_t DAY = 4;

    static const MyDuration _zero__;
    static const MyDuration _infinity__;
    static const MyDuration _epsilon__; //!< one microsecond

    MyDuration() = default;
    /*!
     * \param value number of units, may be negative
     * \param unit a unit code; an unknown code is read as seconds
     */
    MyDuration(double value, TimeUnit_t unit);
    //! \brief days plus seconds; either may be negative.
    MyDuration(int days, double seconds);
    //! \brief The span from \a start to \a end (negative when end is earlier).
    MyDuration(const MyTime& start, const MyTime& end);

    static MyDuration fromSeconds(long double seconds);

    bool isInfinite() const { return infinite_ != 0; }
    qint64 days() const { return days_; }
    double secondsInDay() const { return secs_; }
    //! Total seconds (infinite spans give +/-inf).
    double toSeconds() const;
    long double toSecondsExact() const;
    //! Whole milliseconds, rounded to the nearest; infinite spans saturate.
    qint64 toMSecs() const;

    MyDuration operator-() const;
    MyDuration operator+(const MyDuration& other) const;
    MyDuration operator-(const MyDuration& other) const;
    MyDuration operator*(double factor) const;
    MyDuration operator/(double divisor) const;
    //! Ratio of two spans.
    double operator/(const MyDuration& other) const;
    MyDuration& operator+=(const MyDuration& other);
    MyDuration& operator-=(const MyDuration& other);

    bool operator==(const MyDuration& other) const;
    bool operator!=(const MyDuration& other) const { return !(*this == other); }
    bool operator<(const MyDuration& other) const;
    bool operator<=(const MyDuration& other) const { return !(other < *this); }
    bool operator>(const MyDuration& other) const { return other < *this; }
    bool operator>=(const MyDuration& other) const { return !(*this < other); }

private:
    friend class MyTime;
    static MyDuration infinite(int sign);

    qint64 days_ = 0;
    double secs_ = 0.0;
    int infinite_ = 0; //!< 0 finite, +1 or -1 infinite with that sign
};

inline MyDuration operator*(double factor, const MyDuration& d)
{
    return d * factor;
}

Q_DECLARE_METATYPE(MyDuration)
