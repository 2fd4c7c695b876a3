#pragma once

#include "Geometry/LinkVisibilityStrategy.h"

#include <QVector3D>

#include <memory>

namespace Orbiscan {
namespace Geometry {

class GeometricalPath;

/*!
 * A link between a ground station and a satellite: visible while the satellite is above the
 * station's horizontal plane. Labels may show "${elevation}", "${azimuth}" and "${distance}".
 */
class LinkZenithStrategy : public LinkVisibilityStrategy
{
public:
    //! \a sightPath runs from the satellite's transform to the station's rotation node; owned.
    explicit LinkZenithStrategy(GeometricalPath* sightPath);
    ~LinkZenithStrategy() override;

    bool isVisible(const MyTime& time) const override;
    QString getLabel(const MyTime& time, const QString& labelTemplate) const override;

    //! Elevation of the satellite above the station's horizontal plane, degrees.
    double getElevation() const;
    //! Azimuth of the satellite, degrees.
    double getAzimuth() const;
    //! Distance from the station to the satellite, km.
    double getDistance() const;

private:
    QVector3D satellite() const;

    std::unique_ptr<GeometricalPath> sightPath_;
};

} // namespace Geometry
} // namespace Orbiscan
