#pragma once

#include "Geometry/CylindricalProjection.h"

namespace Orbiscan {
namespace Geometry {

//! The conformal cylinder on a 1 x 1 map, cut at the latitude whose scene height equals the width.
class MercatorProjection : public CylindricalProjection
{
public:
    //! "Mercator"
    static const QString NAME;
    //! atan(sinh(pi)) radians (85.0511287798 degrees): latitudes beyond it clamp to the edges.
    static const double LATITUDE_LIMIT;

    MercatorProjection();
    ~MercatorProjection() override;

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
