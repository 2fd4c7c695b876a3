#pragma once

#include <QList>
#include <QMap>
#include <QPair>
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
 * A toggle that hides an entity keeps what it showed (its parts, its sensors' contours and
 * surfaces, a satellite's links), and the toggle that shows it again restores exactly that:
 * parts never switched read as on, but an entity may show less (a sensor whose contour was
 * never switched on, a satellite never shown). A part switched in between (by a command)
 * comes back by its switch instead.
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

    /*!
     * Stores the switch and applies it to the satellite. "toggle": "all" := not "all"; hiding
     * keeps what the satellite shows, showing restores that (see above).
     */
    void setSatellitePart(Satellite* satellite, const QString& part, bool value);
    //! As setSatellitePart, for a station.
    void setStationPart(GroundStation* station, const QString& part, bool value);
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
    /*!
     * A part switched past these switches (a station's icon by the sub-point command): a toggle
     * that shows the entity again leaves it as it is now.
     */
    void forgetHiddenPart(const QString& fullName, const QString& part);

private:
    // What an entity showed when a toggle hid it, by element (the entity, one of its sensors,
    // or the station at the other end of one of a satellite's links) and part.
    using Shown = QMap<QPair<QString, QString>, bool>;

    void storePart(const QString& fullName, const QString& part, bool value);
    //! setSatellitePart and setStationPart.
    template <typename Entity>
    void setPart(Entity* entity, const QString& part, bool value);
    //! Flips "all" of a satellite or a station, keeping or restoring what it shows.
    template <typename Entity>
    void toggle(Entity* entity);
    QList<Sensor*> sensorsOf(Satellite* satellite) const;
    //! The main sensor first, then the others.
    QList<Sensor*> sensorsOf(GroundStation* station) const;
    Shown shownParts(Satellite* satellite) const;
    Shown shownParts(GroundStation* station) const;
    // The apply operations, each part taken from shown where it holds the part.
    void showPart(Satellite* satellite, const QString& part, const Shown* shown);
    void showAll(Satellite* satellite, const Shown* shown);
    void showPart(GroundStation* station, const QString& part, const Shown* shown);
    void showAll(GroundStation* station, const Shown* shown);
    void showSensorPart(const CommonNamedObject* owner, Sensor* sensor, const QString& part, const Shown* shown);

    Project* project_;
    QMap<QString, QMap<QString, bool>> switches_;
    // By the full name of the entity a toggle hid.
    QMap<QString, Shown> hiddenByToggle_;
};

} // namespace Carto
} // namespace Orbiscan
