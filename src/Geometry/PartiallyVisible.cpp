#include "Geometry/PartiallyVisible.h"

#include "Geometry/GeometricalPath.h"

#include <QtGlobal>

#include <cmath>

namespace Orbiscan {
namespace Geometry {

namespace {

// Squares of body-sized distances lose whole kilometres in single precision.
double lengthSquared(const QVector3D& v)
{
    return double(v.x()) * v.x() + double(v.y()) * v.y() + double(v.z()) * v.z();
}

} // namespace

PartiallyVisible::~PartiallyVisible()
{
    delete visibilityPath_;
}

void PartiallyVisible::setObserver(ProjectableFrame* observer)
{
    observer_ = observer;
    delete visibilityPath_;
    visibilityPath_ = nullptr;
    if (observer_ != nullptr) {
        visibilityPath_ = createVisibilityPath();
    }
}

bool PartiallyVisible::isVisibleOnPath(const QVector3D& point) const
{
    Q_ASSERT_X(visibilityPath_ != nullptr, "src/Geometry/PartiallyVisible", "visibilityPath_ != nullptr");
    const QVector3D centre = visibilityPath_->getOrigin();
    const QVector3D seen = visibilityPath_->transformPoint(point);
    // Not farther from the observer than the tangent through a sphere at the point's radius.
    return lengthSquared(seen) <= lengthSquared(centre) - lengthSquared(point);
}

bool PartiallyVisible::isVisible(const QVector3D& point) const
{
    if (visibilityPath_ == nullptr) {
        return true;
    }
    return isVisibleOnPath(point);
}

bool PartiallyVisible::getHorizonCrossing(const QVector3D& a, const QVector3D& b, QVector3D* crossing) const
{
    if (visibilityPath_ == nullptr || isVisibleOnPath(a) == isVisibleOnPath(b)) {
        return false;
    }
    const double da = std::sqrt(lengthSquared(visibilityPath_->transformPoint(a)));
    const double db = std::sqrt(lengthSquared(visibilityPath_->transformPoint(b)));
    const double tangent = std::sqrt(lengthSquared(visibilityPath_->getOrigin()) - lengthSquared(a));
    double t = (tangent - da) / (db - da);
    // Equal distances, or a point beyond the observer's own distance (no tangent), give
    // no usable quotient: take the middle of the segment.
    if (!std::isfinite(t)) {
        t = 0.5;
    }
    if (crossing != nullptr) {
        *crossing = a + float(t) * (b - a);
    }
    return true;
}

} // namespace Geometry
} // namespace Orbiscan
