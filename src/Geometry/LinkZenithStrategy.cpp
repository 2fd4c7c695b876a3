/*
 * Derives a link's visibility, angles and distance from one vector, the satellite's position in
 * the station's frame, whose z axis points up from the horizontal plane. That vector is the origin
 * of the sight path and is read again for each query, so the results follow the path's present
 * state.
 */
#include "Geometry/LinkZenithStrategy.h"

#include "Geometry/GeometricalPath.h"
#include "Geometry/ProcessValues.h"

#include <MathTools.h>

#include <cmath>

namespace Orbiscan {
namespace Geometry {

LinkZenithStrategy::LinkZenithStrategy(GeometricalPath* sightPath)
    : sightPath_(sightPath)
{
}

LinkZenithStrategy::~LinkZenithStrategy() = default;

QVector3D LinkZenithStrategy::satellite() const
{
    return sightPath_->getOrigin();
}

bool LinkZenithStrategy::isVisible(const MyTime&) const
{
    // A satellite exactly on the horizontal plane, at z = 0, counts as hidden.
    return satellite().z() > 0.0f;
}

double LinkZenithStrategy::getElevation() const
{
    const QVector3D o = satellite();
    // Using atan2 with the horizontal distance also works straight overhead, where that distance
    // is 0 and the result is 90. For (3, 4, 5) the horizontal distance is 5 and the elevation 45
    // degrees.
    return std::atan2(double(o.z()), std::hypot(double(o.x()), double(o.y()))) * 180.0 / PI;
}

double LinkZenithStrategy::getAzimuth() const
{
    const QVector3D o = satellite();
    // The minus sign makes angles from x towards y negative: (0, 1, 0) gives -90. Results stay
    // within -180 to 180 and are not shifted to 0 to 360.
    return -std::atan2(double(o.y()), double(o.x())) * 180.0 / PI;
}

double LinkZenithStrategy::getDistance() const
{
    const QVector3D o = satellite();
    return std::sqrt(double(o.x()) * o.x() + double(o.y()) * o.y() + double(o.z()) * o.z());
}

QString LinkZenithStrategy::getLabel(const MyTime&, const QString& labelTemplate) const
{
    // Plain text replacement: whatever else the project's template holds stays as written.
    QString label = labelTemplate;
    label.replace(QStringLiteral("${elevation}"), QString::number(getElevation(), 'f', geographicPrecision));
    label.replace(QStringLiteral("${azimuth}"), QString::number(getAzimuth(), 'f', geographicPrecision));
    label.replace(QStringLiteral("${distance}"), QString::number(getDistance(), 'f', cartesianPrecision));
    return label;
}

} // namespace Geometry
} // namespace Orbiscan
