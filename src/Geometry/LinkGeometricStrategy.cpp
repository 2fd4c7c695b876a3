/*
 * Tests the line of sight between two satellites by casting a ray in the axes of the first one's
 * body. The constructor records two paths, and each query reads them afresh, so answers follow the
 * nodes' present state. The sight path gives the second satellite as seen from the first; the body
 * path carries that direction and the ray's start to where the shape model is intersected.
 */
#include "Geometry/LinkGeometricStrategy.h"

#include "Geometry/CoordSystem.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/ProjectableFrame.h"

#include <MyException.h>

#include <cmath>

namespace Orbiscan {
namespace Geometry {

namespace {

double length(const QVector3D& v)
{
    return std::sqrt(double(v.x()) * v.x() + double(v.y()) * v.y() + double(v.z()) * v.z());
}

} // namespace

LinkGeometricStrategy::LinkGeometricStrategy(Projectable* first, Projectable* second, ProjectableFrame* body,
                                             const CoordSystem* bodyCoordSystem)
    : coordSystem_(bodyCoordSystem)
{
    if (first == nullptr || second == nullptr || body == nullptr || bodyCoordSystem == nullptr ||
        first->getTransform() == nullptr || second->getTransform() == nullptr) {
        throw MyException(QStringLiteral("Error in geometrical tree"));
    }
    // The path runs from second to first, so its origin is the second satellite's position in the
    // first one's frame.
    sightPath_.init(second->getTransform(), first->getTransform());
    bodyPath_.init(first->getTransform(), body->getRotation());
}

LinkGeometricStrategy::~LinkGeometricStrategy() = default;

bool LinkGeometricStrategy::isVisible(const MyTime&) const
{
    const QVector3D toSecond = sightPath_.getOrigin();
    const QVector3D direction = bodyPath_.getOrientation().rotatedVector(toSecond.normalized());
    const QVector3D start = bodyPath_.getOrigin();
    QVector3D hit;
    // A ray that misses the body leaves nothing in the way. The lengths compared below may come
    // from different frames because a rotation keeps them: with the second satellite at 1000 km, a
    // hit at 400 km blocks the link and one at 1500 km does not.
    if (!coordSystem_->intersectRay(start, direction, &hit, 0.0, false)) {
        return true;
    }
    // Only a body between the two satellites blocks the line of sight; one beyond the
    // second satellite does not.
    return length(hit - start) > length(toSecond);
}

double LinkGeometricStrategy::getDistance() const
{
    return length(sightPath_.getOrigin());
}

QString LinkGeometricStrategy::getLabel(const MyTime&, const QString& labelTemplate) const
{
    QString label = labelTemplate;
    label.replace(QStringLiteral("${distance}"), QString::number(getDistance(), 'f', cartesianPrecision));
    return label;
}

} // namespace Geometry
} // namespace Orbiscan
