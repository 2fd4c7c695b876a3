#pragma once

// The test mission of the whole program's tests (tests/data/program/mission.xml) in closed
// form: where its station and its satellite are, and where a geographic point lies on each of
// its maps, from the maps' definitions alone.

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QVector>

#include <cmath>

namespace ProgramMission {

inline const double pi = 3.14159265358979323846;
inline const double earthRadius = 6378.137;

enum Map { Equirectangular, Mercator, Polar, Zenith, Sky };

inline const QColor stationColour(0xff, 0x00, 0xff);
inline const QColor drifterColour(0x00, 0xff, 0xff);

//! The satellite's geographic position at \a hours after the start of the mission day.
inline QPointF drifterAt(double hours)
{
    const double f = hours / 24.0;
    return QPointF(-10.0 + 40.0 * f, -60.0 + 120.0 * f);
}
inline const QPointF station(20.0, 25.0);
inline const double drifterAltitude = 400.0;

inline QSizeF sceneSize(Map map)
{
    return map == Mercator || map == Zenith ? QSizeF(1.0, 1.0) : QSizeF(2.0, 1.0);
}

//! A point (latitude, longitude) in degrees on a body map, with the centre at longitude 0; on the
//! sky map, (declination, right ascension).
inline QPointF onMap(Map map, const QPointF& geo)
{
    const double lat = geo.x() * pi / 180.0;
    const double lon = geo.y() * pi / 180.0;
    switch (map) {
    case Equirectangular:
        return QPointF((180.0 + geo.y()) / 180.0, (90.0 - geo.x()) / 180.0);
    case Mercator:
        return QPointF((180.0 + geo.y()) / 360.0, (pi - std::log(std::tan(pi / 4.0 + lat / 2.0))) / (2.0 * pi));
    case Sky: {
        // The sky seen from inside: right ascension grows to the left, from 180 degrees at the
        // left edge, on an equirectangular map of declination.
        double s = 180.0 - geo.y();
        if (s < 0.0)
            s += 360.0;
        return QPointF(s / 180.0, (90.0 - geo.x()) / 180.0);
    }
    case Polar: {
        // Two orthographic discs: the north seen from above on the left, the south from below.
        const double r = 0.5 * std::cos(lat);
        return lat > 0.0 ? QPointF(0.5 + r * std::cos(lon), 0.5 - r * std::sin(lon))
                         : QPointF(1.5 - r * std::cos(lon), 0.5 - r * std::sin(lon));
    }
    default:
        return QPointF();
    }
}

inline QVector<double> cartesian(const QPointF& geo, double altitude)
{
    const double lat = geo.x() * pi / 180.0;
    const double lon = geo.y() * pi / 180.0;
    const double r = earthRadius + altitude;
    return {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
}

/*!
 * The satellite in the station's zenith view: its elevation and azimuth from the station (east,
 * north and up at the station of a spherical Earth), then the azimuthal map of a 180-degree
 * field of view (radial scale 90 / 180 + 0.001), north up and east to the right.
 */
inline QPointF inZenithView(const QPointF& from, const QPointF& target, double altitude)
{
    const QVector<double> s = cartesian(from, 0.0);
    const QVector<double> t = cartesian(target, altitude);
    const double d[3] = {t[0] - s[0], t[1] - s[1], t[2] - s[2]};
    const double lat = from.x() * pi / 180.0;
    const double lon = from.y() * pi / 180.0;
    const double east = -std::sin(lon) * d[0] + std::cos(lon) * d[1];
    const double north =
        -std::sin(lat) * std::cos(lon) * d[0] - std::sin(lat) * std::sin(lon) * d[1] + std::cos(lat) * d[2];
    const double up =
        std::cos(lat) * std::cos(lon) * d[0] + std::cos(lat) * std::sin(lon) * d[1] + std::sin(lat) * d[2];
    const double elevation = std::atan2(up, std::hypot(east, north)) * 180.0 / pi;
    const double azimuth = std::atan2(east, north);
    const double r = ((90.0 - elevation) / 180.0) / 0.501;
    return QPointF(0.5 + 0.5 * r * std::sin(azimuth), 0.5 - 0.5 * r * std::cos(azimuth));
}

} // namespace ProgramMission
