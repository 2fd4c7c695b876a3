#pragma once

#include "Carto/Sensors/Sensor.h"
#include "Carto/Sensors/SensorContour3D.h"

#include <CommonSensorSatellite.h>
#include <MyTime.h>

#include <QList>
#include <QObject>
#include <QVector2D>

#include <memory>

// Lets a cast by name reach the library's parts and the sensor part of a satellite sensor.
Q_DECLARE_INTERFACE(CommonSensor, "CommonSensor")
Q_DECLARE_INTERFACE(CommonSensorSatellite, "CommonSensorSatellite")
Q_DECLARE_INTERFACE(Orbiscan::Carto::Sensor, "Sensor")

namespace Orbiscan {
namespace Graphics {
class ItemLifeGuard;
class SensorTrace;
class SurfaceItem;
} // namespace Graphics
namespace Carto {

/*!
 * A sensor on a satellite component. In the surface view its contour is the footprint of the
 * field of view on its body (the limb when the whole body sits in the field of view); in the
 * other views the directions pushed very far away. Its swath trace, when the properties give
 * a trace duration, collects the successive footprints.
 *
 * Life: created by the factory; hung by its component, then init once by it (the contour item
 * and the trace built hidden); the project's switches show them. The contour is computed at
 * most once per graphics time. The items belong to the scene.
 */
class SensorSatellite : public QObject, public CommonSensorSatellite, public Sensor
{
    Q_OBJECT
    Q_INTERFACES(CommonSensor CommonSensorSatellite Orbiscan::Carto::Sensor)

public:
    explicit SensorSatellite(CommonProject* project);
    ~SensorSatellite() override;

    /*!
     * \throws MyException "Azimuth-Elevation sensor not available for satellites" (after the
     * registration), "Invalid UpdatableMode for SensorSatellite" above the zenith view
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Computes the contour (once per time), feeds the trace and refreshes the shown contour.
    void updateGraphics(const MyTime& time) override;

    bool isVisible() const override;
    //! Shows or hides the contour item; the flag is kept for isContourVisible.
    void setContourVisible(bool visible) override;
    //! Fills the contour item or not, and shows or hides the trace; the flag is kept for isSurfaceVisible.
    void setSurfaceVisible(bool visible) override;

    //! The trace's painting mode (1: cut into sections along the motion); nothing without trace.
    void setTraceMode(int mode);

    const SensorContour3D& getContour() const { return contour_; }
    Graphics::SurfaceItem* getContourItem() const { return contourItem_; }
    Graphics::SensorTrace* getTrace() const { return trace_; }
    //! How many times the contour was computed (one per distinct graphics time).
    int getContourComputationCount() const { return computations_; }

    /*!
     * The footprint walk over the directions along \a path (sensor rotation to the body's
     * centre), with refinements at the limb crossings and limb arcs between them; appends
     * to \a points and tells whether any ray hit.
     */
    bool traceFootprintOnBody(Geometry::GeometricalPath& path, QVector<QVector3D>& points) const;
    //! Whether the body's centre lies inside the field of view.
    bool isBodyInFieldOfView(const Geometry::GeometricalPath& path) const;

protected slots:
    void slotOnProjectionChanged();

private:
    void setupContour(UpdatableMode mode);
    void createItems(Graphics::Scene* scene);
    void createTrace(Graphics::Scene* scene);
    void computeFootprintContour();
    void computeFarContourPoints();
    void updateTrace(const MyTime& time);
    QVector2D motionDirection(const MyTime& time, const MyTime& later);
    QList<QVector3D> limbArc(const QVector3D& a, const QVector3D& b, const Geometry::GeometricalPath& path) const;
    QVector3D limbStartPoint(const Geometry::GeometricalPath& path) const;
    double bodyRadius() const;

    void (SensorSatellite::*contourComputation_)() = nullptr;
    MyTime lastGraphicsTime_ = MyTime::_origin__;
    bool hasGraphicsTime_ = false;
    Graphics::SensorTrace* trace_ = nullptr;
    Graphics::SurfaceItem* contourItem_ = nullptr;
    SensorContour3D contour_;
    int computations_ = 0;
    Geometry::Transform* contourParent_ = nullptr;
    std::unique_ptr<Graphics::ItemLifeGuard> contourGuard_;
    std::unique_ptr<Graphics::ItemLifeGuard> traceGuard_;
};

} // namespace Carto
} // namespace Orbiscan
