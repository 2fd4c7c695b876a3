#pragma once

#include "Carto/Updatable.h"
#include "Geometry/PartiallyVisible.h"
#include "Geometry/ProjectableSet.h"
#include "Graphics/CurveItemGroup.h"

#include <QPointer>
#include <QPolygonF>
#include <QQuaternion>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QVector3D>
#include <QVector>

#include <functional>

class QGraphicsView;

namespace Orbiscan {
namespace Geometry {
class CoordSystem;
class Projection;
} // namespace Geometry
namespace Carto {

/*
 * A body's meridians and parallels every 10 degrees, in green, cut at the observer's horizon and
 * at the map's seams. The number of points per line follows the body's size on the screen: one
 * interval per 8 pixels of its bounds, at most 64, and nothing below 16 pixels or off the view.
 *
 * It takes from its body only what it draws with: the radius (km) and the body frame's rotation
 * node (where the visibility path to the observer starts), both given at construction; its points
 * hang under the parent transform that setParentTransform gives (the body-fixed node).
 *
 * Life: made hidden and empty; init registers it with the updater for the graphics pass in every
 * mode, adds the curves to the scene and takes the scene's world view (which must exist). While
 * shown, a graphics pass rebuilds every line when anything the lines are made from changed since
 * they were built (the projection and its orientation, the coordinate system, the body frame's
 * place and orientation in the root frame, the observer's, the view's transform and size, the
 * bounds); otherwise the curves are left as they are, which keeps both the pass and the paint
 * cheap on a map whose reference is the body. While hidden the old curves stay in the hidden
 * group. Destroying it takes the curves out of the scene and deletes the visibility path; it must
 * go before the scene, and be unregistered from the updater by its owner when that outlives it.
 */
class PlanetographicGrid : public Updatable, public Geometry::ProjectableSet, public Geometry::PartiallyVisible
{
public:
    //! A line family's geographic point (latitude, longitude) at parameter t for the value v.
    using Mapping = std::function<QPointF(double t, double v)>;

    PlanetographicGrid(double radius, Geometry::Transform* bodyRotation);
    ~PlanetographicGrid() override;

    /*!
     * Registers with the updater, adds the curves to the scene and takes its world view.
     * \throws MyException when the scene is null or no view shows it
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    //! Redraws the grid while it is shown.
    void updateGraphics(const MyTime& time) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    void setParentTransform(Geometry::Transform* parent) override;

    void setVisible(bool visible);

    //! The point of the body's surface in the body frame.
    QVector3D toCartesian(double latitude, double longitude) const;
    //! A scene rectangle around the body: its centre and 30 points at 1.2 radii.
    QRectF getSceneBounds() const;
    //! Intervals per line for bounds of \a pixelSize pixels; 0 when nothing is drawn.
    static int intervalCount(int pixelSize);

    const Graphics::CurveItemGroup& getCurves() const { return curves_; }
    //! The polylines of the last redraw, meridians first.
    const QVector<QPolygonF>& getLines() const { return lines_; }

protected:
    Geometry::GeometricalPath* createVisibilityPath() override;

private:
    // What the lines of a redraw are made from; equal inputs make equal lines.
    struct Inputs
    {
        const Geometry::Projection* projection = nullptr;
        QQuaternion projectionOrientation;
        double centreLongitude = 0;
        const Geometry::CoordSystem* coordSystem = nullptr;
        QVector3D bodyOrigin;
        QQuaternion bodyOrientation;
        const void* visibilityPath = nullptr;
        QVector3D observerOrigin;
        QQuaternion observerOrientation;
        QTransform viewTransform;
        QSize viewportSize;
        QRectF bounds;

        bool operator==(const Inputs& other) const;
    };

    Inputs currentInputs(const QRectF& bounds) const;
    void rebuild(const QRectF& bounds);
    void drawLineFamily(double step, int pixelSize, const Mapping& mapping);
    void append(const QPointF& scenePoint);
    void flush();

    double radius_;
    Geometry::Transform* bodyRotation_;
    Graphics::CurveItemGroup curves_;
    QPointer<QGraphicsView> view_;

    QPolygonF polyline_;
    QVector<QPolygonF> lines_;
    // The inputs of the curves in the group; none before the first redraw.
    Inputs builtFrom_;
    bool built_ = false;
};

} // namespace Carto
} // namespace Orbiscan
