#pragma once

#include "Carto/Entities/PlaceAhead.h"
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
#include <QVarLengthArray>
#include <QVector>

#include <array>
#include <deque>
#include <limits>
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
 * mode, where the bounds follow the buffered data). The scene position at an instant depends
 * only on the instant, the entity's data and the map in force, so a pass keeps every grid
 * sample it took for the next, and samples only the instants that entered the window and its
 * two ends. A move of the map's centre, another projection or coordinate system, another step,
 * stream mode (streamed data can still change) or hiding the track drops the kept samples.
 *
 * Middles: the grid's time is cut into spans of a few steps (epochSteps), the same for every
 * track of one grid. While the current time stays in one span, every window of the span shows
 * the grid instants from the first one after the window's start at the span's end to the last
 * one before the window's end at its start: that middle of each colour's stretch is built once
 * for the span, its pieces (and their cuts at the seams) kept, and handed to the curve group's
 * steady curves, the same polylines at every pass, so that neither the curves nor a raster
 * drawing them do anything for it; only the parts before and after it change at each pass.
 * Where the group's pen cannot split a curve without the join showing, the three parts are
 * joined again into the group's other curves. Most passes (a tick of the clock) find all of it
 * as the last pass left it but the window's two instants: such a pass moves the two ends'
 * points, in the pieces and in the curves, and reads nothing else (moveEndsAlone). stop takes the track out of the updater and the
 * scene; the owner deletes it, before the scene (the curve group is a member, which a scene
 * would delete with its items).
 *
 * First sampling: a track with nothing drawn yet (just shown) samples its whole window. Many
 * shown at once (a broker replaying a state) would hold up one update, and the broker's answers
 * behind it, for as long as all of them take: within an update, once firstSamplingBudget
 * samples were taken for such tracks, the others draw nothing yet and take their turn at the
 * next updates. Outside an update (a direct call) a track always samples.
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
     * Off the GUI thread, before the graphics pass at \a time, while nothing else runs on the
     * track, its curves or their raster: the pass's work where only the window's two ends move
     * within their pieces, their positions placed ahead or kept and the raster's copies of the
     * curves moved with them. The pass's call then finds it done. False, nothing changed, where
     * anything more is to be done (a grid instant crossed, a curve to tell its raster, a place
     * to work out): the pass does it all.
     */
    bool moveEndsAhead(const MyTime& time);
    //! Asks memory for what moveEndsAhead reads: at \a stage 0 the track, at 1 what lies beyond it.
    void prefetchEnds(int stage) const;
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
     * Whether a pass that finds nothing changed since the last one but the window's two ends
     * moves their two points alone (on at start): off only to compare with the whole pass.
     */
    static void setEndsMovedAlone(bool enabled);

    /*!
     * The most points one sampled stretch of a track holds (two more where its ends fall
     * between grid instants): a longer stretch is sampled at a wider step (its span over this
     * number), with one warning per window and step, so that a window of years at a one-second
     * step costs no more than this at each pass.
     */
    static constexpr int maximumSamples = 20000;
    //! The steps of the grid's spans over which a track's middles are kept.
    static constexpr int epochSteps = 3;
    //! The samples that the first samplings of tracks may take within one update.
    static constexpr int firstSamplingBudget = 40000;
    //! The step at which a stretch from \a start to \a end is sampled, within maximumSamples.
    static MyDuration samplingStepFor(const MyTime& start, const MyTime& end);

    /*!
     * The drawn window around \a time (the lower bound stands for the origin instant), held
     * within the bounds; an empty window at the time when the bounds leave none.
     */
    void getTimeWindow(const MyTime& time, MyTime* start, MyTime* end) const;
    //! The same, kept for the next tracks of the same settings at that time (GUI thread).
    void getTickWindow(const MyTime& time, MyTime* start, MyTime* end) const;
    //! The node the track's samples start at: the tracked entity's transform.
    Geometry::Transform* sampledTransform() const;
    /*!
     * Keeps the tracked entity's scene position at \a instant, one of the window's ends (\a end
     * false for its start), worked out ahead for the pass numbered \a pass (FramePrefetch) as
     * that pass would: the pass takes it instead of moving its path there. Only for an entity
     * whose scene position is its transform's origin, placed. Any thread, while the GUI thread
     * waits for it.
     */
    void keepPlaceAhead(bool end, const MyTime& instant, const Geometry::SceneCoord& point, quint64 pass);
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
    //! What the last graphics pass drew: each colour's stretch, cut at the seams.
    const QList<Piece>& getSampledPieces() const;
    Graphics::CurveItemGroup* getCurveGroup() { return &curveGroup_; }

