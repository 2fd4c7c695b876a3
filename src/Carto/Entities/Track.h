#pragma once

#include "Carto/TimeProvider.h"
#include "Carto/Updatable.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/SceneCoord.h"
#include "Graphics/CurveItemGroup.h"

#include <MyDuration.h>
#include <MyTime.h>

#include <QColor>
#include <QList>
#include <QMap>
#include <QPolygonF>
#include <QQuaternion>
#include <QVector>

#include <vector>

class CommonFileCcsds;
class CommonLineStyle;

namespace Orbiscan {
namespace Geometry {
class CoordSystem;
class Projectable;
class Projection;
} // namespace Geometry
namespace Carto {

class PassWarnings;

/*!
 * The step at which every track samples its entity's positions (100 s at start); the broker's
 * "TrackSamplingResolution" changes it through Track::setSamplingResolution. GUI thread only.
 */
extern MyDuration trackSamplingStep;

/*!
 * The path an entity leaves on the map around the current time: its scene positions at every
 * sampling step of a time window, drawn as polylines cut at the map's seams and coloured by a
 * time table of colours. Dragging along it (or along the entity's icon, which feeds its drags
 * to the curve group) asks for the time of the nearest sampled point.
 *
 * Life: built hidden by its owner (a track helper, or the star tracking); init registers it
 * with the updater and puts its curves in the scene; from then on every graphics pass of a
 * visible track draws its window. The instants sampled are the window's start and end, the
 * colour changes, and between them the instants of a grid that does not move with the time:
 * the multiples of the step from the track's lower bound (from the origin instant in stream
 * mode, where the bounds follow the buffered data). A pass thus shares every grid instant
 * with the previous one except those that entered or left the window: it keeps those
 * samples, and the pieces built from them (the same points give the same cuts), and samples
 * only the new instants and the two ends. The scene position at an instant depends only on
 * the instant, the entity's data and the map in force, so a move of the map's centre,
 * another projection or coordinate system, another step, stream mode (streamed data can
 * still change) or hiding the track drops the kept samples. stop takes it out of the updater
 * and the scene; the owner deletes it, before the scene (the curve group is a member, which a
 * scene would delete with its items).
 *
 * The drag relay is connected only while the track is both visible and draggable, and at
 * most once, so that one drag gives one time request and a hidden track asks nothing.
 */
class Track : public TimeProvider, public Updatable
{
    Q_OBJECT

public:
    //! What one polyline of the last graphics pass drew: scene points and their instants.
    struct Piece
    {
        QPolygonF points;
        QVector<MyTime> instants;
    };

    //! \param lineStyle width, pen style and (without colour table) colour; not owned, may be null
    Track(Geometry::Projectable* tracked, CommonLineStyle* lineStyle);
    ~Track() override;

    /*!
     * Registers the track and its time requests with the updater, adds the curves to the scene
     * and records the path from the tracked entity to the root.
     * \throws MyException "Error in geometrical tree" when the entity is not linked to the root
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Samples the window around the time and draws it; nothing while hidden.
    void updateGraphics(const MyTime& time) override;
    /*!
     * The scene positions at start, at the grid's instants between start and end (none when
     * they are no more than a step apart) and at end, cut at the seams.
     */
    virtual QList<Piece> sample(const MyTime& start, const MyTime& end);

    //! Takes the track out of the updater and the scene, and empties its curves.
    void stop(Updater* updater);

    void setBounds(const MyTime& start, const MyTime& end);
    //! In stream mode the window after keeps its value (the future is not streamed yet).
    void setWindow(const MyDuration& before, const MyDuration& after);
    void setStreamMode(bool streamMode);
    bool isStreamMode() const { return streamMode_; }
    /*!
     * Reads the colour table from a colour file: each line's colour from its instant on; a
     * later line of the same instant replaces the colour.
     * \throws MyException of the file
     */
    void loadColours(CommonFileCcsds* file);

    //! Shows or hides the curves; the drag relay follows.
    void setVisible(bool visible);
    bool isVisible() const;
    //! Whether drags along the track may ask for a time (true at start).
    void setDragEnabled(bool enabled);
    bool isDragEnabled() const { return dragEnabled_; }
    //! True while a drag along the track asks for a time.
    bool isDragRelayConnected() const { return relayConnected_; }

    /*!
     * The sampling step of every track becomes that many seconds from the next graphics pass;
     * values below 1 are ignored.
     */
    static void setSamplingResolution(int seconds);

    /*!
     * The most points one sampled stretch of a track holds (two more where its ends fall
     * between grid instants): a longer stretch is sampled at a wider step (its span over this
     * number), with one warning per window and step, so that a window of years at a one-second
     * step costs no more than this at each pass.
     */
    static constexpr int maximumSamples = 20000;
    //! The step at which a stretch from \a start to \a end is sampled, within maximumSamples.
    static MyDuration samplingStepFor(const MyTime& start, const MyTime& end);

