#pragma once

#include "Carto/Entities/PassFrameCache.h"
#include "Carto/Entities/PlaceAhead.h"
#include "Carto/PlaceReport.h"
#include "Carto/SceneReference.h"
#include "Carto/Updatable.h"
#include "Geometry/ProjectableCOG.h"

#include <CommonComponent.h>

#include <vector>

class CommonFileCcsds;
class CommonOrientation;
class CommonPosition;

namespace Orbiscan {
namespace Geometry {
class Rotation;
}
namespace Carto {

/*!
 * A part of a satellite: a frame of the geometrical tree that follows its position and
 * orientation data, pivoting about its centre of gravity. The main component carries the
 * satellite's orbit and attitude; sub-components and sensors hang in its own axes. It draws
 * nothing. As the scene reference of the sky and nadir views it installs a directional
 * coordinate system around itself; in the nadir view it adds a rotation, under its position,
 * that keeps the view looking at the centre of the body below.
 *
 * Life: created by the factory while the project file is read; setReferenceMode at most once
 * (the reference only), init once by its satellite or parent component, then a geometry pass on
 * every tick and whenever a path through it is brought to a time. It reaches its sensors and
 * sub-components through their interfaces, so parts still of the library's class are skipped.
 */
class Component : public CommonComponent, public SceneReference, public Updatable, public Geometry::ProjectableCOG
{
public:
    explicit Component(CommonProject* project);
    ~Component() override;

    /*!
     * Registers the component, loads its data, sets its centre of gravity (metres to km) and,
     * except in the zenith view, initialises its sensors and sub-components.
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    //! Every mode is accepted; the nadir view roots the tree at a rotation of its own.
    void setReferenceMode(UpdatableMode mode) override;
    //! Also true when the nadir rotation is the root.
    bool isRoot() const override;
    //! Hangs the component under \a parent, its sub-components and sensors in its own axes.
    void setParentTransform(Geometry::Transform* parent) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    /*!
     * Position (metres unless the data are in km) and orientation at the time; the nadir
     * rotation keeps its last orientation when the motion gives no defined axes. Outside the
     * span of its position file the component has no place.
     */
    void updateGeometry(const MyTime& time) override;
    /*!
     * Where \a time lies against the span of the position file: -1 before its first usable
     * instant, 1 after its last, 0 within. 0 also for a position that is not read from a file,
     * and for a file that cannot be read, which has no span to compare with.
     */
    int positionDataSide(const MyTime& time) const;

    //! The nadir view's rotation; null unless the component is its reference.
    Geometry::Rotation* getNadirRotation() const { return nadirRotation_; }

    //! The files that a reading ahead reads (null for a constant), each with its data's generation.
    struct FrameSources
    {
        const CommonFileCcsds* positionFile = nullptr;
        quint64 positionGeneration = 0;
        const CommonFileCcsds* orientationFile = nullptr;
        quint64 orientationGeneration = 0;

        bool operator==(const FrameSources& other) const;
        bool operator!=(const FrameSources& other) const { return !(*this == other); }
    };
    /*!
     * Whether the geometry pass's reading of the data may be done ahead, on another thread
     * (readFramesAhead): a position and an orientation (if any) given as a constant or by a
     * loaded data file, the orientation as a quaternion, no nadir rotation. \a sources gets the
     * files read then. GUI thread.
     */
    bool framesReadAhead(FrameSources* sources) const;
    /*!
     * Reads the position and orientation at each of \a instants and keeps them for the pass
     * under way, where the geometry pass finds them; an instant whose data give no place is
     * left to the pass. Nothing is read when the data are no longer those of \a sources
     * (framesReadAhead's answer, generations included: a file reloaded, replaced or dropped
     * since). Any thread, while the GUI thread waits; no other thread may read those files
     * meanwhile.
     * \return how many instants were kept, or -1 when the sources changed
     */
    int readFramesAhead(const std::vector<MyTime>& instants, const FrameSources& sources);
    /*!
     * The position kept for \a instant in the pass under way (read ahead, or by a pass at that
     * instant), when it places the component.
     * \return false, \a position untouched, otherwise
     */
    bool placeKeptAt(const MyTime& instant, QVector3D* position) const;
    /*!
     * Keeps the scene position at \a instant worked out ahead for the pass numbered \a pass
     * (FramePrefetch) as getScenePosition would work it out once the pass brought the frame
     * there. Any thread, while the GUI thread waits for it.
     */
    void keepScenePositionAhead(const MyTime& instant, const Geometry::SceneCoord& point, quint64 pass);
    //! The one kept ahead while the frame holds that instant, brought there by this pass; else worked out.
    Geometry::SceneCoord getScenePosition() const override;

private:
    //! framesReadAhead, with the position and orientation (null: none) it found, where it is true.
    bool readAheadParts(FrameSources* sources, CommonPosition** position, CommonOrientation** orientation) const;
    Geometry::Rotation* nadirRotation_ = nullptr;
    // A satellite's track brings the main component back to the current time after sampling
    // its window, at which the updater's geometry pass computed the frame already.
    PassFrameCache frames_;
    PlaceReport placeReport_;
    // The instant the frame was last brought to by a geometry pass, and that pass (0: none, or
    // the frame set otherwise since).
    MyTime heldInstant_;
    quint64 heldPass_ = 0;
    PlaceAhead sceneAhead_;
};

} // namespace Carto
} // namespace Orbiscan
