/*
 * Converts instants between JD1950 numbers, CCSDS text, Unix milliseconds and a stored pair of day
 * and second of day, and moves them by spans. Computed instants pass through the constructors,
 * which refuse values out of range and normalize the seconds. Validity is a separate flag, so code
 * that reads the pair has to test it first.
 */
#include "MyTime.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {
constexpr double secondsPerDay = 86400.0;
// 20 years of 365 days plus the 5 leap days of 1952 to 1968.
constexpr qint64 unixEpochDay1950 = 7305;         // 1970-01-01 counted from 1950-01-01
constexpr qint64 fractionUnits = 1000000000000LL; // 12 decimals of a day
// Beyond this many days (about 2.7 billion years) an instant is refused as invalid, so that no
// conversion to whole days can overflow.
constexpr double maximumDays = 1e12;

qint64 julianDay1950()
{
    return QDate(1950, 1, 1).toJulianDay();
}

// Registered once the library is linked, so queued connections can carry instants.
void registerTimeMetaTypes()
{
    qRegisterMetaType<MyTime>("MyTime");
    qRegisterMetaType<MyDuration>("MyDuration");
}
[[maybe_unused]] const int registeredAtLoad = (registerTimeMetaTypes(), 0);
} // namespace

const MyTime MyTime::_origin__ = MyTime(DaySec{0, 0.0});
const MyTime MyTime::_invalid__ = MyTime();

MyTime::MyTime(double jd1950)
{
    if (!std::isfinite(jd1950) || std::fabs(jd1950) > maximumDays)
        return;
    // floor keeps the second of day from being negative before the origin: -0.25 gives day -1 and
    // 0.75 * 86400 = 64800 s.
    const double day = std::floor(jd1950);
    daySec_.day = static_cast<qint64>(day);
    daySec_.sec = (jd1950 - day) * secondsPerDay;
    daySec_.normalize();
    valid_ = true;
}

// Both parts are checked before normalizing, since carrying an unchecked number of seconds into
// days could overflow. A refused pair is put back to the default.
MyTime::MyTime(const DaySec& daySec)
    : daySec_(daySec)
    , valid_(std::isfinite(daySec.sec) && std::fabs(daySec.sec) / secondsPerDay <= maximumDays &&
             std::llabs(daySec.day) <= static_cast<qint64>(maximumDays))
{
    if (valid_)
        daySec_.normalize();
    else
        daySec_ = DaySec();
}

MyTime MyTime::fromJD1950(double jd1950)
{
    return MyTime(jd1950);
}

MyTime MyTime::fromMSecsSinceEpoch(qint64 msecs)
{
    const qint64 msPerDay = 86400000LL;
    qint64 day = msecs / msPerDay;
    qint64 rest = msecs % msPerDay;
    // Integer division truncates towards zero: -1 ms gives day 0 and rest -1. Borrowing a day
    // makes it 86399999 ms of the day before the epoch.
    if (rest < 0) {
        rest += msPerDay;
        --day;
    }
    return MyTime(DaySec{day + unixEpochDay1950, static_cast<double>(rest) / 1000.0});
}

MyTime MyTime::now()
{
    return fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
}

void MyTime::setTimeToNow()
{
    *this = now();
}

// Tries the calendar form, then day of year. Both patterns capture hour, minute and second in
// consecutive groups, starting at 4 or 3, so one block below reads the time for either.
MyTime MyTime::fromCcsdsString(const QString& text, bool* ok)
{
    static const QRegularExpression calendar(
        QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{2}(?:\\.\\d*)?))?Z?\\s*$"));
    static const QRegularExpression dayOfYear(
        QStringLiteral("^\\s*(\\d{4})-(\\d{3})(?:T(\\d{2}):(\\d{2}):(\\d{2}(?:\\.\\d*)?))?Z?\\s*$"));
    // Cleared first, so that each early return reports failure.
    if (ok)
        *ok = false;

    QDate date;
    int hourIndex = 0;
    QRegularExpressionMatch m = calendar.match(text);
    if (m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        hourIndex = 4;
    } else {
        m = dayOfYear.match(text);
        if (!m.hasMatch())
            return MyTime();
        const int year = m.captured(1).toInt();
        const int doy = m.captured(2).toInt();
        // The length of the year comes from its last day: 2024-366 is accepted, 2026-366 is not.
        // Without this test addDays would run on into the next year.
        if (doy < 1 || doy > QDate(year, 12, 31).dayOfYear())
            return MyTime();
        date = QDate(year, 1, 1).addDays(doy - 1);
        hourIndex = 3;
    }
    // The pattern checks digits alone, so a month 13 or a 30 February is caught here.
    if (!date.isValid())
        return MyTime();

    double seconds = 0.0;
    // The group is empty when the text has no time part, which leaves midnight.
    if (!m.captured(hourIndex).isEmpty()) {
        const int hour = m.captured(hourIndex).toInt();
        const int minute = m.captured(hourIndex + 1).toInt();
        const double sec = m.captured(hourIndex + 2).toDouble();
        // 60.x is accepted for a leap second; the program's UTC scale has none, so it rolls over.
        if (hour > 23 || minute > 59 || sec >= 61.0)
            return MyTime();
        seconds = hour * 3600.0 + minute * 60.0 + sec;
    }
    if (ok)
        *ok = true;
    // 23:59:60.5 arrives as 86400.5 s, and the constructor turns it into 0.5 s of the next day.
    return MyTime(DaySec{date.toJulianDay() - julianDay1950(), seconds});
}

