#pragma once

namespace Orbiscan {
namespace Geometry {

//! A point of a body in geographic form: degrees, degrees, and altitude in km of the body frame.
struct GeoPosition
{
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;

    constexpr GeoPosition() = default;
    constexpr GeoPosition(double lat, double lon, double alt)
        : latitude(lat)
        , longitude(lon)
        , altitude(alt)
    {
    }
};

} // namespace Geometry
} // namespace Orbiscan
