#pragma once

#include "DaySec.h"
#include "MyDuration.h"

#include <QMetaType>
#include <QString>

/*!
 * \brief An instant, in UTC, counted from 1950-01-01T00:00:00.
 *
 * The number form is Julian days counted from 1950 (JD1950), the scale the broker protocol
 * uses: MyTime(double) and fromJD1950 read the same scale. A default-constructed instant is
 * invalid; invalid instants are equal to each other and order before every valid instant.
 * Arithmetic on an invalid instant gives an invalid instant, and so does adding an infinite
 * duration.
 */
class MyTime
{
public:
    static const MyTime _origin__;  //!< 1950-01-01T00:00:00, valid
    static const MyTime _invalid__; //!< the invalid instant

    MyTime() = default;
    //! \brief The instant \a jd1950 Julian days after 1950-01-01T00:00:00; NaN or inf is invalid.
    explicit MyTime(double jd1950);
    //! \brief The instant from its storage.
    explicit MyTime(const DaySec& daySec);

    static MyTime fromJD1950(double jd1950);
    /*!
     * \brief Parses a CCSDS ASCII time code: calendar "2026-12-19T12:00:00.000" or day of
     * year "2026-353T12:00:00", with an optional trailing "Z"; a date without a time part
     * ("2026-12-19") is midnight.
     * \param ok set to false when \a text is not such a code
     * \return the instant, or an invalid one
     */
    static MyTime fromCcsdsString(const QString& text, bool* ok = nullptr);
    //! \brief Instant from Unix milliseconds (UTC).
    static MyTime fromMSecsSinceEpoch(qint64 msecs);
    //! \brief The wall clock now.
    static MyTime now();

    //! Sets this instant to the wall clock now.
    void setTimeToNow();

    bool isValid() const { return valid_; }
    const DaySec& getDaySec() const { return daySec_; }
    double toJD1950() const;
    /*!
     * \brief JD1950 in fixed notation with 12 decimals, written from the stored day and
     * seconds so that fromJD1950 of the parsed text gives the same instant within one
     * microsecond. An invalid instant gives "nan".
     */
    QString toJD1950String() const;
    //! ISO-8601 text "yyyy-MM-ddTHH:mm:ss.zzzZ", for logs and status texts; "invalid" otherwise.
    QString toString() const;
    qint64 toMSecsSinceEpoch() const;

    MyTime operator+(const MyDuration& d) const;
    MyTime operator-(const MyDuration& d) const;
    MyTime& operator+=(const MyDuration& d);
    MyTime& operator-=(const MyDuration& d);
    //! The span from \a other to this instant; zero when either is invalid.
    MyDuration operator-(const MyTime& other) const;

    bool operator==(const MyTime& other) const;
    bool operator!=(const MyTime& other) const { return !(*this == other); }
    bool operator<(const MyTime& other) const;
    bool operator<=(const MyTime& other) const { return !(other < *this); }
    bool operator>(const MyTime& other) const { return other < *this; }
    bool operator>=(const MyTime& other) const { return !(*this < other); }

private:
    DaySec daySec_;
    bool valid_ = false;
};

// Inline: tracks and data look-ups compare instants in their inner loops.
inline bool MyTime::operator==(const MyTime& other) const
{
    if (!valid_ || !other.valid_)
        return valid_ == other.valid_;
    return daySec_.day == other.daySec_.day && daySec_.sec == other.daySec_.sec;
}

inline bool MyTime::operator<(const MyTime& other) const
{
    if (!valid_ || !other.valid_)
        return !valid_ && other.valid_;
    if (daySec_.day != other.daySec_.day)
        return daySec_.day < other.daySec_.day;
    return daySec_.sec < other.daySec_.sec;
}

Q_DECLARE_METATYPE(MyTime)