double MyTime::toJD1950() const
{
    if (!valid_)
        return std::nan("");
    // A single double is coarser than the pair: around day 28000 neighbouring values lie about 0.3
    // microseconds apart.
    return static_cast<double>(daySec_.day) + daySec_.sec / secondsPerDay;
}

QString MyTime::toJD1950String() const
{
    if (!valid_)
        return QStringLiteral("nan");
    qint64 day = daySec_.day;
    qint64 frac = std::llround(daySec_.sec / secondsPerDay * static_cast<double>(fractionUnits));
    // Rounding to 12 decimals can give a full day, which would need a thirteenth digit; it is
    // carried into the day instead.
    if (frac >= fractionUnits) {
        frac -= fractionUnits;
        ++day;
    }
    QString sign;
    qint64 whole = day;
    if (day < 0) {
        // day + frac is negative: write -( (-day - 1) + (1 - frac) ).
        sign = QStringLiteral("-");
        // The stored fraction counts upwards from a negative day, while the text needs a
        // magnitude: day -1 with 0.25 is -0.75, so whole is 0 and frac becomes 750000000000.
        if (frac == 0) {
            whole = -day;
        } else {
            whole = -day - 1;
            frac = fractionUnits - frac;
        }
    }
    return sign + QString::number(whole) + QLatin1Char('.') + QStringLiteral("%1").arg(frac, 12, 10, QLatin1Char('0'));
}

qint64 MyTime::toMSecsSinceEpoch() const
{
    // Does not test valid_; callers check isValid() first.
    return (daySec_.day - unixEpochDay1950) * 86400000LL + static_cast<qint64>(std::llround(daySec_.sec * 1000.0));
}

QString MyTime::toString() const
{
    if (!valid_)
        return QStringLiteral("invalid");
    const QDate date = QDate::fromJulianDay(julianDay1950() + daySec_.day);
    qint64 ms = std::llround(daySec_.sec * 1000.0);
    QDate shown = date;
    if (ms >= 86400000LL) { // rounding up to the next day
        ms -= 86400000LL;
        shown = date.addDays(1);
    }
    const int h = static_cast<int>(ms / 3600000);
    const int mi = static_cast<int>((ms / 60000) % 60);
    const int s = static_cast<int>((ms / 1000) % 60);
    const int z = static_cast<int>(ms % 1000);
    return QStringLiteral("%1T%2:%3:%4.%5Z")
        .arg(shown.toString(Qt::ISODate))
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(mi, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(z, 3, 10, QLatin1Char('0'));
}

MyTime MyTime::operator+(const MyDuration& d) const
{
    if (!valid_ || d.isInfinite())
        return MyTime();
    // The constructor checks the sum, so a result beyond maximumDays is an invalid instant.
    return MyTime(DaySec{daySec_.day + d.days_, daySec_.sec + d.secs_});
}

MyTime MyTime::operator-(const MyDuration& d) const
{
    return *this + (-d);
}

MyTime& MyTime::operator+=(const MyDuration& d)
{
    *this = *this + d;
    return *this;
}

MyTime& MyTime::operator-=(const MyDuration& d)
{
    *this = *this - d;
    return *this;
}

MyDuration MyTime::operator-(const MyTime& other) const
{
    if (!valid_ || !other.valid_)
        return MyDuration();
    // The seconds may come out negative: day 2, 10 s minus day 1, 20 s is 1 day and -10 s,
    // normalized to 0 days and 86390 s.
    DaySec ds{daySec_.day - other.daySec_.day, daySec_.sec - other.daySec_.sec};
    ds.normalize();
    MyDuration d;
    d.days_ = ds.day;
    d.secs_ = ds.sec;
    return d;
}
