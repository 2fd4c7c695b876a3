#pragma once

#include <QVector3D>
#include <QVector>

namespace Orbiscan {
namespace Carto {

/*!
 * The field of view of an aperture as a closed fan of unit directions in the sensor's own
 * frame (boresight +x). Directions are indexed 0 to count - 1 around the ring; fractional
 * indices lie between their neighbours, so that a footprint can refine where the ring crosses
 * a limb.
 */
class ComputeSection
{
public:
    virtual ~ComputeSection();

    //! The directions of the indices 0, 1, ..., count - 1.
    virtual QVector<QVector3D> computeDirections();
    //! The unit direction of a (possibly fractional) index.
    virtual QVector3D direction(double index) = 0;
    //! The number of directions of the ring.
    virtual unsigned getCount() const = 0;
};

} // namespace Carto
} // namespace Orbiscan
