#pragma once

// Geographic rings (latitude, longitude in degrees) that cross a cylindrical map's seam, for the
// split tests and benchmarks: a ground station's field-of-view contour as the program makes it,
// and concave rings with lobes on both sides of the seam.

#include <MathTools.h>

#include <QPointF>
#include <QVector3D>
#include <QVector>

#include <cmath>

namespace SeamRings {

struct StationFan
{
    double latitude = 78.23; // degrees
    double longitude = 15.39;
    double altitude = 700.0; // km above a sphere of radius 6378.137 km
    double azimuthMin = 0.0; // radians, clockwise from north
    double azimuthMax = 2.0 * PI;
    double elevationMin = 0.0872664626; // 5 degrees
    double elevationMax = 1.5707963;
};

/*!
 * The contour of a station's azimuth-elevation field of view at an altitude, with count points
 * in the program's order: the azimuth leg at the lowest elevation, up the elevation leg at the
 * largest azimuth, back along the highest elevation (all but at the zenith, so a quarter of the
 * points nearly coincide), and down the elevation leg at the smallest azimuth. Over a whole turn
 * the two elevation legs lie on one line, traced up and back: a slit. The points pass through
 * single-precision cartesian kilometres, as the contour's points do, so the two legs differ by
 * rounding.
 */
inline QVector<QPointF> stationContour(const StationFan& fan, int count)
{
    const double radius = 6378.137;
    const double lat0 = fan.latitude * PI / 180.0;
    const double lon0 = fan.longitude * PI / 180.0;
    QVector<QPointF> ring;
    ring.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double c = double(i) / count;
        double azimuth;
        double elevation;
        if (c >= 0.75) {
            azimuth = fan.azimuthMin;
            elevation = fan.elevationMin + (1.0 - (c - 0.75) * 4.0) * (fan.elevationMax - fan.elevationMin);
        } else if (c >= 0.5) {
            azimuth = fan.azimuthMin + (1.0 - (c - 0.5) * 4.0) * (fan.azimuthMax - fan.azimuthMin);
            elevation = fan.elevationMax;
        } else if (c >= 0.25) {
            azimuth = fan.azimuthMax;
            elevation = fan.elevationMin + (c - 0.25) * 4.0 * (fan.elevationMax - fan.elevationMin);
        } else {
            azimuth = fan.azimuthMin + c * 4.0 * (fan.azimuthMax - fan.azimuthMin);
            elevation = fan.elevationMin;
        }
        // Where the line of sight meets the sphere raised by the altitude, as an angle at the
        // Earth's centre, then the point at that angle and azimuth from the station.
        const double angle = std::acos(radius * std::cos(elevation) / (radius + fan.altitude)) - elevation;
        const double lat =
            std::asin(std::sin(lat0) * std::cos(angle) + std::cos(lat0) * std::sin(angle) * std::cos(azimuth));
        const double lon = lon0 + std::atan2(std::sin(azimuth) * std::sin(angle) * std::cos(lat0),
                                             std::cos(angle) - std::sin(lat0) * std::sin(lat));
        const double r = radius + fan.altitude;
        const QVector3D p(float(r * std::cos(lat) * std::cos(lon)), float(r * std::cos(lat) * std::sin(lon)),
                          float(r * std::sin(lat)));
        ring << QPointF(std::atan2(double(p.z()), std::hypot(double(p.x()), double(p.y()))) * 180.0 / PI,
                        std::atan2(double(p.y()), double(p.x())) * 180.0 / PI);
    }
    return ring;
}

/*!
 * A ring of count points around (lat, lon) whose distance from the centre, in degrees of
 * latitude and longitude, swings between radius - swing and radius + swing over lobes turns:
 * concave, and with its centre on the seam every lobe crosses it.
 */
inline QVector<QPointF> flower(double lat, double lon, double radius, double swing, int lobes, int count)
{
    QVector<QPointF> ring;
    ring.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * PI * i / count;
        const double r = radius + swing * std::cos(lobes * a);
        double east = lon + r * std::cos(a);
        east = east > 180.0 ? east - 360.0 : (east < -180.0 ? east + 360.0 : east);
        ring << QPointF(lat + r * std::sin(a), east);
    }
    return ring;
}

} // namespace SeamRings
