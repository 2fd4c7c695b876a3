#pragma once

namespace Orbiscan {
namespace Geometry {

//! What the projection factory needs beyond the name; only the azimuthal view reads it.
struct ProjectionParameters
{
    double fieldOfView = 360.0; //!< degrees
    bool projectionOnHorizon = false;
};

} // namespace Geometry
} // namespace Orbiscan
