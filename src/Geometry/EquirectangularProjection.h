#pragma once

#include "Geometry/CylindricalProjection.h"

namespace Orbiscan {
namespace Geometry {

//! Latitude and longitude as straight scene axes: a 2 x 1 map, 180 degrees per scene unit.
class EquirectangularProjection : public CylindricalProjection
{
public:
    //! "Equirectangular"
    static const QString NAME;

    EquirectangularProjection();
    ~EquirectangularProjection() override;

    SceneCoord project(const GeoCoord& geo) const override;
    //! The longitude is not wrapped: it may lie a whole turn away from the one projected.
    GeoCoord unproject(const SceneCoord& scene) const override;

protected:
    void projectPoints(const GeoCoord* geo, int count, SceneCoord* scene) const override;

private:
    //! project without the virtual call.
    SceneCoord projectPoint(const GeoCoord& geo) const;
};

} // namespace Geometry
} // namespace Orbiscan
