#pragma once

#include <QtGlobal>

/*!
 * \brief Storage of an instant: whole days since 1950-01-01T00:00:00 UTC and the seconds
 * within that day.
 *
 * Keeping the day apart from the seconds preserves sub-microsecond resolution over
 * centuries, which a single double of seconds would not.
 */
struct DaySec
{
    qint64 day = 0;   //!< whole days since 1950-01-01
    double sec = 0.0; //!< seconds within the day, in [0, 86400)

    //! Brings sec into [0, 86400), carrying whole days into day.
    void normalize();
};
