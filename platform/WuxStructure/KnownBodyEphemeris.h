#pragma once

#include "KnownBodyCatalog.h"
#include "MyTime.h"

/*!
 * \brief Positions and rotations of the known bodies, from ERFA.
 *
 * Positions are heliocentric, km, in EME2000 axes (ERFA's J2000 mean equator and equinox and
 * BCRS axes, which agree within 0.03 arcsecond): the Earth from its planetary-Earth ephemeris,
 * the other planets from the Simon et al. 1994 theory, the Moon from the Meeus lunar theory
 * relative to the Earth, Pluto (outside those theories) from Standish's mean elements.
 * Rotations take body-fixed coordinates into EME2000: the Earth from the Earth rotation angle
 * and the IAU 2006/2000A celestial-to-intermediate matrix, which changes slowly and is
 * kept for a day; the other bodies from the IAU rotation models (pole and prime meridian).
 * One object holds that cache: use one per caller, not across threads.
 */
class KnownBodyEphemeris
{
public:
    KnownBodyEphemeris();

    //! \brief Heliocentric position of \a body at \a utc, km.
    void heliocentric(KnownBodyCatalog::Body_t body, const MyTime& utc, double out[3]) const;
    //! \brief The matrix taking \a body's fixed coordinates into EME2000 at \a utc.
    void bodyToInertial(KnownBodyCatalog::Body_t body, const MyTime& utc, double r[3][3]);

private:
    double cachedDay_;      //!< TT day (JD, whole) of the cached matrix
    double celestialToIntermediate_[3][3];
};
