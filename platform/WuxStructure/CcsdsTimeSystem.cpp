#include "CcsdsTimeSystem.h"

#include <erfa.h>

namespace {
// JD of 1950-01-01T00:00:00, the program's day 0.
constexpr double jd1950Origin = 2433282.5;
constexpr double ttMinusTai = 32.184;
constexpr double taiMinusGps = 19.0;
} // namespace

CcsdsTimeSystem::System_t CcsdsTimeSystem::fromName(const QString& name, bool* ok)
{
    const QString n = name.trimmed().toUpper();
    *ok = true;
    if (n == QLatin1String("UTC"))
        return UTC;
    if (n == QLatin1String("TAI"))
        return TAI;
    if (n == QLatin1String("TT"))
        return TT;
    if (n == QLatin1String("GPS"))
        return GPS;
    *ok = false;
    return UTC;
}

double CcsdsTimeSystem::taiMinusUtc(const MyTime& utc)
{
    const DaySec& ds = utc.getDaySec();
    int year = 0, month = 0, day = 0;
    double fraction = 0.0;
    if (eraJd2cal(jd1950Origin, static_cast<double>(ds.day), &year, &month, &day, &fraction) != 0)
        return 0.0;
    double delta = 0.0;
    // A status of 1 only says the table may be out of date for that year; the value still holds.
    if (eraDat(year, month, day, ds.sec / 86400.0, &delta) < 0)
        return 0.0;
    return delta;
}

MyTime CcsdsTimeSystem::toUtc(const MyTime& tag, System_t system)
{
    if (!tag.isValid() || system == UTC)
        return tag;
    double offset = 0.0; // the scale minus TAI
    if (system == TT)
        offset = ttMinusTai;
    else if (system == GPS)
        offset = -taiMinusGps;
    // The leap-second count is that of the UTC date; two passes settle it across a step.
    const MyTime tai = tag - MyDuration::fromSeconds(offset);
    MyTime utc = tai - MyDuration::fromSeconds(taiMinusUtc(tai));
    utc = tai - MyDuration::fromSeconds(taiMinusUtc(utc));
    return utc;
}

void CcsdsTimeSystem::toErfaDates(const MyTime& utc, double* tt1, double* tt2, double* ut1, double* ut2)
{
    const DaySec& ds = utc.getDaySec();
    *ut1 = jd1950Origin + static_cast<double>(ds.day);
    *ut2 = ds.sec / 86400.0;
    *tt1 = *ut1;
    *tt2 = *ut2 + (taiMinusUtc(utc) + ttMinusTai) / 86400.0;
}
