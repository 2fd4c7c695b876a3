#pragma once

#include <QMap>
#include <QString>

class CommonNamedObject;

namespace Orbiscan {
namespace Carto {

class Project;
class Satellite;

/*!
 * The broker's switches of the parts of a satellite (its sub-point, circles, eclipse area,
 * track and station links), kept by the entity's full name and the part's name, and applied to
 * the entity's items combined with the entity's "all" switch: a part is shown only when its own
 * switch and "all" are both on. A switch never written reads as on, so everything is visible
 * until switched off; entries are never removed. "toggle" is a request to flip "all", never
 * stored. Part names are compared exactly; an unknown part is stored and changes nothing.
 *
 * Life: one per project, created empty with it; the project's display slots are its only users.
 */
class PartVisibilityHelper
{
public:
    //! \param project the project whose track helpers the "track" part switches; not owned
    explicit PartVisibilityHelper(Project* project);
    ~PartVisibilityHelper();

    PartVisibilityHelper(const PartVisibilityHelper&) = delete;
    PartVisibilityHelper& operator=(const PartVisibilityHelper&) = delete;

    //! The part's own switch and the entity's "all" switch, each on when never written.
    bool isPartVisible(const CommonNamedObject* entity, const QString& part) const;

    //! Stores the switch ("toggle": "all" := not "all") and applies it to the satellite.
    void setSatellitePart(Satellite* satellite, QString part, bool value);

    void applySatellitePart(Satellite* satellite, const QString& part);
    //! Every part of the satellite again, in the order sub-point, circles, eclipse area, track, links.
    void applySatelliteAll(Satellite* satellite);

    //! The stored switch, on when never written.
    bool storedSwitch(const QString& fullName, const QString& part) const;
    //! Whether anything is stored for (fullName, part).
    bool isStored(const QString& fullName, const QString& part) const;

private:
    Project* project_;
    QMap<QString, QMap<QString, bool>> switches_;
};

} // namespace Carto
} // namespace Orbiscan
