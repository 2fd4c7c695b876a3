#pragma once

#include "Carto/Entities/PassFrameCache.h"
#include "Carto/Entities/Trackable.h"
#include "Carto/Entities/VisibilityCircleContainer.h"
#include "Carto/PlaceReport.h"
#include "Carto/SceneReference.h"
#include "Carto/Updatable.h"
#include "Geometry/ProjectableCOG.h"
#include "Graphics/IconItem.h"

#include <CommonBody.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QList>
#include <QObject>
#include <QPointer>

class CommonValue;
class CommonVisibilityCircle;

// Lets a cast by name reach the library's part and the frame of a body.
Q_DECLARE_INTERFACE(CommonBody, "CommonBody")
Q_DECLARE_INTERFACE(Orbiscan::Geometry::ProjectableCOG, "Geometry::ProjectableCOG")

namespace Orbiscan {
namespace Geometry {
class CoordSystem;
class ProjectableFrame;
} // namespace Geometry
namespace Graphics {
class Scene;
}
namespace Carto {

class PlanetographicGrid;
class Terminator;
class Track;
class Updater;

/*!
 * A celestial body of the project. It is a node of the geometrical tree that follows its
 * position and orientation data: its satellites, clusters and child bodies hang under its
 * position (its centre, the parent's axes), its surface entities and its grid under its
 * body-fixed frame. The surface view's reference body installs its coordinate system and its
 * background layers; any other body is drawn as an icon whose tooltip gives its sub-point. A
 * body is trackable unless it carries the scene reference.
 *
 * Life: created by the factory while the project file is read; setReferenceMode on the
 * surface reference (once), then init once, the track set-up through a track helper, and
 * setChildrenObserver; then the updater's passes. The body reaches its children through their
 * interfaces (Updatable, Projectable, PartiallyVisible), so a child still of the library's
 * class is skipped. It owns the terminators drawn on it and initialises them after its other
 * entities; the circles that belong to the body itself are in its circle container.
 */
class Body : public QObject,
             public CommonBody,
             public SceneReference,
             public VisibilityCircleContainer,
             public Updatable,
             public Trackable,
             public Geometry::ProjectableCOG
{
    Q_OBJECT
    Q_INTERFACES(CommonBody Orbiscan::Carto::SceneReference Orbiscan::Carto::VisibilityCircleContainer
                     Orbiscan::Carto::Updatable Orbiscan::Carto::Trackable Orbiscan::Geometry::ProjectableCOG)

public:
    /*!
     * The per-body switches of its surface entities, read and written by the project's display
     * slots, the part-visibility state and the surface entities; the body never reads them.
     */
    struct SurfaceSwitches
    {
        bool pois = false;
        bool poiLabels = false;
        bool regions = false;
        bool regionLabels = false;
        bool regionContours = false;
        bool regionFills = false;
        bool stations = false;
        bool stationLabels = false;
        bool stationSensorContours = false;
        bool stationSensorSurfaces = false;
    };

    explicit Body(CommonProject* project);
    ~Body() override;

    /*!
     * Loads the geometry, builds the coordinate system, the icon or the layers, registers the
     * body and initialises its entities.
     * \throws MyException "Invalid scene in %1" without scene (nothing is built)
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    /*!
     * Makes the body-fixed frame the root of the geometrical tree (surface view only).
     * \throws MyException "Invalid reference mode for Body" for a mode other than the surface,
     * and for a body unknown to the catalogue whose ephemeris is not customised
     */
    void setReferenceMode(UpdatableMode mode) override;
    //! Hangs the body's centre under \a parent, and its children under the body.
    void setParentTransform(Geometry::Transform* parent) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    //! \throws MyException "Invalid UpdatableMode for Body" for a mode above the zenith view
    int getUpdateFlags(UpdatableMode mode) const override;
    void updateGeometry(const MyTime& time) override;
    //! Lets the texture layers follow the time and moves the icon to the body's centre.
    void updateGraphics(const MyTime& time) override;
    //! Reports the span of the buffered streamed positions (sigUpdateStreamBoundaries).
    void updateStreamData() override;
    bool isTrackable() override;
    //! \throws MyException "Case not implemented in %1" for a position source it cannot track
    void setupTrack(Track* track, Updater* updater) override;
    //! The stream window of every streamed value of the body, at least one hour.
    void setStreamWindow(const MyDuration& window) override;

    /*!
     * Gives the body's surface entities (and its grid) the observer they hide behind the body
     * from; nothing for the body that carries the reference.
     * \throws MyException "Invalid UpdatableMode for Body" for a mode above the zenith view
     */
    void setChildrenObserver(Geometry::ProjectableFrame* observer, UpdatableMode mode);
    /*!
     * A new terminator on this body for \a object, kept (and deleted) by the body; the caller
     * adds it to the circle container of the entity whose circle it is.
     * \throws MyException "Invalid CommonVisibilityCircle in %1" without \a circle
     */
    Terminator* createTerminator(Geometry::Projectable* object, CommonVisibilityCircle* circle, bool sunTerminator);
    const QList<Terminator*>& getTerminators() const { return terminators_; }
    //! Shows or hides the icon; the surface reference has none.
    void setIconVisible(bool visible);
    //! Shows or hides the planetographic grid, when the body has one.
    void setPlanetographicGridVisible(bool visible);
    //! The grid, built by init unless the body carries the zenith view's station; null before.
    PlanetographicGrid* getPlanetographicGrid() const { return grid_; }
    //! True in the zenith view when one of the body's ground stations is the root.
    bool hasReferenceStation() const { return referenceStation_; }

    SurfaceSwitches& switches() { return switches_; }
    const SurfaceSwitches& switches() const { return switches_; }
    //! The body's coordinate system, built by init; null before.
    Geometry::CoordSystem* getCoordSystem() const { return coordSystem_; }
    //! The icon, built by init for a body that does not carry the reference; null otherwise.
    Graphics::IconItem* getIcon() const { return icon_.data(); }

signals:
    void sigUpdateStreamBoundaries(MyTime startDate, MyTime endDate);
    void sigUpdateTexture(MyTime updateTime);

protected slots:
    void slotUpdateIconTooltip();

protected:
    //! Brings the position and orientation data in from their source (the catalogue or the project).
    void loadGeometry();
    void createIcon(Graphics::Scene* scene);
    //! The background layers of the surface view's reference.
    void createLayers(Graphics::Scene* scene);
    //! The body's planetographic grid, under its body-fixed frame.
    void createPlanetographicGrid(Graphics::Scene* scene, Updater* updater);
    //! The init of the body's satellites, clusters and surface entities.
    void initEntities(Graphics::Scene* scene, Updater* updater);

private:
    SurfaceSwitches switches_;
    bool referenceStation_ = false;
    QList<Terminator*> terminators_;
    Geometry::CoordSystem* coordSystem_ = nullptr;
    PlanetographicGrid* grid_ = nullptr;
    // The grid is registered with the updater, which outlives the body as a rule; it is
    // unregistered when the body goes, unless the updater went first.
    QPointer<Updater> gridUpdater_;
    // The scene may delete its items first when it goes before the project.
    QPointer<Graphics::IconItem> icon_;
    // The icon's own switch; the icon is shown by it while the body has a place.
    bool iconVisible_ = false;
    bool placed_ = true;
    QList<CommonValue*> streamedValues_;
    bool streamedValuesGathered_ = false;
    // Every track of a satellite of this body asks for its frame at the same instants.
    PassFrameCache frames_;
    PlaceReport placeReport_;
};

} // namespace Carto
} // namespace Orbiscan
