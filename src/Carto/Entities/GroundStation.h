#pragma once

#include "Carto/SceneReference.h"
#include "Carto/Updatable.h"
#include "Geometry/PartiallyVisible.h"
#include "Geometry/ProjectableFrame.h"

#include <CommonGroundStation.h>

#include <QPointer>

namespace Orbiscan {
namespace Geometry {
class CoordSystem;
}
namespace Graphics {
class IconItem;
}
namespace Carto {

class Body;

/*!
 * A fixed place on a body with a local frame of its own (x north, y west, z up), drawn as a
 * named icon that hides while the observer is below the station's horizontal plane. In the
 * zenith view the reference station roots the tree at its local frame and maps the sky through
 * a unit sphere whose longitude runs the other way (elevation and azimuth). Its sensors hang
 * below its local frame.
 *
 * Life: created by the factory; setReferenceMode for the zenith reference; setParentTransform
 * and init by its body (init fixes the position and axes once), then the observer. The icon
 * starts hidden and shows once a command turns the station's icon switch on. The sensors are
 * reached through their interfaces (Projectable, Updatable, StationSensorSettings); a station
 * without a main sensor initialises none.
 */
class GroundStation : public CommonGroundStation,
                      public Updatable,
                      public Geometry::ProjectableFrame,
                      public Geometry::PartiallyVisible,
                      public SceneReference
{
public:
    explicit GroundStation(CommonProject* project);
    ~GroundStation() override;

    /*!
     * Fixes the position and the local axes, builds the icon unless the station is the zenith
     * reference, and initialises the sensors where the view allows it.
     * \throws MyException "Ground Station is not attached to any body." before anything else,
     * "Invalid UpdatableMode for GroundStation" for a mode above the zenith view
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    //! Hangs the station under \a parent and its sensors below its local frame.
    void setParentTransform(Geometry::Transform* parent) override;
    //! \throws MyException "Ground Station is not attached to any body." without a body
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Moves the icon, tests the horizon, and shows the icon by the switches.
    void updateGraphics(const MyTime& time) override;
    //! \throws MyException "Invalid reference mode for GroundStation" for a mode other than zenith
    void setReferenceMode(UpdatableMode mode) override;

    /*!
     * Kind 0: the own icon switch; 1: the own label switch; 2 and 3: the body's icon and label
     * switches (\a bodyEnabled), leaving the own switches. Other kinds act as 0.
     */
    void setVisibility(int kind, bool enabled, bool bodyEnabled);
    //! The own icon and label switches (kinds 0 and 1), whatever the body's switches say.
    bool isIconSwitchOn() const { return iconSwitch_; }
    bool isLabelSwitchOn() const { return labelSwitch_; }

    double getLatitude() const { return latitude_; }
    double getLongitude() const { return longitude_; }
    //! Kilometres.
    double getAltitude() const { return altitude_; }
    Graphics::IconItem* getItem() const { return item_.data(); }
    bool isBelowHorizon() const { return belowHorizon_; }

protected:
    Geometry::GeometricalPath* createVisibilityPath() override;

private:
    Body* body() const;
    void placeOnBody(const Body& owner);
    void initSensors(Graphics::Scene* scene, Updater* updater);
    void createGraphics(Graphics::Scene* scene);
    bool bodyStations() const;

    double latitude_ = 0.0;
    double longitude_ = 0.0;
    double altitude_ = 0.0;
    // The scene may delete its items first when it goes before the project.
    QPointer<Graphics::IconItem> item_;
    bool belowHorizon_ = false;
    bool iconSwitch_ = true;
    bool labelSwitch_ = true;
    Geometry::CoordSystem* skyCoordSystem_ = nullptr;
};

} // namespace Carto
} // namespace Orbiscan
