#pragma once

#include "Carto/Updatable.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/ProjectableSet.h"
#include "Graphics/SurfaceItem.h"

#include <QVector3D>
#include <QVector>

class CommonVisibilityCircle;

namespace Orbiscan {
namespace Carto {

class Body;

/*!
 * The circle on a body's surface that bounds the region from which an object is above the
 * horizon: a satellite's visibility circle on its body, another body's circle on the surface
 * view's reference body, or, inverted, a body's day-night terminator with the Sun as object
 * (the filled side is then the night side). The ring is cartesian in the body-fixed frame and
 * is projected as a polygon closed along the map edge of the pole side that it surrounds.
 *
 * Life: made hidden by the body it is drawn on (Body::createTerminator), which keeps and
 * deletes it, and added to the circle container of its object; initialised once by that body
 * (registered for the graphics pass, its surface in the scene); shown and hidden through the
 * container, and recomputed at every update with time while shown. It is destroyed before the
 * scene, which would otherwise delete the surface it holds.
 */
class Terminator : public Updatable, public Geometry::ProjectableSet
{
public:
    //! The number of segments of the ring; the ring has one point more (its last is its first).
    static constexpr int ringSegments = 512;

    /*!
     * \param body the body the circle lies on
     * \param object the object whose circle is drawn
     * \param circle the look of the circle (outline and fill)
     * \param inverted the circle around the point opposite the object, closed on the other
     * pole side (a body's day-night terminator)
     * \throws MyException "Invalid CommonVisibilityCircle in %1" without \a circle
     */
    Terminator(Body* body, Geometry::Projectable* object, CommonVisibilityCircle* circle, bool inverted);
    ~Terminator() override;

    /*!
     * Hangs the circle in the body's frame, registers it and puts its surface in the scene.
     * \throws MyException "Invalid Projectable in %1" without object (or one without a node
     * in the tree), "Invalid Body in %1" without body, "Invalid UpdatableMode for Terminator"
     * for a mode beyond the zenith view
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Recomputes the circle while it is shown; hidden, it costs nothing.
    void updateGraphics(const MyTime& time) override;
    void setParentTransform(Geometry::Transform* parent) override;

    void setVisible(bool visible);
    bool isVisible() const;
    bool isInverted() const { return inverted_; }

    /*!
     * The ring seen from \a objectPosition (in the body-fixed frame) on a sphere of \a radius:
     * ringSegments + 1 points at \a radius, at angle acos(radius / |v|) from v (from -v when
     * \a inverted). Empty when the object is not above the surface or the values are not
     * finite (the Sun's terminator on the Sun itself).
     */
    static QVector<QVector3D> ring(const QVector3D& objectPosition, double radius, bool inverted);
    //! The map edge along which the ring is closed: 1 top, 2 bottom.
    static int poleSide(double z, bool inverted);

    Graphics::SurfaceItem* getSurface() { return &surface_; }
    Body* getBody() const { return body_; }
    Geometry::Projectable* getObject() const { return object_; }

private:
    bool inverted_;
    Body* body_;
    Geometry::Projectable* object_;
    Graphics::SurfaceItem surface_;
    Geometry::GeometricalPath objectPath_;
    Geometry::GeometricalPath bodyPath_;
};

} // namespace Carto
} // namespace Orbiscan
