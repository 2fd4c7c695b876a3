#pragma once

#include "KnownBodyCatalog.h"
#include <MyTime.h>

#include <array>
#include <unordered_map>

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
 * The Earth's and the Moon's series cost tens of microseconds; they are evaluated on a grid
 * (a day for the Earth, six hours for the Moon's geocentric position), kept, and interpolated
 * with eight-point Lagrange polynomials, which stay far below a metre from the series; the
 * Sun's barycentric position, which Pluto's elements need, likewise on a ten-day grid.
 * One object holds these caches: use one per caller, not across threads.
 */
class KnownBodyEphemeris
{
public:
    KnownBodyEphemeris();

    //! \brief Heliocentric position of \a body at \a utc, km.
    void heliocentric(KnownBodyCatalog::Body_t body, const MyTime& utc, double out[3]) const;
    /*!
     * \brief Position of \a body from \a parent at \a utc, km; heliocentric for the Sun or no
     * parent. The Moon and the Earth from each other come from the lunar series alone.
     */
    void relative(KnownBodyCatalog::Body_t body, KnownBodyCatalog::Body_t parent, const MyTime& utc,
                  double out[3]) const;
    //! \brief The matrix taking \a body's fixed coordinates into EME2000 at \a utc.
    void bodyToInertial(KnownBodyCatalog::Body_t body, const MyTime& utc, double r[3][3]);

private:
    enum Series_t { eEarthSeries = 0, eMoonSeries = 1, eSunBarycentricSeries = 2 };
    //! The series value at grid node \a k (a time of k * step), km.
    const std::array<double, 3>& node(Series_t series, long long k) const;
    void interpolate(Series_t series, const MyTime& utc, double out[3]) const;

    mutable std::unordered_map<long long, std::array<double, 3>> nodes_[3];
    double cachedDay_; //!< TT day (JD, whole) of the cached matrix
    double celestialToIntermediate_[3][3];
};
