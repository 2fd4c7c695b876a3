#pragma once

#include <QString>

class CommonPosition;
class CommonProject;
class CommonQuaternion;

/*!
 * \brief The solar-system bodies the program knows: the Sun, Mercury to Neptune, Pluto and
 * the Moon, named case-insensitively, with their IAU 2015 radii.
 *
 * The catalogue makes the values that give these bodies' positions (relative to a parent body,
 * in km, EME2000 axes) and their body-fixed orientations at any time.
 */
class KnownBodyCatalog
{
public:
    enum Body_t {
        eUnknown = -1,
        eSun = 0,
        eMercury,
        eVenus,
        eEarth,
        eMars,
        eJupiter,
        eSaturn,
        eUranus,
        eNeptune,
        ePluto,
        eMoon,
        eBodyCount
    };

    //! \brief The catalogue; it holds no state.
    static const KnownBodyCatalog& instance();

    //! \brief Whether \a name names a known body ("earth", "Moon", ...).
    bool isKnownBody(const QString& name) const { return bodyOf(name) != eUnknown; }
    //! \brief Whether \a name is "Earth", in any case.
    bool isNamedEarth(const QString& name) const { return bodyOf(name) == eEarth; }
    //! \brief The body named \a name, or eUnknown.
    Body_t bodyOf(const QString& name) const;
    //! \brief The body's name as the catalogue writes it ("Earth").
    QString getName(Body_t body) const;

    //! \brief Equatorial radius, km (0 for eUnknown).
    double getEquatorialRadius(Body_t body) const;
    //! \brief Polar radius, km.
    double getPolarRadius(Body_t body) const;
    //! \brief (equatorial - polar) / equatorial.
    double getFlattening(Body_t body) const;

    /*!
     * \brief A new position value of \a body relative to \a parent (eUnknown: the Sun's
     * centre), km, EME2000 axes; the caller owns it.
     * \return null when \a body is unknown
     */
    CommonPosition* newCatalogPosition(CommonProject* project, Body_t body, Body_t parent) const;
    /*!
     * \brief A new attitude value of \a body: the rotation of its body-fixed frame into EME2000
     * axes; the caller owns it.
     * \return null when \a body is unknown
     */
    CommonQuaternion* newCatalogQuaternion(CommonProject* project, Body_t body) const;
};
