#pragma once

#include <MyTime.h>

#include <QString>

/*!
 * \brief The time systems of CCSDS data files and their conversion to the program's UTC.
 *
 * The program's instants are UTC without leap seconds (MyTime). A time tag written in TAI,
 * TT or GPS is read on the same calendar and then shifted by that scale's offset from UTC on
 * that date, taken from ERFA's leap-second table.
 */
class CcsdsTimeSystem
{
public:
    enum System_t { UTC, TAI, TT, GPS };

    /*!
     * \brief The system named \a name ("UTC", "TAI", "TT", "GPS"; case-insensitive).
     * \param ok set to false for any other name
     */
    static System_t fromName(const QString& name, bool* ok);

    /*!
     * \brief The UTC instant of \a tag, a time read on the calendar of \a system.
     * \param tag a valid instant as parsed from the text (its calendar fields taken as they are)
     */
    static MyTime toUtc(const MyTime& tag, System_t system);

    //! \brief TAI - UTC in seconds at the UTC instant \a utc (37 s from 2017 on).
    static double taiMinusUtc(const MyTime& utc);

    /*!
     * \brief Two-part Julian dates of \a utc in TT and in UT1 (UT1 taken equal to UTC, which
     * is within 0.9 s), the arguments ERFA's routines take.
     */
    static void toErfaDates(const MyTime& utc, double* tt1, double* tt2, double* ut1, double* ut2);
};
