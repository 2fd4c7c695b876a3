#pragma once

#include <QVector3D>

namespace Orbiscan {
namespace Geometry {

class GeometricalPath;
class ProjectableFrame;

/*!
 * Mix-in of the entities whose points lie on a body and may be hidden behind it from an
 * observer. Setting an observer rebuilds the visibility path (entity frame to observer frame)
 * through createVisibilityPath; without an observer every point is visible.
 */
class PartiallyVisible
{
public:
    PartiallyVisible() = default;
    PartiallyVisible(const PartiallyVisible&) = delete;
    PartiallyVisible& operator=(const PartiallyVisible&) = delete;

    //! Stores \a observer and rebuilds the visibility path (none for a null observer).
    virtual void setObserver(ProjectableFrame* observer);
    virtual ~PartiallyVisible();

    ProjectableFrame* getObserver() const { return observer_; }

    //! Whether \a point, in the entity's frame, lies on the observer's side of the horizon.
    bool isVisible(const QVector3D& point) const;
    /*!
     * Where the segment from \a a to \a b crosses the observer's horizon, interpolated on the
     * distance from the observer. False, \a crossing untouched, when there is no observer or
     * both points are on the same side.
     */
    bool getHorizonCrossing(const QVector3D& a, const QVector3D& b, QVector3D* crossing) const;

protected:
    //! The path from the entity's own frame to the observer's rotation node; the caller owns it.
    virtual GeometricalPath* createVisibilityPath() = 0;

    ProjectableFrame* observer_ = nullptr;
    GeometricalPath* visibilityPath_ = nullptr;

private:
    bool isVisibleOnPath(const QVector3D& point) const;
};

} // namespace Geometry
} // namespace Orbiscan
