#pragma once

#include <QtGlobal>

namespace OWS {

/*!
 * \brief A rectangle in a coordinate reference system, in sorted axis order: east first, then
 * north, whatever order the CRS itself declares.
 *
 * An invalid rectangle (not finite, or minimum above maximum) stays invalid through clamp.
 */
class CRSSortedBounds
{
public:
    //! \brief An invalid rectangle.
    CRSSortedBounds();
    //! \param minX west edge \param minY south edge \param maxX east edge \param maxY north edge
    CRSSortedBounds(double minX, double minY, double maxX, double maxY);

    double minX() const { return v_[0]; }
    double minY() const { return v_[1]; }
    double maxX() const { return v_[2]; }
    double maxY() const { return v_[3]; }
    //! \brief The value at index 0 to 3: minX, minY, maxX, maxY.
    double operator[](int i) const { return v_[i]; }

    //! \brief All four values finite and each minimum at most its maximum.
    bool isValid() const;
    //! \brief Valid with a positive width and height.
    bool hasArea() const;

    /*!
     * \brief The part of this rectangle that lies inside \a other.
     * \param other the limits, usually a CRS's projected bounds
     * \return this rectangle limited to \a other; when they do not overlap, an invalid rectangle
     */
    CRSSortedBounds clamp(const CRSSortedBounds& other) const;

    bool operator==(const CRSSortedBounds& other) const;

private:
    double v_[4];
};

} // namespace OWS
