#pragma once

#include "Carto/Updatable.h"
#include "Geometry/ProjectableSet.h"

#include <CommonEclipseCircle.h>

#include <QObject>

#include <functional>

class CommonProject;

namespace Orbiscan {
namespace Graphics {
class SurfaceItem;
}
namespace Carto {

/*!
 * Solves a x^2 + b x + c = 0. Writes the roots (\a first the one with +sqrt, both the same for a
 * discriminant within 1e-12 of zero) and returns true; returns false and writes nothing without
 * a real root.
 */
bool solveQuadratic(double a, double b, double c, double* first, double* second);

/*!
 * The eclipse circle of a satellite drawn on the map of its orbital body: where a satellite at
 * the satellite's current altitude is in the body's full shadow. The outline is the circle in
 * which the umbra cone (tangent to the body and to the sun, apex away from the sun) cuts the
 * sphere of the satellite's orbital radius, sampled in 512 points.
 *
 * Life: built by the factory as the satellite's eclipse circle (its parent part); the satellite
 * gives it its altitude (setAltitudeSource) and calls init from its own init. The surface starts
 * hidden; while shown in the surface view it is recomputed at every graphics pass, in the other
 * views never. The scene owns the surface.
 */
class EclipseArea : public QObject, public CommonEclipseCircle, public Updatable, public Geometry::ProjectableSet
{
public:
    explicit EclipseArea(CommonProject* project);
    ~EclipseArea() override;

    /*!
     * Where the satellite's altitude above its orbital body (km) is read at every pass; without
     * one the area stays as it is, as for a missing satellite.
     */
    void setAltitudeSource(std::function<double()> altitude);

    void init(Graphics::Scene* scene, Updater* updater) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    void updateGraphics(const MyTime& time) override;
    void setParentTransform(Geometry::Transform* parent) override;

    void setVisible(bool visible);
    //! Whether the surface is shown; false before init.
    bool isVisible() const;
    //! The surface, built by init; null before.
    Graphics::SurfaceItem* getSurface() const { return surface_; }

private:
    Graphics::SurfaceItem* surface_ = nullptr;
    bool visible_ = false;
    std::function<double()> altitude_;
};

} // namespace Carto
} // namespace Orbiscan
