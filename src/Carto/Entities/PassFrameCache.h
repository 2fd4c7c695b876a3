#pragma once

#include <MyTime.h>

#include <QQuaternion>
#include <QVector3D>
#include <QtGlobal>

#include <array>

namespace Orbiscan {
namespace Geometry {
class ProjectableFrame;
}
namespace Carto {

/*!
 * The position and orientation that an entity's data gave its frame at a few instants, kept
 * for one pass of the updater. Within a pass every visible track brings the frames on its path
 * to the same instants (the current time, its window's ends, the sampling grid's new
 * instants): the frame of the body the satellites go round, computed once per instant, serves
 * all their tracks, and a satellite's own frame at the current time serves the return of its
 * track's path to that time. Outside a pass nothing is kept or found: data that change between
 * passes (a streamed datum) are read afresh. GUI thread only.
 */
class PassFrameCache
{
public:
    /*!
     * Gives \a frame the position and orientation kept for \a instant in the pass under way.
     * \return false, \a frame untouched, when none is kept
     */
    bool restore(const MyTime& instant, Geometry::ProjectableFrame& frame) const;
    //! The position kept for \a instant in the pass under way, or null when none is.
    const QVector3D* positionAt(const MyTime& instant) const;
    /*!
     * Keeps what the frame was given at \a instant for the pass under way, in place of the
     * oldest instant kept; a null \a position or \a orientation was not set.
     */
    void store(const MyTime& instant, const QVector3D* position, const QQuaternion* orientation);

private:
    struct Frame
    {
        MyTime instant;
        QVector3D position;
        QQuaternion orientation;
        bool positioned = false;
        bool oriented = false;
    };
    //! The frame kept for \a instant in the pass under way, or null.
    const Frame* find(const MyTime& instant) const;
    // A handful of instants covers a pass: the tracks ask for them in the same order, one
    // track after the other.
    static constexpr int capacity = 8;
    std::array<Frame, capacity> frames_{};
    int count_ = 0;
    int oldest_ = 0;
    quint64 pass_ = 0;
};

} // namespace Carto
} // namespace Orbiscan
