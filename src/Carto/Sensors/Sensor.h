#pragma once

#include "Carto/Entities/MaskSwitches.h"
#include "Carto/PlaceReport.h"
#include "Carto/SceneReference.h"
#include "Carto/Updatable.h"
#include "Geometry/ProjectableFrame.h"

#include <CommonSensor.h>

#include <QVector3D>
#include <QVector>

#include <memory>

namespace Orbiscan {
namespace Geometry {
class GeometricalPath;
class Transform;
} // namespace Geometry
namespace Carto {

class Body;
class ComputeSection;
class SensorContour3D;

//! The number of field-of-view sections of every sensor (128 at start).
extern unsigned sensorSectionCount;
//! Fewer sections would not close a ring that the items can cut at the seams.
constexpr unsigned minimumSensorSectionCount = 16;
//! A bound on what one broker line may make every sensor allocate and cast at each update.
constexpr unsigned maximumSensorSectionCount = 4096;

/*!
 * What satellite and station sensors share: the field of view as a closed fan of unit
 * directions in the sensor's own frame (boresight +x), built by the section computer of the
 * aperture type; rays cast along them onto the sensor's body; the far contour of the sky
 * views; the switches of the sensor's masks; and the reference role of the sensor view, where
 * the sensor's rotation roots the tree.
 *
 * Life: created by the factory; setParentTransform by its component or station, then init
 * once (registered, data loaded, directions built); the geometry pass moves the frame at
 * every tick. The sensor never deletes its masks (the project's) nor its items (the scene's).
 */
class Sensor : public virtual CommonSensor,
               public Updatable,
               public Geometry::ProjectableFrame,
               public SceneReference,
               public MaskSwitches
{
public:
    ~Sensor() override;

    /*!
     * Registers the sensor and its streamed geometry, loads the data, builds the directions
     * and, in the zenith view, initialises the masks (their exceptions pass through).
     * \throws MyException "Not implemented !" for an unknown aperture type
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    //! Position (metres to km) and attitude, turned so that the boresight is the attitude's +z.
    void updateGeometry(const MyTime& time) override;

    //! Whether the sensor's main item exists and is shown.
    virtual bool isVisible() const = 0;
    virtual bool isContourVisible() const { return contourVisible_; }
    virtual bool isSurfaceVisible() const { return surfaceVisible_; }
    virtual void setContourVisible(bool visible) { contourVisible_ = visible; }
    virtual void setSurfaceVisible(bool visible) { surfaceVisible_ = visible; }

    /*!
     * Roots the tree at the sensor's rotation and maps directions seen from the sensor.
     * \throws MyException "Invalid reference mode for SensorSatellite" for a mode other than the sensor view
     */
    void setReferenceMode(UpdatableMode mode) override;
    //! Hangs the sensor under \a parent and its masks below its rotation.
    void setParentTransform(Geometry::Transform* parent) override;

    /*!
     * New directions for \a count sections, clamped to the bounds above; the contours follow
     * at the next update.
     * \throws MyException "Not implemented !" for an unknown aperture type; the old
     * directions stay
     */
    void recomputeSections(unsigned count);
    const QVector<QVector3D>& getSectionDirections() const { return sectionDirections_; }
    ComputeSection* getSectionComputer() const { return sectionComputer_.get(); }

    /*!
     * Casts \a direction (sensor frame) along \a path (from the sensor's rotation to the body's
     * frame) onto the body's surface raised by \a altitude, the farther crossing when \a far.
     * A hit writes the point into \a out and returns true; a miss writes the turned direction
     * and returns false (also without body or coordinate system).
     */
    bool castRay(const QVector3D& direction, Geometry::GeometricalPath* path, QVector3D* out, double altitude,
                 bool far) const;

    //! Stores the all-masks switch and re-applies each mask's own switch.
    void setMasksVisible(bool visible);
    bool isMasksVisible() const override { return masksVisible_; }
    //! Stores the all-mask-labels switch and re-applies each mask's label switch.
    void setMaskTextsVisible(bool visible);
    bool isMaskTextsVisible() const override { return maskTextsVisible_; }

    //! The program's body the sensor belongs to; null before init or when there is none.
    Body* getSensorBody() const { return body_; }

protected:
    explicit Sensor(CommonProject* project);

    //! The directions pushed very far away, in the root transform's frame, into \a contour.
    void computeFarContour(SensorContour3D& contour);
    //! The project's root transform; null when the project is not the program's.
    Geometry::Transform* projectRoot() const;
    //! The body the sensor belongs to, looked up when init has not run yet.
    Body* lookUpBody() const;
    //! setVisibility(kind, getVisibility(kind)) on every mask point, line and surface.
    void reapplyMaskSwitch(int kind);

    Body* body_ = nullptr;
    bool masksVisible_ = false;
    bool maskTextsVisible_ = false;
    bool contourVisible_ = false;
    bool surfaceVisible_ = false;
    std::unique_ptr<ComputeSection> sectionComputer_;
    QVector<QVector3D> sectionDirections_;
    PlaceReport placeReport_;
};

} // namespace Carto
} // namespace Orbiscan