    /*!
     * The drawn window around \a time (the lower bound stands for the origin instant), held
     * within the bounds; an empty window at the time when the bounds leave none.
     */
    void getTimeWindow(const MyTime& time, MyTime* start, MyTime* end) const;
    //! The node the track's samples start at: the tracked entity's transform.
    Geometry::Transform* sampledTransform() const;
    /*!
     * The instant of the point of \a pieces nearest to \a point, interpolated along their
     * segments; the first of equal distances wins.
     * \return false, \a instant untouched, when the pieces hold no segment
     */
    static bool closestInstant(const QList<Piece>& pieces, const Geometry::SceneCoord& point, MyTime* instant);

    const MyTime& getLowerBound() const { return lowerBound_; }
    const MyTime& getUpperBound() const { return upperBound_; }
    const MyDuration& getWindowBefore() const { return windowBefore_; }
    const MyDuration& getWindowAfter() const { return windowAfter_; }
    const QMap<MyTime, QColor>& getColours() const { return colours_; }
    const QList<Piece>& getSampledPieces() const { return sampledPieces_; }
    Graphics::CurveItemGroup* getCurveGroup() { return &curveGroup_; }

public slots:
    //! The bounds of the buffered streamed positions.
    void slotOnStreamBoundariesUpdated(MyTime startDate, MyTime endDate);
    //! Asks for the time of the track's point nearest to the drag position.
    void slotBringCloserOf(Geometry::SceneCoord lastScenePos);

private:
    void updateDragRelay();
    void addSegment(QList<Piece>& pieces, const Geometry::SceneCoord& a, const Geometry::SceneCoord& b,
                    const MyTime& ta, const MyTime& tb) const;
    //! An empty piece with room for \a room points.
    static Piece emptyPiece(int room);
    QColor lineColour() const;
    //! The scene position at \a instant: the previous pass's when it sampled that instant; not
    //! finite (a gap) when the data give the entity no place then.
    Geometry::SceneCoord positionAt(const MyTime& instant);
    //! Drops the previous pass's samples unless they still hold for the map in force.
    void checkKeptSamples();
    //! The instant the sampling grid counts its steps from.
    MyTime gridOrigin() const;

    //! A sample of a stretch and how far the stretch's pieces reached once it was added.
    struct Mark
    {
        MyTime instant;
        Geometry::SceneCoord point;
        int pieceCount;
        int lastPieceSize;
    };
    //! What one call of sample() in a graphics pass built, for the next pass to take up.
    struct Stretch
    {
        MyTime start;
        MyTime end;
        MyDuration step;
        MyTime origin;
        QList<Piece> pieces;
        std::vector<Mark> marks;
    };
    /*!
     * The previous pass's stretch on the same grid that overlaps \a start to \a end (the
     * same colour's part of the window); null when there is none.
     */
    Stretch* keptStretch(const MyTime& start, const MyTime& end, const MyDuration& step, const MyTime& origin);

    CommonLineStyle* lineStyle_;
    Geometry::Projectable* tracked_;
    MyTime lowerBound_ = MyTime::_origin__;
    MyTime upperBound_ = MyTime::_origin__;
    MyDuration windowBefore_ = MyDuration::_zero__;
    MyDuration windowAfter_ = MyDuration::_zero__;
    QMap<MyTime, QColor> colours_;
    Graphics::CurveItemGroup curveGroup_;
    QList<Piece> sampledPieces_;
    Geometry::GeometricalPath path_;
    bool streamMode_ = false;
    bool dragEnabled_ = true;
    bool relayConnected_ = false;
    //! The step for which the widened sampling of this window was last reported (0: none).
    double cappedStepWarned_ = 0.0;
    //! The updater's, from init: the tracks that widen their step in one pass say so together.
    PassWarnings* passWarnings_ = nullptr;
    class StepWarning;
    // The stretches (their samples in increasing instants) of the previous and of the running
    // graphics pass, and the map they were computed on; a cursor walks the previous pass's.
    std::vector<Stretch> keptStretches_;
    std::vector<Stretch> passStretches_;
    size_t keptStretch_ = 0;
    size_t keptCursor_ = 0;
    bool inPass_ = false;
    // Whether this pass brought the path to an instant other than the current time.
    bool pathMoved_ = false;
    const Geometry::Projection* keptProjection_ = nullptr;
    const Geometry::CoordSystem* keptCoordSystem_ = nullptr;
    QQuaternion keptOrientation_;
    double keptCentreLongitude_ = 0.0;
    MyDuration keptStep_;
};

} // namespace Carto
} // namespace Orbiscan
