#pragma once

#include "Carto/Entities/StationSensorSettings.h"
#include "Carto/Sensors/Sensor.h"
#include "Carto/Sensors/SensorContour3D.h"

#include <CommonSensorStation.h>

#include <QList>

#include <memory>
#include <vector>

namespace Orbiscan {
namespace Graphics {
class ItemLifeGuard;
class SurfaceItem;
} // namespace Graphics
namespace Carto {

/*!
 * A sensor of a ground station. In the surface view its field of view cuts the body's surface
 * raised by the fixed altitude, or by the altitudes of the listed satellites: a filled surface
 * at the highest and, with two satellites or more, a dashed outline at the lowest. In the
 * other views the directions pushed very far away.
 *
 * Life: created by the factory; the station hangs it below its frame, gives the further
 * sensors its main sensor's contour settings, then calls init once. Both items start without
 * outline or fill; the sensor's and its body's switches show them. The items belong to the
 * scene.
 */
class SensorStation : public CommonSensorStation, public Sensor, public StationSensorSettings
{
public:
    explicit SensorStation(CommonProject* project);
    ~SensorStation() override;

    /*!
     * \throws MyException "Invalid UpdatableMode for SensorStation" above the zenith view,
     * "Only sensors belonging to RefObject should be instantiated" in the zenith view for a
     * station that is not the reference (both before anything is registered)
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Recomputes and projects the contours while the first item exists.
    void updateGraphics(const MyTime& time) override;

    bool isVisible() const override;
    //! Stores the flag; the outlines show while it and the body's station-sensor contour switch are on.
    void setContourVisible(bool visible) override;
    //! Stores the flag; the first surface is filled while it and the body's surface switch are on.
    void setSurfaceVisible(bool visible) override;
    void setParentTransform(Geometry::Transform* parent) override;

    //! Takes the altitude mode, the fixed altitude and the satellite list of \a source.
    void copyContourSettings(const SensorStation& source);
    void copyContourSettingsFrom(const CommonSensorStation& main) override;

    const QList<SensorContour3D>& getContours() const { return contours_; }
    Graphics::SurfaceItem* getSurfaceItem() const { return surfaceItem_; }
    Graphics::SurfaceItem* getSecondSurfaceItem() const { return secondSurfaceItem_; }

private:
    void setupContours(UpdatableMode mode);
    void createItems(Graphics::Scene* scene);
    void computeContoursAtAltitudes();
    void computeContourAtAltitude(int index, double altitude);
    void computeFarContourPoints();
    Graphics::SurfaceItem* newSurfaceItem(Graphics::Scene* scene, Graphics::SurfaceItem** slot);
    //! The body's switch for station sensors; true when the sensor has no body of the program.
    bool bodySwitch(bool contours) const;

    void (SensorStation::*contourComputation_)() = nullptr;
    QList<SensorContour3D> contours_;
    Graphics::SurfaceItem* surfaceItem_ = nullptr;
    Graphics::SurfaceItem* secondSurfaceItem_ = nullptr;
    std::vector<std::unique_ptr<Graphics::ItemLifeGuard>> guards_;
};

} // namespace Carto
} // namespace Orbiscan