public slots:
    //! The bounds of the buffered streamed positions.
    void slotOnStreamBoundariesUpdated(MyTime startDate, MyTime endDate);
    //! Asks for the time of the track's point nearest to the drag position.
    void slotBringCloserOf(Geometry::SceneCoord lastScenePos);

private:
    //! Pieces kept from pass to pass with their room, as the ends are sampled again at every pass.
    using Pieces = std::vector<Piece>;

    void updateDragRelay();
    void addSegment(Pieces& pieces, size_t& used, const Geometry::SceneCoord& a, const Geometry::SceneCoord& b,
                    const MyTime& ta, const MyTime& tb) const;
    QColor lineColour() const;
    /*!
     * The colour of the stretch of the window (to \a end) that starts at \a cursor, and where it
     * ends (\a segmentEnd: the next colour change, or \a end); dimmed unless it holds \a now.
     */
    QColor stretchColour(const MyTime& cursor, const MyTime& end, const MyTime& now, MyTime* segmentEnd) const;
    //! The scene position at \a instant, not finite (a gap) when the data give the entity no place then.
    Geometry::SceneCoord positionAt(const MyTime& instant);
    //! The same computed now, the path moved there, unless this pass had it placed ahead (nothing kept).
    Geometry::SceneCoord placeAt(const MyTime& instant);
    //! The scene position at \a instant placed ahead for this pass, if it was; null otherwise.
    const Geometry::SceneCoord* placedAhead(const MyTime& instant) const;
    //! Drops the kept samples and middles unless they still hold for the map in force.
    void checkKeptSamples();
    //! Whether checkKeptSamples would keep the samples as they are and change nothing.
    bool keptSamplesHold() const;
    //! Drops everything kept from the passes before.
    void dropKept();
    //! The instant the sampling grid counts its steps from.
    MyTime gridOrigin() const;
    //! Says once per window and step that the stretch from \a start to \a end is sampled at a wider \a step.
    void warnOfWidenedStep(const MyTime& start, const MyTime& end, const MyDuration& step);
    //! Whether a first sampling of the window may run in the update under way (the budget).
    bool mayFirstSample(const MyTime& start, const MyTime& end) const;

    //! The samples of one grid (a step from an origin) kept from pass to pass, by index.
    struct Grid
    {
        MyDuration step;
        MyTime origin;
        //! Told apart from the grids the track had before (one dropped and made again samples anew).
        quint64 serial = 0;
        qint64 first = 0;
        //! A sample's point once taken (not finite: the entity had no place).
        struct Sample
        {
            bool taken = false;
            //! Its instant, once computed (the sum costs more than the look-up).
            bool timed = false;
            MyTime instant;
            Geometry::SceneCoord point;
            //! Its instant on \a grid at \a index, computed once.
            const MyTime& instantOn(const Grid& grid, qint64 index)
            {
                if (!timed) {
                    instant = grid.instant(index);
                    timed = true;
                }
                return instant;
            }
        };
        std::deque<Sample> samples;
        //! The indices the pass under way asked for.
        bool used = false;
        qint64 low = 0;
        qint64 high = 0;
        MyTime instant(qint64 index) const { return origin + step * double(index); }
        //! The first index whose instant is later than \a t, and the last earlier.
        qint64 indexAfter(const MyTime& t) const;
        qint64 indexBefore(const MyTime& t) const;
    };
    //! The middle of a stretch between two grid instants, and what made it.
    struct Middle
    {
        qint64 first = 0;
        qint64 last = 0;
        MyDuration step;
        MyTime origin;
        QColor colour;
        QList<Piece> pieces;
    };
    //! What a track's window at a time comes from, besides the time.
    struct WindowSettings
    {
        MyDuration windowBefore;
        MyDuration windowAfter;
        MyTime lowerBound;
        MyTime upperBound;
        bool operator==(const WindowSettings& other) const
        {
            return windowBefore == other.windowBefore && windowAfter == other.windowAfter &&
                   lowerBound == other.lowerBound && upperBound == other.upperBound;
        }
    };
    WindowSettings windowSettings() const { return {windowBefore_, windowAfter_, lowerBound_, upperBound_}; }
    //! A stretch's middle bounds for one span of the grid, and what they were worked out from.
    struct MiddleBounds
    {
        bool valid = false;
        // The span and what the windows at its ends were found from.
        MyDuration step;
        MyTime origin;
        double spanIndex = 0.0;
        WindowSettings settings;
        // The window's start at the span's end, its end at the span's start.
        MyTime laterStart;
        MyTime earlierEnd;
        // The instants the middle's grid indices were found from, and those indices.
        MyTime from;
        MyTime to;
        qint64 first = 0;
        qint64 last = 0;
        MyTime firstInstant;
        MyTime lastInstant;
        //! Whether they were worked out for this span and what the windows at its ends come from.
        bool madeFor(const MyDuration& spanStep, const MyTime& spanOrigin, double index, const Track& track) const
        {
            return valid && spanIndex == index && step == spanStep && origin == spanOrigin &&
                   settings == track.windowSettings();
        }
    };
    /*!
     * What an end's pieces were sampled from: a window's end that is no grid instant, the grid
     * instant it runs to or from, and the grid's instants between. A pass that finds the same
     * grid indices moves the one point of the window's end, where nothing else cut the piece.
     */
    struct EndKey
    {
        //! The grid's serial (0: nothing kept).
        quint64 grid = 0;
        qint64 startIndex = 0;
        qint64 endIndex = 0;
        //! The grid's instants between the two ends (none when to < from).
        qint64 from = 0;
        qint64 to = -1;
        bool operator==(const EndKey& other) const
        {
            return grid == other.grid && startIndex == other.startIndex && endIndex == other.endIndex &&
                   from == other.from && to == other.to;
        }
    };
    //! What a pass drew of one stretch: the parts before, in and after its middle.
    struct Drawn
    {
        //! Kept for the next passes of the span, which find the same bounds.
        MiddleBounds bounds;
        Pieces before;
        EndKey beforeKey;
        //! The middle's place among the pass's middles (middles_ once the pass is over), or -1.
        int middle = -1;
        //! The middle's colour, and whether it holds a piece (what moveEndsAlone reads of it).
        QColor middleColour;
        bool middleShown = false;
        Pieces after;
        EndKey afterKey;
    };
    /*!
     * The pieces from \a start to \a end: their positions and those of the grid's instants
     * between them (none when they are no more than a step apart), cut at the seams. In a pass
     * the grid's samples are kept.
     */
    QList<Piece> sampleSpan(const MyTime& start, const MyTime& end, const MyDuration& step, const MyTime& origin,
                            qint64 startIndex = noIndex, qint64 endIndex = noIndex);
    /*!
     * The same into \a pieces, whose pieces' room serves again. With \a key, an end's pieces
     * sampled from the same grid instants as by the pass before (what \a key says) have their
     * window's end moved alone; \a key then says what this pass sampled.
     */
    void sampleSpan(Pieces* pieces, const MyTime& start, const MyTime& end, const MyDuration& step,
                    const MyTime& origin, qint64 startIndex = noIndex, qint64 endIndex = noIndex,
                    EndKey* key = nullptr);
    //! Moves the window's end of \a pieces as \a key allows (see sampleSpan); false when it may not.
    bool moveEnd(Pieces& pieces, const EndKey& key, Grid& grid, const MyTime& start, const MyTime& end);
    //! Whether the end of an end's piece may move to \a point beside \a neighbour, at its start or not.
    static bool endMovable(bool atStart, const Geometry::SceneCoord& neighbour, const Geometry::SceneCoord& point);
    //! How an end's key at a tick differs from the last pass's.
    enum class KeyStep {
        Same,
        //! One grid instant more (after the middle) or fewer (before it): the window's end crossed it.
        Crossed,
        Other
    };
    //! How \a now differs from \a kept, for the end before the middle (\a atStart) or after it.
    static KeyStep keyStepOf(const EndKey& kept, const EndKey& now, bool atStart);
    /*!
     * Whether the point of \a pieces at \a beside (of the first piece at the start, of the last
     * one otherwise) is a sample, not the edge of a cut.
     */
    static bool besideIsSample(const Pieces& pieces, bool atStart, int beside);
    /*!
     * Whether the point of \a pieces \a beside places from their start (\a atStart) or end is
     * the sample at \a besideInstant, with nothing dropped or cut between: moving the window's
     * end there then moves that one point alone.
     */
    static bool endPieceMovable(const Pieces& pieces, bool atStart, int beside, const MyTime& besideInstant);
    //! The grid index of the sample next to the window's end of an end sampled as \a key says.
    static qint64 besideIndex(const EndKey& key, bool atStart);
    //! What moveEndsAlone reads of the one stretch's two end pieces, kept once a whole pass is done.
    void keepMovableEnds();
    //! Hands the one stretch's end pieces to the curves again, in \a colour, the middle kept.
    void showEndCurves(const QColor& colour);
    //! Sets the points that passes moving the ends alone left pending in the pieces.
    void settlePendingEnds() const;
    /*!
     * What sampleSpan's \a key says of an end from \a start to \a end on \a grid. \a after and
     * \a before, when given, are grid.indexAfter(start) and grid.indexBefore(end).
     */
    static EndKey endKeyOf(const Grid& grid, const MyTime& start, const MyTime& end, qint64 startIndex, qint64 endIndex,
                           const qint64* after = nullptr, const qint64* before = nullptr);
    /*!
     * What a pass moving the ends alone works out of the time and the window's settings only:
     * the window, the current time, the grid's step, origin and span, and the grid's instants
     * next to the window's ends. It is the same for every track of equal settings (a
     * constellation's), so it is worked out once for the tracks that follow one another with
     * them at a tick, and each of them reads it.
     */
    struct TickWindow
    {
        // What it was worked out from.
        MyTime time;
        WindowSettings settings;
        MyDuration samplingStep;
        // What was worked out (the step, origin and span only for a window of two valid ends).
        MyTime start;
        MyTime end;
        MyTime now;
        MyDuration step;
        MyTime origin;
        double spanIndex = 0.0;
        // grid.indexAfter(start) and grid.indexBefore(end) on the grid of that step and origin.
        qint64 afterStart = 0;
        qint64 beforeEnd = 0;
    };
    //! The tick window at \a time for this track's settings (see TickWindow), kept per thread.
    const TickWindow& tickWindow(const MyTime& time) const;
    /*!
     * The pass at \a time where the last one drew one stretch around a kept middle, each end
     * one piece that moved its window's point alone, and this one would find all of it the
     * same but those two points: they are moved, nothing else is looked at. False, nothing
     * drawn, where anything else changed or may have.
     */
    bool moveEndsAlone(const MyTime& time, bool ahead = false);
    //! The piece of \a pieces after the \a used ones, emptied (its room kept), and counted.
    static Piece& nextPiece(Pieces& pieces, size_t& used);
    //! A span's end that is no grid instant.
    static constexpr qint64 noIndex = std::numeric_limits<qint64>::min();
    //! The kept sample of \a grid at \a index, made (untaken) when there is none.
    Grid::Sample& gridSample(Grid& grid, qint64 index);
    //! The instant of \a grid at \a index, kept with its sample.
    MyTime gridInstant(Grid& grid, qint64 index);
    //! The kept grid of \a step and \a origin, made when there is none.
    Grid& gridOf(const MyDuration& step, const MyTime& origin);
    //! The same, or null when there is none.
    Grid* keptGrid(const MyDuration& step, const MyTime& origin);
    //! The index of the grid's span (epochSteps steps from \a origin) that \a now lies in.
    static double spanIndexOf(const MyTime& now, const MyTime& origin, const MyDuration& step);
    //! The last pass's sample of a window end or colour change at \a instant, or null.
    const Geometry::SceneCoord* keptEndSample(const MyTime& instant) const;
    //! The sample of \a grid at \a index.
    Geometry::SceneCoord gridPositionAt(Grid& grid, qint64 index);
    //! The parts of a stretch as the pieces sampled at once would be: joined where they meet.
    static QList<Piece> joined(const Drawn& drawn, const std::vector<Middle>& middles);

    CommonLineStyle* lineStyle_;
    // The style's colour as last read, and the count of colours set then (lineColour).
    mutable QColor keptLineColour_;
    mutable quint64 lineColourRead_ = 0;
    Geometry::Projectable* tracked_;
    MyTime lowerBound_ = MyTime::_origin__;
    MyTime upperBound_ = MyTime::_origin__;
    MyDuration windowBefore_ = MyDuration::_zero__;
    MyDuration windowAfter_ = MyDuration::_zero__;
    QMap<MyTime, QColor> colours_;
    Graphics::CurveItemGroup curveGroup_;
    Geometry::GeometricalPath path_;
    bool streamMode_ = false;
    bool dragEnabled_ = true;
    bool relayConnected_ = false;
    //! The step for which the widened sampling of this window was last reported (0: none).
    double cappedStepWarned_ = 0.0;
    // What the last pass drew, stretch by stretch (the first drawnCount_ of them; the others
    // keep their room for the next passes), and the pieces joined from it once asked.
    std::vector<Drawn> drawn_;
    size_t drawnCount_ = 0;
    mutable QList<Piece> sampledPieces_;
    mutable bool sampledJoined_ = true;
    // Whether the last pass drew the window (false while hidden, and for a first sampling put off).
    bool shown_ = false;
    // Whether the curves were last shown (setVisible), read at every pass without the item's own data.
    bool visible_ = false;
    // What moveEndsAlone reads of the end pieces, kept in the track so that a tick reads none of
    // their memory: whether each is one piece of its samples alone, and the points beside the ends.
    bool endsMovable_ = false;
    //! The pass whose work moveEndsAhead did (0: none), forgotten when the pass's call finds it;
    //! beside what every pass reads first.
    quint64 endsMovedAhead_ = 0;
    Geometry::SceneCoord startNeighbour_;
    Geometry::SceneCoord endNeighbour_;
    // The window's ends as the passes that moved them alone left them, set in the pieces only when
    // the pieces are read (settlePendingEnds).
    mutable bool endsPending_ = false;
    std::pair<MyTime, Geometry::SceneCoord> pendingStart_;
    std::pair<MyTime, Geometry::SceneCoord> pendingEnd_;
    // Kept from pass to pass: the grids' samples, the middles, and the samples of the last
    // pass's other instants (the window's ends, the colour changes).
    std::vector<Grid> grids_;
    quint64 gridSerial_ = 0;
    std::vector<Middle> middles_;
    std::vector<Middle> passMiddles_;
    // Held in the track itself for the few a pass has (two window ends, and a colour change or
    // two): read at every pass, they cost no read of memory elsewhere.
    using EndSamples = QVarLengthArray<std::pair<MyTime, Geometry::SceneCoord>, 4>;
    EndSamples endSamples_;
    EndSamples passEndSamples_;
    //! The updater's, from init: the tracks that widen their step in one pass say so together.
    PassWarnings* passWarnings_ = nullptr;
    class StepWarning;
    bool inPass_ = false;
    // Whether this pass brought the path to an instant other than the current time.
    bool pathMoved_ = false;
    // The window's ends placed ahead (keepPlaceAhead), each with the pass it was placed for.
    std::array<PlaceAhead, 2> placesAhead_{};
    const Geometry::Projection* keptProjection_ = nullptr;
    const Geometry::CoordSystem* keptCoordSystem_ = nullptr;
    QQuaternion keptOrientation_;
    double keptCentreLongitude_ = 0.0;
    MyDuration keptStep_;
};

} // namespace Carto
} // namespace Orbiscan
