#pragma once

#include <QMap>
#include <QString>

class CommonNamedObject;

namespace Orbiscan {
namespace Carto {

class GroundStation;
class Project;
class Satellite;
class Sensor;
class SensorSatellite;
class SensorStation;

/*!
 * The broker's switches of the parts of satellites (sub-point, circles, eclipse area, track,
 * station links), ground stations (icon, label, links, link labels) and sensors (contour,
 * surface), kept by the entity's full name and the part's name, and applied to the entity's
 * items combined with the owner's "all" switch: a part is shown only when its own switch and
 * "all" are both on (for a sensor, the "all" of the satellite or station that carries it). A
 * link between a station and a satellite needs both ends' "stationlinks" on; its label follows
 * the station alone. A switch never written reads as on, so everything is visible until
 * switched off; entries are never removed. "toggle" is a request to flip "all", never stored.
 * Part names are compared exactly; an unknown part is stored and changes nothing.
 *
 * Life: one per project, created empty with it; the project's display slots are its only users.
 */
class PartVisibilityHelper
{
public:
    //! \param project the project whose track helpers and station links the parts switch; not owned
    explicit PartVisibilityHelper(Project* project);
    ~PartVisibilityHelper();

    PartVisibilityHelper(const PartVisibilityHelper&) = delete;
    PartVisibilityHelper& operator=(const PartVisibilityHelper&) = delete;

    //! The part's own switch and the entity's "all" switch, each on when never written.
    bool isPartVisible(const CommonNamedObject* entity, const QString& part) const;
    //! The sensor's own switch of \a part and the "all" switch of \a owner (none: on).
    bool isSensorPartVisible(const CommonNamedObject* owner, const CommonNamedObject* sensor,
                             const QString& part) const;

    //! Stores the switch ("toggle": "all" := not "all") and applies it to the satellite.
    void setSatellitePart(Satellite* satellite, QString part, bool value);
    //! Stores the switch ("toggle": "all" := not "all") and applies it to the station.
    void setStationPart(GroundStation* station, QString part, bool value);
    //! Stores the sensor's switch and applies it with its satellite's "all".
    void setSatelliteSensorPart(SensorSatellite* sensor, const QString& part, bool value);
    //! Stores the sensor's switch and applies it with its station's "all".
    void setStationSensorPart(SensorStation* sensor, const QString& part, bool value);

    void applySatellitePart(Satellite* satellite, const QString& part);
    //! Every part of the satellite again, in the order sub-point, circles, eclipse area, track,
    //! links, then each sensor's contour and surface.
    void applySatelliteAll(Satellite* satellite);
    void applyStationPart(GroundStation* station, const QString& part);
    //! Icon, label, then every sensor's contour and surface; the links stay as they are.
    void applyStationAll(GroundStation* station);
    void applySatelliteSensorPart(const CommonNamedObject* satellite, Sensor* sensor, const QString& part);
    void applyStationSensorPart(const CommonNamedObject* station, Sensor* sensor, const QString& part);

    //! The stored switch, on when never written.
    bool storedSwitch(const QString& fullName, const QString& part) const;
    //! Whether anything is stored for (fullName, part).
    bool isStored(const QString& fullName, const QString& part) const;

private:
    //! Stores the switch ("toggle": "all" := not "all"); the part stored.
    QString storePart(const CommonNamedObject* entity, QString part, bool value);
    void applySensorPart(const CommonNamedObject* owner, Sensor* sensor, const QString& part);

    Project* project_;
    QMap<QString, QMap<QString, bool>> switches_;
};

} // namespace Carto
} // namespace Orbiscan
