#pragma once

#include <MyDuration.h>

#include <QObject>

namespace Orbiscan {
namespace Carto {

class Track;
class Updater;

/*!
 * An entity that can leave a track on the map: a body or a satellite. The implementing class
 * must also be a QObject with the signal sigUpdateStreamBoundaries(MyTime, MyTime), emitted
 * with the time span of its buffered streamed positions; the track helper connects it to the
 * track by signature.
 */
class Trackable
{
public:
    virtual ~Trackable();

    //! False when the entity carries the scene reference: a track of the root means nothing.
    virtual bool isTrackable() = 0;
    /*!
     * Sets the track's bounds and window from the source of the entity's positions, loads the
     * track's colours and lets the entity's icon drag along the track.
     * \throws MyException for a source the entity cannot track, or a colour file that fails
     */
    virtual void setupTrack(Track* track, Updater* updater) = 0;
    //! How far back the entity keeps its streamed values.
    virtual void setStreamWindow(const MyDuration& window) = 0;
};

} // namespace Carto
} // namespace Orbiscan

Q_DECLARE_INTERFACE(Orbiscan::Carto::Trackable, "Trackable")
