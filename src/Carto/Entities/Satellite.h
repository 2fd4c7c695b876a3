#pragma once

#include "Carto/Entities/Trackable.h"
#include "Carto/Entities/VisibilityCircleContainer.h"
#include "Carto/Updatable.h"
#include "Geometry/Projectable.h"

#include <CommonSatellite.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class CommonPosition;
class CommonValue;

// Lets a cast by name reach the library's part of a satellite.
Q_DECLARE_INTERFACE(CommonSatellite, "CommonSatellite")

namespace Orbiscan {
namespace Geometry {
class GeometricalPath;
}
namespace Graphics {
class AxesItem;
class IconItem;
class ItemLifeGuard;
class Scene;
} // namespace Graphics
namespace Carto {

class Body;
class Component;
class Frame;
class PassWarnings;
class Track;
class Updater;

/*!
 * A satellite of the project on the map: an icon at its projected position (on a body map the
 * sub-satellite point), turned along the motion when its positions were given in geographic
 * coordinates; its own, inertial and local orbital (Q, S, W) axes on request; its visibility
 * circles (in its circle container) and its track. The satellite has no frame of its own: its
 * place and attitude are those of its main component, under which it forwards its place in the
 * geometrical tree, as it does to its eclipse circle.
 *
 * Life: created by the factory while the project file is read, with no items; its body hangs
 * it in the tree, then initialises it (registered for the graphics pass, the main component,
 * its frame and the eclipse circle initialised, geographic positions rewritten as cartesian on
 * the orbital body, the items created); a trackable satellite then gets its track set up by a
 * track helper. The items belong to the scene; the satellite never deletes them.
 *
 * A satellite without main component (of the program's class) has no place: it builds no
 * items, registers nothing, holds no reference and is not trackable. The eclipse circle and
 * the sensors are reached through their interfaces (Updatable, Projectable, ProjectableFrame),
 * so parts still of the library's class are skipped.
 */
class Satellite : public QObject,
                  public CommonSatellite,
                  public VisibilityCircleContainer,
                  public Updatable,
                  public Trackable,
                  public Geometry::Projectable
{
    Q_OBJECT
    Q_INTERFACES(CommonSatellite Orbiscan::Carto::VisibilityCircleContainer Orbiscan::Carto::Updatable
                     Orbiscan::Carto::Trackable)

public:
    explicit Satellite(CommonProject* project);
    ~Satellite() override;

    /*!
     * Registers the satellite, initialises its main component (centre-of-gravity mode 0: the
     * positions give the place of the centre of gravity), the frame its geometry is expressed
     * in and its eclipse circle, rewrites geographic positions and creates the items.
     * \throws MyException of the rewrite (convertGeographicData) and of the component's data
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    //! Hangs the main component (through its geometry's frame when it names one) and the eclipse circle.
    void setParentTransform(Geometry::Transform* parent) override;
    //! The scene position of the main component's frame; (0, 0) without main component.
    Geometry::SceneCoord getScenePosition() const override;
    //! The main component's position transform; null without main component.
    Geometry::Transform* getTransform() override;
    //! Whether the main component has a place; true without main component.
    bool hasPlace() const override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Moves (and for geographic positions turns) the icon, and places the visible axes.
    void updateGraphics(const MyTime& time) override;
    //! Reports the span of the buffered streamed positions (sigUpdateStreamBoundaries).
    void updateStreamData() override;
    bool isTrackable() override;
    /*!
     * Bounds and window (two hours on each side) by the position's source: the file's dates,
     * the project's span, or a stream followed from the origin instant; then the colours of the
     * colour file and the icon's drags along the track.
     * \throws MyException "Case not implemented in %1" for another source, and the colour file's errors
     */
    void setupTrack(Track* track, Updater* updater) override;
    //! The stream window of every streamed value of the satellite, at least two hours.
    void setStreamWindow(const MyDuration& window) override;

    void setSubPointVisible(bool visible);
    //! Valid after init.
    void setSatelliteAxesVisible(bool visible);
    void setInertialAxesVisible(bool visible);
    void setQSWAxesVisible(bool visible);
    bool isSubPointVisible() const { return subPointVisible_; }
    bool isSatelliteAxesVisible() const { return satelliteAxesVisible_; }
    bool isInertialAxesVisible() const { return inertialAxesVisible_; }
    bool isQSWAxesVisible() const { return qswAxesVisible_; }

    /*!
     * The altitude (km) above the orbital body: the satellite's position carried into the
     * body-fixed frame and converted by the body's coordinate system. 0 without main component
     * or without an initialised orbital body.
     */
    double getAltitude() const;
    /*!
     * Whether the main component (its nadir rotation included) or a sensor of any of the
     * satellite's components is the root of the geometrical tree; answered once, then kept.
     */
    bool holdsSceneReference();

    /*!
     * Rewrites the position data, given as latitude, longitude (degrees) and altitude, as
     * cartesian km in the orbital body's frame: a constant value, or every line of the data
     * file as loaded for this run (altitude in metres there); the file on disk is not written.
     * The file's open mode is back to reading whatever happens; the coordinate kind becomes
     * cartesian once every line is rewritten.
     * \throws MyException "Cannot convert non cartesian coordinates" for a position that is
     * not geographic, "Geographic coordinates not handled in STREAM mode" for another source,
     * "Cannot convert geographic coordinates without an orbital body" when the orbital body
     * has no coordinate system, and the file's errors
     */
    void convertGeographicData();

    //! Nothing: a satellite keeps its place in the tree while the library moves it.
    void beforeParentPartChange(CommonProjectPart* newParent) override;
    void afterParentPartChange(CommonProjectPart* oldParent) override;

    //! The main component, when it is of the program's class; null otherwise.
    Component* getMainComponentFrame() const;
    //! Whether the positions were geographic and have been rewritten (the icon is then turned).
    bool hasGeographicPosition() const { return geographicPosition_; }
    Graphics::IconItem* getIcon() const { return icon_; }
    Graphics::AxesItem* getSatelliteAxes() const { return satelliteAxes_; }
    Graphics::AxesItem* getInertialAxes() const { return inertialAxes_; }
    Graphics::AxesItem* getQSWAxes() const { return qswAxes_; }

signals:
    void sigUpdateStreamBoundaries(MyTime startDate, MyTime endDate);

protected slots:
    void slotUpdateIconTooltip();

private:
    CommonPosition* position() const;
    //! The orbital body when it is of the program's class and has its coordinate system.
    Body* orbitalBody() const;
    void createItems(Graphics::Scene* scene);
    Graphics::AxesItem* createAxes(Graphics::Scene* scene, const QString& x, const QString& y, const QString& z,
                                   bool visible, Graphics::AxesItem** slot);
    //! Moves (and turns) the icon to the satellite's place at \a time, the pass's.
    void placeIcon(const MyTime& time);
    void turnIcon(const MyTime& time);
    void placeAxes(const MyTime& time);
    //! Shows the icon and the axes by their switches while the satellite has a place, else hides them.
    void showPlaced(bool placed);
    /*!
     * Tells that the time lies beyond an end of the position file: once for each end, on a line
     * of its own or with the other satellites of the pass beyond their files (PassWarnings).
     */
    void reportMissingData(const MyTime& time);
    //! The warning of missing orbit data, for a satellite or many (PassWarnings::Kind).
    class MissingDataWarning;

    bool subPointVisible_ = false;
    bool satelliteAxesVisible_ = false;
    bool inertialAxesVisible_ = false;
    bool qswAxesVisible_ = false;
    bool placed_ = true;
    // The ends of the position file beyond which the time was said to lie: 1 before, 2 after.
    int missingDataSaid_ = 0;
    // The updater's, from init: the warnings many satellites may give in one pass.
    PassWarnings* passWarnings_ = nullptr;
    Graphics::IconItem* icon_ = nullptr;
    std::unique_ptr<Graphics::ItemLifeGuard> iconGuard_;
    Graphics::AxesItem* satelliteAxes_ = nullptr;
    Graphics::AxesItem* inertialAxes_ = nullptr;
    Graphics::AxesItem* qswAxes_ = nullptr;
    QList<CommonValue*> streamValues_;
    bool streamValuesGathered_ = false;
    bool holdsSceneReference_ = false;
    bool sceneReferenceChecked_ = false;
    bool geographicPosition_ = false;
    //! The time of the last graphics pass, at which a hidden icon is placed when shown.
    MyTime lastPassTime_;
    std::vector<std::unique_ptr<Graphics::ItemLifeGuard>> axesGuards_;
    // Kept from init for the passes: the library finds its parts by a search.
    Component* mainFrame_ = nullptr;
    // From the satellite to the root, recorded once for the icon's turns; dropped when the
    // satellite is hung elsewhere.
    std::unique_ptr<Geometry::GeometricalPath> turnPath_;
};

} // namespace Carto
} // namespace Orbiscan
