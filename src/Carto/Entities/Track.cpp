#include "Carto/Entities/Track.h"

#include "Carto/PassWarnings.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/FiniteValues.h"
#include "Geometry/Projectable.h"
#include "Geometry/Projection.h"
#include "Graphics/Scene.h"

#include <CommonDataCcsds.h>
#include <CommonFileCcsds.h>
#include <CommonLineStyle.h>
#include <CommonNamedObject.h>

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace Orbiscan {
namespace Carto {

MyDuration trackSamplingStep(100.0, MyDuration::SECOND);

namespace {

const int trackZValue = 109;
// The most points a piece reserves before its samples are known.
const int maximumReserve = 4096;
bool endsMovedAlone = true;

} // namespace

Track::Track(Geometry::Projectable* tracked, CommonLineStyle* lineStyle)
    : TimeProvider(nullptr)
    , lineStyle_(lineStyle)
    , tracked_(tracked)
{
    curveGroup_.setVisible(false);
}

Track::~Track()
{
    // The scene deletes the items it holds; the group is a member and must leave it first.
    if (QGraphicsScene* scene = curveGroup_.scene()) {
        scene->removeItem(&curveGroup_);
    }
}

// The widened step, said by one track or, on one line, by many (PassWarnings::Kind): its topic
// is the track's own line.
class Track::StepWarning : public PassWarnings::Kind
{
public:
    static const StepWarning& instance()
    {
        static const StepWarning kind;
        return kind;
    }
    QString nameOf(const Updatable* entity) const override
    {
        const auto* named = dynamic_cast<const CommonNamedObject*>(static_cast<const Track*>(entity)->tracked_);
        return named ? named->getFullName() : tr("(unnamed)");
    }
    QString ownLine(const Updatable*, const QString& topic, const MyTime&) const override { return topic; }
    QString groupLine(const std::vector<Updatable*>& entities, const QString& topic, const MyTime&,
                      const QString& names) const override
    {
        const QString line = topic.endsWith(QLatin1Char('.')) ? topic.chopped(1) : topic;
        return tr("%1 (%2 tracks: %3).").arg(line).arg(entities.size()).arg(names);
    }
};

void Track::init(Graphics::Scene* scene, Updater* updater)
{
    passWarnings_ = &updater->getPassWarnings();
    updater->registerUpdatable(this);
    updater->connectTimeProvider(this);
    // Stacked first: the scene holds the group with the other tracks at their stacking value.
    curveGroup_.setZValue(trackZValue);
    if (scene) {
        scene->addTrackCurves(&curveGroup_);
    }
    curveGroup_.setAcceptedMouseButtons(Qt::LeftButton);
    path_.initToRoot(tracked_->getTransform());
    if (lineStyle_) {
        curveGroup_.setPen(lineStyle_->getWidth(), lineStyle_->getQtPenStyle());
    }
}

UpdateTrigger Track::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int Track::getUpdateFlags(UpdatableMode) const
{
    return GraphicsPass;
}

void Track::stop(Updater* updater)
{
    if (updater) {
        updater->unregisterUpdatable(this);
        updater->disconnectTimeProvider(this);
    }
    if (QGraphicsScene* scene = curveGroup_.scene()) {
        scene->removeItem(&curveGroup_);
    }
    curveGroup_.clear();
    drawn_.clear();
    endsPending_ = false;
    endsMovable_ = false;
    drawnCount_ = 0;
    sampledPieces_.clear();
    sampledJoined_ = true;
    shown_ = false;
    dropKept();
}

void Track::setBounds(const MyTime& start, const MyTime& end)
{
    lowerBound_ = start;
    upperBound_ = end;
}

void Track::setWindow(const MyDuration& before, const MyDuration& after)
{
    windowBefore_ = before;
    if (!streamMode_) {
        windowAfter_ = after;
    }
    cappedStepWarned_ = 0.0;
}

void Track::setStreamMode(bool streamMode)
{
    streamMode_ = streamMode;
}

void Track::loadColours(CommonFileCcsds* file)
{
    file->loadData(CommonFileCcsds::READ_MODE, false);
    CommonDataCcsds line;
    const unsigned count = file->getNbLines();
    for (unsigned i = 0; i < count; ++i) {
        const MyTime instant = line.readData(file, i);
        colours_[instant] = line.toColor(true);
    }
    file->unloadData();
}

void Track::setVisible(bool visible)
{
    visible_ = visible;
    curveGroup_.setVisible(visible);
    updateDragRelay();
}

Geometry::Transform* Track::sampledTransform() const
{
    return tracked_ ? tracked_->getTransform() : nullptr;
}

bool Track::isVisible() const
{
    // The group is shown as setVisible left it (its parent, the scene's hold of the tracks, is
    // never hidden): read without the item's own data, at every pass of thousands of tracks.
    return visible_;
}

void Track::setDragEnabled(bool enabled)
{
    dragEnabled_ = enabled;
    updateDragRelay();
}

void Track::updateDragRelay()
{
    const bool wanted = dragEnabled_ && curveGroup_.isVisible();
    if (wanted) {
        connect(&curveGroup_, &Graphics::CurveItemGroup::sigMouseDragTo, this, &Track::slotBringCloserOf,
                Qt::UniqueConnection);
    } else {
        disconnect(&curveGroup_, &Graphics::CurveItemGroup::sigMouseDragTo, this, &Track::slotBringCloserOf);
    }
    relayConnected_ = wanted;
}

void Track::setSamplingResolution(int seconds)
{
    if (seconds >= 1) {
        trackSamplingStep = MyDuration(static_cast<double>(seconds), MyDuration::SECOND);
    }
}

void Track::setEndsMovedAlone(bool enabled)
{
    endsMovedAlone = enabled;
}

MyDuration Track::samplingStepFor(const MyTime& start, const MyTime& end)
{
    const double span = (end - start).toSeconds();
    const double step = trackSamplingStep.toSeconds();
    if (span / step <= maximumSamples) {
        return trackSamplingStep;
    }
    // The two ends count among the points, and one more for a last step that rounding leaves
    // a hair short of the end.
    return MyDuration(span / (maximumSamples - 2), MyDuration::SECOND);
}

void Track::getTimeWindow(const MyTime& time, MyTime* start, MyTime* end) const
{
    const MyTime now = time == MyTime::_origin__ ? lowerBound_ : time;
    const MyTime earliest = now - windowBefore_;
    const MyTime latest = now + windowAfter_;
    MyTime first = earliest < lowerBound_ ? lowerBound_ : earliest;
    MyTime last = latest > upperBound_ ? upperBound_ : latest;
    if (first > last) {
        first = now;
        last = now;
    }
    *start = first;
    *end = last;
}

void Track::getTickWindow(const MyTime& time, MyTime* start, MyTime* end) const
{
    const TickWindow& window = tickWindow(time);
    *start = window.start;
    *end = window.end;
}

QColor Track::lineColour() const
{
    if (!lineStyle_)
        return QColor(Qt::white);
    // The style lies elsewhere in memory, and every tick asks for its colour: it is read again
    // only once a colour was set on some style.
    const quint64 changes = CommonLineStyle::getColorChanges();
    if (lineColourRead_ != changes || !keptLineColour_.isValid()) {
        keptLineColour_ = lineStyle_->getColor();
        lineColourRead_ = changes;
    }
    return keptLineColour_;
}

QColor Track::stretchColour(const MyTime& cursor, const MyTime& end, const MyTime& now, MyTime* segmentEnd) const
{
    QColor colour;
    *segmentEnd = end;
    if (colours_.isEmpty()) {
        colour = lineColour();
    } else if (colours_.size() == 1) {
        colour = colours_.first();
    } else {
        auto next = colours_.upperBound(cursor);
        if (next == colours_.begin()) {
            // The first colour also covers the time before its instant.
            colour = next.value();
            *segmentEnd = std::next(next).key();
        } else if (next == colours_.end()) {
            colour = colours_.last();
        } else {
            colour = std::prev(next).value();
            *segmentEnd = next.key();
        }
        if (*segmentEnd > end) {
            *segmentEnd = end;
        }
    }
    // The part around the current time stands out.
    if (now < cursor || now > *segmentEnd) {
        colour.setAlphaF(colour.alphaF() * 0.5);
    }
    return colour;
}

void Track::updateGraphics(const MyTime& time)
{
    // Done on the workers before the pass; a second call in the pass does the work itself.
    const quint64 pass = Updater::passNumber();
    if (std::exchange(endsMovedAhead_, 0) == pass && pass != 0)
        return;
    // Mostly only the window's ends moved since the last pass (a tick of the clock).
    if (moveEndsAlone(time))
        return;
    // The whole pass reads and sets the pieces; what it keeps for moving the ends alone is
    // found again once it is done.
    settlePendingEnds();
    endsMovable_ = false;
    drawnCount_ = 0;
    sampledPieces_.clear();
    sampledJoined_ = true;
    if (!visible_) {
        drawn_.clear();
        endsPending_ = false;
        curveGroup_.clear();
        dropKept();
        shown_ = false;
        return;
    }
    checkKeptSamples();
    MyTime start;
    MyTime end;
    getTimeWindow(time, &start, &end);
    // A first sampling that the update cannot afford yet: nothing drawn, the next one tries again.
    if (!shown_ && !mayFirstSample(start, end)) {
        // What the window will be sampled at is said now, with the other tracks of this update.
        warnOfWidenedStep(start, end, samplingStepFor(start, end));
        return;
    }
    // The samples and middles of this pass replace the kept ones, also when a sample throws
    // half-way; the curves this pass did not reuse are emptied then too.
    struct PassEnd
    {
        Track* track;
        ~PassEnd()
        {
            Track& t = *track;
            t.middles_.swap(t.passMiddles_);
            t.passMiddles_.clear();
            t.endSamples_ = t.passEndSamples_;
            t.passEndSamples_.clear();
            // A grid keeps the samples of the indices this pass asked for.
            for (auto grid = t.grids_.begin(); grid != t.grids_.end();) {
                if (!grid->used) {
                    grid = t.grids_.erase(grid);
                    continue;
                }
                while (!grid->samples.empty() && grid->first < grid->low) {
                    grid->samples.pop_front();
                    ++grid->first;
                }
                while (!grid->samples.empty() && grid->first + qint64(grid->samples.size()) - 1 > grid->high)
                    grid->samples.pop_back();
                grid->used = false;
                ++grid;
            }
            t.inPass_ = false;
            t.curveGroup_.finishRedraw();
        }
    } passEnd{this};
    // Each curve is set once, and not at all when its piece is the one it already shows.
    curveGroup_.startRedraw();
    passMiddles_.clear();
    passEndSamples_.clear();
    inPass_ = true;
    pathMoved_ = false;
    shown_ = true;
    sampledJoined_ = false;
    const MyTime now = time == MyTime::_origin__ ? lowerBound_ : time;
    const bool split = curveGroup_.canSplitCurves();

    // The middles (their places among the pass's) and colours for the steady curves, added once
    // the stretches are done.
    std::vector<std::pair<int, QColor>> steady;
    bool middlesAsBefore = true;
    MyTime cursor = start;
    while (cursor < end) {
        MyTime segmentEnd;
        const QColor colour = stretchColour(cursor, end, now, &segmentEnd);
        const MyDuration step = samplingStepFor(cursor, segmentEnd);
        warnOfWidenedStep(cursor, segmentEnd, step);
        const MyTime origin = gridOrigin();
        if (drawnCount_ == drawn_.size())
            drawn_.emplace_back();
        // The stretch at this place last pass: its pieces' room serves again.
        Drawn& drawn = drawn_[drawnCount_++];
        drawn.middle = -1;
        // The middle for the current time's span: from the first grid instant after the
        // stretch's start at the span's end to the last one before its end at the span's start,
        // inside the stretch as it is now. Streamed data may still change: no middle then.
        bool middled = false;
        if (!streamMode_ && start.isValid() && end.isValid() && step > MyDuration::_zero__) {
            // Every pass of a span finds the same bounds: worked out at its first pass, and
            // again only where what they come from changed.
            const MyDuration span = step * double(epochSteps);
            const double spanIndex = spanIndexOf(now, origin, step);
            MiddleBounds& b = drawn.bounds;
            if (!b.madeFor(step, origin, spanIndex, *this)) {
                const MyTime spanStart = origin + span * spanIndex;
                MyTime laterEnd;
                MyTime earlierStart;
                getTimeWindow(spanStart + span, &b.laterStart, &laterEnd);
                getTimeWindow(spanStart, &earlierStart, &b.earlierEnd);
                b.valid = false;
                b.spanIndex = spanIndex;
                b.step = step;
                b.origin = origin;
                b.settings = windowSettings();
            }
            const MyTime from = std::max(b.laterStart, cursor);
            const MyTime to = std::min(b.earlierEnd, segmentEnd);
            if (!b.valid || b.from != from || b.to != to) {
                Grid& grid = gridOf(step, origin);
                b.first = grid.indexAfter(from);
                b.last = grid.indexBefore(to);
                b.firstInstant = gridInstant(grid, b.first);
                b.lastInstant = gridInstant(grid, b.last);
                b.from = from;
                b.to = to;
                b.valid = true;
            }
            const qint64 first = b.first;
            const qint64 last = b.last;
            const MyTime firstInstant = b.firstInstant;
            const MyTime lastInstant = b.lastInstant;
            if (first < last && cursor < firstInstant && lastInstant < segmentEnd) {
                middled = true;
                const auto kept = std::find_if(middles_.begin(), middles_.end(), [&](const Middle& m) {
                    return m.first == first && m.last == last && m.step == step && m.origin == origin &&
                           m.colour == colour;
                });
                sampleSpan(&drawn.before, cursor, firstInstant, step, origin, noIndex, first, &drawn.beforeKey);
                // The last pass's middles, in their order, show again as they are.
                middlesAsBefore = middlesAsBefore && kept != middles_.end() && kept == middles_.begin();
                if (kept != middles_.end()) {
                    passMiddles_.push_back(std::move(*kept));
                    middles_.erase(kept);
                } else {
                    passMiddles_.push_back(Middle{first, last, step, origin, colour,
                                                  sampleSpan(firstInstant, lastInstant, step, origin, first, last)});
                }
                drawn.middle = int(passMiddles_.size()) - 1;
                drawn.middleColour = colour;
                drawn.middleShown = !passMiddles_.back().pieces.isEmpty();
                sampleSpan(&drawn.after, lastInstant, segmentEnd, step, origin, last, noIndex, &drawn.afterKey);
            }
        }
        if (!middled) {
            sampleSpan(&drawn.before, cursor, segmentEnd, step, origin, noIndex, noIndex, &drawn.beforeKey);
            drawn.after.clear();
            drawn.afterKey = EndKey();
        }
        if (split) {
            for (const Piece& piece : qAsConst(drawn.before)) {
                if (!piece.points.isEmpty())
                    curveGroup_.addCurve(piece.points, colour);
            }
            if (drawn.middle >= 0 && !passMiddles_[size_t(drawn.middle)].pieces.isEmpty())
                steady.push_back(std::make_pair(drawn.middle, colour));
            for (const Piece& piece : qAsConst(drawn.after)) {
                if (!piece.points.isEmpty())
                    curveGroup_.addCurve(piece.points, colour);
            }
        } else {
            const QList<Piece> pieces = joined(drawn, passMiddles_);
            for (const Piece& piece : pieces) {
                if (!piece.points.isEmpty())
                    curveGroup_.addCurve(piece.points, colour);
            }
            drawn.before.assign(pieces.begin(), pieces.end());
            drawn.beforeKey = EndKey();
            drawn.middle = -1;
            drawn.after.clear();
            drawn.afterKey = EndKey();
        }
        cursor = segmentEnd;
    }
    // The steady curves are left alone where they show the middles they showed.
    if (middlesAsBefore && middles_.empty() && !steady.empty()) {
        curveGroup_.keepSteadyCurves();
    } else {
        for (const auto& middle : steady) {
            for (const Piece& piece : qAsConst(passMiddles_[size_t(middle.first)].pieces)) {
                if (!piece.points.isEmpty())
                    curveGroup_.addSteadyCurve(piece.points, middle.second);
            }
        }
    }
    // Every frame on the path holds its position at the current time again (it left it only
    // for an instant this pass sampled).
    if (pathMoved_) {
        path_.update(time);
    }
    keepMovableEnds();
}

bool Track::besideIsSample(const Pieces& pieces, bool atStart, int beside)
{
    // A cut's two edges share its instant: the first piece's last point, and the next one's first.
    if (pieces.size() < 2)
        return true;
    if (atStart) {
        const Piece& first = pieces.front();
        return beside < first.points.size() - 1 || pieces[1].instants.isEmpty() ||
               pieces[1].instants.first() != first.instants.at(beside);
    }
    const Piece& last = pieces.back();
    const Piece& previous = pieces[pieces.size() - 2];
    return beside > 0 || previous.instants.isEmpty() || previous.instants.last() != last.instants.at(beside);
}

bool Track::endPieceMovable(const Pieces& pieces, bool atStart, int beside, const MyTime& besideInstant)
{
    // The window's end starts (or ends) the pieces, and the next grid samples follow it, none
    // dropped (a point on the one before) and no cut between: moving it changes that one point,
    // as the whole pass would. Cuts and gaps further in stay as they are. Were the end a gap,
    // the pieces would start with the sample beside it, and the one found there would be the next.
    if (pieces.empty())
        return false;
    const Piece& piece = atStart ? pieces.front() : pieces.back();
    const int size = piece.points.size();
    if (size <= beside || piece.instants.size() != size)
        return false;
    const int at = atStart ? beside : size - 1 - beside;
    return piece.instants.at(at) == besideInstant && besideIsSample(pieces, atStart, at);
}

qint64 Track::besideIndex(const EndKey& key, bool atStart)
{
    const bool between = key.from <= key.to;
    return atStart ? (between ? key.from : key.endIndex) : (between ? key.to : key.startIndex);
}

void Track::keepMovableEnds()
{
    endsMovable_ = false;
    if (drawnCount_ != 1)
        return;
    const Drawn& drawn = drawn_[0];
    const Grid* grid = drawn.middle == 0 ? keptGrid(drawn.bounds.step, drawn.bounds.origin) : nullptr;
    if (!grid || drawn.beforeKey.grid != grid->serial || drawn.afterKey.grid != grid->serial ||
        !endPieceMovable(drawn.before, true, 1, grid->instant(besideIndex(drawn.beforeKey, true))) ||
        !endPieceMovable(drawn.after, false, 1, grid->instant(besideIndex(drawn.afterKey, false))))
        return;
    startNeighbour_ = drawn.before.front().points.at(1);
    const Piece& last = drawn.after.back();
    endNeighbour_ = last.points.at(last.points.size() - 2);
    endsMovable_ = true;
}

void Track::showEndCurves(const QColor& colour)
{
    // As the whole pass hands them: the pieces before the middle, then those after, the middle kept.
    const Drawn& drawn = drawn_[0];
    curveGroup_.startRedraw();
    for (const Pieces* pieces : {&drawn.before, &drawn.after}) {
        for (const Piece& piece : *pieces) {
            if (!piece.points.isEmpty())
                curveGroup_.addCurve(piece.points, colour);
        }
    }
    curveGroup_.keepSteadyCurves();
    curveGroup_.finishRedraw();
}

void Track::settlePendingEnds() const
{
    if (!endsPending_)
        return;
    endsPending_ = false;
    // The points the pieces show for the pending ends are set now; what the track draws is the
    // same, only the time it is written changes.
    Drawn& drawn = const_cast<Drawn&>(drawn_[0]);
    Piece& first = drawn.before[0];
    first.points[0] = pendingStart_.second;
    first.instants[0] = pendingStart_.first;
    Piece& last = drawn.after.back();
    last.points[last.points.size() - 1] = pendingEnd_.second;
    last.instants[last.instants.size() - 1] = pendingEnd_.first;
}

const QList<Track::Piece>& Track::getSampledPieces() const
{
    settlePendingEnds();
    if (!sampledJoined_) {
        sampledPieces_.clear();
        for (size_t i = 0; i < drawnCount_; ++i) {
            const Drawn& drawn = drawn_[i];
            if (drawn.middle < 0 && drawn.after.empty()) {
                for (const Piece& piece : drawn.before)
                    sampledPieces_.append(piece);
            } else {
                sampledPieces_.append(joined(drawn, middles_));
            }
        }
        sampledJoined_ = true;
    }
    return sampledPieces_;
}

QList<Track::Piece> Track::joined(const Drawn& drawn, const std::vector<Middle>& middles)
{
    // A middle that is no longer kept (dropped since) joins nothing.
    static const QList<Piece> none;
    const QList<Piece>& middle =
        drawn.middle >= 0 && size_t(drawn.middle) < middles.size() ? middles[size_t(drawn.middle)].pieces : none;
    // Each part ends where the next starts, at a grid instant: the pieces sampled at once hold
    // that point once (or not at all where it lay on the point before it, or was a gap).
    QList<Piece> pieces;
    for (const Piece& piece : drawn.before)
        pieces.append(piece);
    QList<Piece> after;
    for (const Piece& piece : drawn.after)
        after.append(piece);
    for (const QList<Piece>* part : {&middle, static_cast<const QList<Piece>*>(&after)}) {
        if (part->isEmpty())
            continue;
        if (pieces.isEmpty()) {
            pieces = *part;
            continue;
        }
        if (pieces.last().points.isEmpty()) {
            pieces.removeLast();
            pieces += *part;
            continue;
        }
        Piece& joint = pieces.last();
        const Piece& next = part->first();
        const int skip = !next.points.isEmpty() && next.points.first() == joint.points.last() ? 1 : 0;
        joint.points += next.points.mid(skip);
        joint.instants += next.instants.mid(skip);
        for (int i = 1; i < part->size(); ++i)
            pieces.append(part->at(i));
    }
    return pieces;
}

QList<Track::Piece> Track::sample(const MyTime& start, const MyTime& end)
{
    const MyDuration step = samplingStepFor(start, end);
    warnOfWidenedStep(start, end, step);
    return sampleSpan(start, end, step, gridOrigin());
}

void Track::warnOfWidenedStep(const MyTime& start, const MyTime& end, const MyDuration& step)
{
    if (step == trackSamplingStep || cappedStepWarned_ == trackSamplingStep.toSeconds()) {
        return;
    }
    cappedStepWarned_ = trackSamplingStep.toSeconds();
    const QString line = tr("Warning: a track stretch of %1 s at a step of %2 s is sampled every %3 s, %4 "
                            "points at most per track.")
                             .arg((end - start).toSeconds(), 0, 'f', 0)
                             .arg(trackSamplingStep.toSeconds())
                             .arg(step.toSeconds(), 0, 'g', 4)
                             .arg(maximumSamples);
    if (passWarnings_) {
        passWarnings_->add(StepWarning::instance(), line, this, start);
    } else {
        qWarning().noquote() << line;
    }
}

qint64 Track::Grid::indexAfter(const MyTime& t) const
{
    const double steps = (t - origin) / step;
    qint64 k = qint64(std::floor(steps)) + 1;
    // Near a grid instant the division may round to either side of it.
    const double fraction = steps - std::floor(steps);
    if (fraction < 1e-6 || fraction > 1.0 - 1e-6) {
        while (instant(k) <= t) {
            ++k;
        }
        while (instant(k - 1) > t) {
            --k;
        }
    }
    return k;
}

qint64 Track::Grid::indexBefore(const MyTime& t) const
{
    qint64 k = indexAfter(t) - 1;
    while (instant(k) >= t) {
        --k;
    }
    return k;
}

Track::Grid* Track::keptGrid(const MyDuration& step, const MyTime& origin)
{
    for (Grid& grid : grids_) {
        if (grid.step == step && grid.origin == origin)
            return &grid;
    }
    return nullptr;
}

double Track::spanIndexOf(const MyTime& now, const MyTime& origin, const MyDuration& step)
{
    return std::floor((now - origin) / (step * double(epochSteps)));
}

const Geometry::SceneCoord* Track::keptEndSample(const MyTime& instant) const
{
    for (const auto& kept : endSamples_) {
        if (kept.first == instant)
            return &kept.second;
    }
    return nullptr;
}

Track::Grid& Track::gridOf(const MyDuration& step, const MyTime& origin)
{
    if (Grid* grid = keptGrid(step, origin))
        return *grid;
    grids_.emplace_back();
    grids_.back().step = step;
    grids_.back().origin = origin;
    grids_.back().serial = ++gridSerial_;
    return grids_.back();
}

Track::Grid::Sample& Track::gridSample(Grid& grid, qint64 index)
{
    if (!grid.used) {
        grid.used = true;
        grid.low = index;
        grid.high = index;
    }
    grid.low = std::min(grid.low, index);
    grid.high = std::max(grid.high, index);
    if (grid.samples.empty()) {
        grid.first = index;
    }
    while (index < grid.first) {
        grid.samples.emplace_front();
        --grid.first;
    }
    while (index >= grid.first + qint64(grid.samples.size())) {
        grid.samples.emplace_back();
    }
    return grid.samples[size_t(index - grid.first)];
}

MyTime Track::gridInstant(Grid& grid, qint64 index)
{
    return inPass_ ? gridSample(grid, index).instantOn(grid, index) : grid.instant(index);
}

Geometry::SceneCoord Track::gridPositionAt(Grid& grid, qint64 index)
{
    Grid::Sample& sample = gridSample(grid, index);
    if (!sample.taken) {
        sample.point = placeAt(sample.instantOn(grid, index));
        sample.taken = true;
    }
    return sample.point;
}

QList<Track::Piece> Track::sampleSpan(const MyTime& start, const MyTime& end, const MyDuration& step,
                                      const MyTime& origin, qint64 startIndex, qint64 endIndex)
{
    Pieces sampled;
    sampleSpan(&sampled, start, end, step, origin, startIndex, endIndex);
    QList<Piece> pieces;
    pieces.reserve(int(sampled.size()));
    for (Piece& piece : sampled)
        pieces.append(std::move(piece));
    return pieces;
}

Track::Piece& Track::nextPiece(Pieces& pieces, size_t& used)
{
    if (used == pieces.size())
        pieces.emplace_back();
    Piece& piece = pieces[used++];
    piece.points.resize(0);
    piece.instants.resize(0);
    return piece;
}

void Track::sampleSpan(Pieces* out, const MyTime& start, const MyTime& end, const MyDuration& step,
                       const MyTime& origin, qint64 startIndex, qint64 endIndex, EndKey* key)
{
    // The instants sampled: the start, the grid's instants after it and before the end (none
    // when the two are no more than a step apart), the end. The grid does not move with the
    // time, so the grid instants a span shares with another are the same values (each computed
    // from its own index, never by adding steps up). An end on the grid (its index given) is
    // the grid's sample.
    const bool interior = start.isValid() && end.isValid() && end - start > step;
    // Outside a pass nothing is kept (made only then: a grid's empty list costs an allocation).
    std::optional<Grid> scratch;
    if (!inPass_) {
        scratch.emplace();
        scratch->step = step;
        scratch->origin = origin;
    }
    Grid& grid = inPass_ ? gridOf(step, origin) : *scratch;
    const bool onGrid = inPass_;
    Pieces& pieces = *out;
    // An end between a window's end and a grid instant: the grid's instants it holds between.
    EndKey sampled;
    if (key && onGrid && (startIndex == noIndex) != (endIndex == noIndex)) {
        sampled = endKeyOf(grid, start, end, startIndex, endIndex);
        if (*key == sampled && moveEnd(pieces, sampled, grid, start, end)) {
            return;
        }
    }
    if (key)
        *key = sampled;
    size_t used = 0;
    // Room for every sample at once (a cut adds two points); bounded, as the window may be long.
    const double steps = interior ? (end - start) / step : 0.0;
    const int expected = steps < double(maximumReserve) ? int(steps) + 4 : maximumReserve;
    Piece& first = nextPiece(pieces, used);
    first.points.reserve(expected);
    first.instants.reserve(expected);
    Geometry::SceneCoord p = onGrid && startIndex != noIndex ? gridPositionAt(grid, startIndex) : positionAt(start);
    if (Geometry::isFinite(p)) {
        first.points.append(p);
        first.instants.append(start);
    }
    MyTime previous = start;

    if (interior) {
        const qint64 last = endIndex != noIndex ? endIndex : std::numeric_limits<qint64>::max();
        for (qint64 k = startIndex != noIndex ? startIndex + 1 : grid.indexAfter(start); k < last; ++k) {
            const MyTime instant = gridInstant(grid, k);
            if (!(instant < end)) {
                break;
            }
            const Geometry::SceneCoord q = onGrid ? gridPositionAt(grid, k) : positionAt(instant);
            addSegment(pieces, used, p, q, previous, instant);
            p = q;
            previous = instant;
        }
    }
    addSegment(pieces, used, p, onGrid && endIndex != noIndex ? gridPositionAt(grid, endIndex) : positionAt(end),
               previous, end);
    // Pieces beyond those used (a cut that is gone) go; the others keep their room.
    pieces.resize(used);
}

Track::EndKey Track::endKeyOf(const Grid& grid, const MyTime& start, const MyTime& end, qint64 startIndex,
                              qint64 endIndex, const qint64* after, const qint64* before)
{
    EndKey key;
    key.grid = grid.serial;
    key.startIndex = startIndex;
    key.endIndex = endIndex;
    if (start.isValid() && end.isValid() && end - start > grid.step) {
        key.from = startIndex != noIndex ? startIndex + 1 : after ? *after : grid.indexAfter(start);
        key.to = endIndex != noIndex ? endIndex - 1 : before ? *before : grid.indexBefore(end);
    }
    return key;
}

const Track::TickWindow& Track::tickWindow(const MyTime& time) const
{
    // Only the last settings are kept: a constellation's tracks come one after the other (on
    // each thread that moves ends ahead as well).
    static thread_local TickWindow kept;
    static thread_local bool made = false;
    // Exact comparisons (the durations finite): equal settings give equal values.
    const WindowSettings settings = windowSettings();
    const bool same = made && !settings.windowBefore.isInfinite() && !settings.windowAfter.isInfinite() &&
                      time.isValid() && settings.lowerBound.isValid() && settings.upperBound.isValid() &&
                      kept.time == time && kept.settings == settings && kept.samplingStep == trackSamplingStep;
    if (same)
        return kept;
    kept = TickWindow();
    kept.time = time;
    kept.settings = settings;
    kept.samplingStep = trackSamplingStep;
    getTimeWindow(time, &kept.start, &kept.end);
    kept.now = time == MyTime::_origin__ ? lowerBound_ : time;
    if (kept.start.isValid() && kept.end.isValid()) {
        kept.step = samplingStepFor(kept.start, kept.end);
        kept.origin = gridOrigin();
        if (kept.step > MyDuration::_zero__) {
            kept.spanIndex = spanIndexOf(kept.now, kept.origin, kept.step);
            // A grid's instants come from its step and origin alone.
            Grid grid;
            grid.step = kept.step;
            grid.origin = kept.origin;
            kept.afterStart = grid.indexAfter(kept.start);
            kept.beforeEnd = grid.indexBefore(kept.end);
        }
    }
    made = true;
    return kept;
}

bool Track::endMovable(bool atStart, const Geometry::SceneCoord& neighbour, const Geometry::SceneCoord& point)
{
    if (!Geometry::isFinite(point) || point == neighbour)
        return false;
    // The segment to the moved end is cut as addSegment would cut it: in the order sampled.
    Geometry::SceneCoord edgeA;
    Geometry::SceneCoord edgeB;
    double fraction = 0.0;
    return !Geometry::currentProjection ||
           !(atStart ? Geometry::currentProjection->cutSegment(point, neighbour, &edgeA, &edgeB, &fraction)
                     : Geometry::currentProjection->cutSegment(neighbour, point, &edgeA, &edgeB, &fraction));
}

Track::KeyStep Track::keyStepOf(const EndKey& kept, const EndKey& now, bool atStart)
{
    if (now == kept)
        return KeyStep::Same;
    if (now.grid != kept.grid || now.startIndex != kept.startIndex || now.endIndex != kept.endIndex)
        return KeyStep::Other;
    // No instant between is always (0, -1).
    const bool keptNone = kept.to < kept.from;
    const bool nowNone = now.to < now.from;
    if (atStart) {
        // The first instant between left the window.
        if (keptNone)
            return KeyStep::Other;
        if (kept.from == kept.to)
            return nowNone ? KeyStep::Crossed : KeyStep::Other;
        return !nowNone && now.from == kept.from + 1 && now.to == kept.to ? KeyStep::Crossed : KeyStep::Other;
    }
    // An instant after the last one between entered the window.
    if (nowNone)
        return KeyStep::Other;
    if (keptNone)
        return now.from == now.to ? KeyStep::Crossed : KeyStep::Other;
    return now.from == kept.from && now.to == kept.to + 1 ? KeyStep::Crossed : KeyStep::Other;
}

bool Track::moveEnd(Pieces& pieces, const EndKey& key, Grid& grid, const MyTime& start, const MyTime& end)
{
    const bool atStart = key.startIndex == noIndex;
    // The grid instant beside the window's end: the first one between, or the middle's edge.
    const qint64 beside = besideIndex(key, atStart);
    if (!endPieceMovable(pieces, atStart, 1, grid.instant(beside)))
        return false;
    const MyTime& instant = atStart ? start : end;
    const Geometry::SceneCoord p = positionAt(instant);
    Piece& piece = atStart ? pieces.front() : pieces.back();
    const int moved = atStart ? 0 : piece.points.size() - 1;
    if (!endMovable(atStart, piece.points.at(atStart ? 1 : moved - 1), p))
        return false;
    // The grid keeps the samples from one end to the other, as a sampling would ask for them.
    gridSample(grid, atStart ? beside : key.startIndex);
    gridSample(grid, atStart ? key.endIndex : beside);
    piece.points[moved] = p;
    piece.instants[moved] = instant;
    return true;
}

void Track::prefetchEnds(int stage) const
{
    if (stage == 0) {
        const char* own = reinterpret_cast<const char*>(this);
        for (size_t offset = 0; offset < sizeof(Track); offset += 64)
            __builtin_prefetch(own + offset);
        return;
    }
    if (!drawn_.empty())
        __builtin_prefetch(drawn_.data());
    if (!grids_.empty())
        __builtin_prefetch(grids_.data());
    curveGroup_.prefetchEnds();
}

bool Track::moveEndsAhead(const MyTime& time)
{
    try {
        return moveEndsAlone(time, true);
    } catch (...) {
        // The pass meets the same, and handles it as ever.
        return false;
    }
}

bool Track::moveEndsAlone(const MyTime& time, bool ahead)
{
    // The last pass drew one stretch (one colour) around a kept middle, each end one piece of
    // its samples alone (keepMovableEnds).
    if (!endsMovedAlone || !endsMovable_ || !shown_ || !visible_ || streamMode_ || middles_.size() != 1 ||
        colours_.size() > 1 || !curveGroup_.canSplitCurves())
        return false;
    Drawn& drawn = drawn_[0];
    const MiddleBounds& b = drawn.bounds;
    // Ahead, nothing is dropped: where the pass would drop the kept samples, it does it all.
    if (ahead && !keptSamplesHold())
        return false;
    if (!ahead)
        checkKeptSamples();
    if (middles_.size() != 1)
        return false;
    // This pass's stretch, as the whole pass finds it: the same colour, step, span and middle.
    const TickWindow& window = tickWindow(time);
    const MyTime& start = window.start;
    const MyTime& end = window.end;
    if (!start.isValid() || !end.isValid())
        return false;
    const MyTime& now = window.now;
    MyTime segmentEnd;
    const QColor colour = stretchColour(start, end, now, &segmentEnd);
    const MyDuration& step = window.step;
    const MyTime& origin = window.origin;
    if (step != trackSamplingStep || !(step > MyDuration::_zero__) ||
        !b.madeFor(step, origin, window.spanIndex, *this) || b.from != std::max(b.laterStart, start) ||
        b.to != std::min(b.earlierEnd, end))
        return false;
    if (!(b.first < b.last && start < b.firstInstant && b.lastInstant < end))
        return false;
    // The kept middle is the one these bounds found (the pass that set them made or kept it).
    if (drawn.middleColour != colour || !drawn.middleShown)
        return false;
    Grid* grid = keptGrid(step, origin);
    if (!grid)
        return false;
    const EndKey beforeKey = endKeyOf(*grid, start, b.firstInstant, noIndex, b.first, &window.afterStart);
    const EndKey afterKey = endKeyOf(*grid, b.lastInstant, end, b.last, noIndex, nullptr, &window.beforeEnd);
    // Within a span, the window's ends cross a grid instant every few ticks: the end's piece then
    // loses its first instant between, or gains one after its last, and the rest stays.
    const KeyStep beforeStep = keyStepOf(drawn.beforeKey, beforeKey, true);
    const KeyStep afterStep = keyStepOf(drawn.afterKey, afterKey, false);
    if (beforeStep == KeyStep::Other || afterStep == KeyStep::Other)
        return false;
    const bool dropFirst = beforeStep == KeyStep::Crossed;
    const bool addLast = afterStep == KeyStep::Crossed;
    const bool crossed = dropFirst || addLast;
    // A grid instant that leaves or enters is sampled, and the curves set anew, by the pass.
    if (ahead && crossed)
        return false;

    // The two ends' positions: the last pass's where it sampled the same instant; ahead, only
    // those placed ahead, as placeAt would find them (working one out moves the frames above).
    pathMoved_ = false;
    bool placed = true;
    auto positionOf = [&](const MyTime& instant) {
        if (const Geometry::SceneCoord* kept = keptEndSample(instant))
            return *kept;
        if (ahead) {
            const Geometry::SceneCoord* point = placedAhead(instant);
            placed = placed && point;
            return point ? *point : Geometry::SceneCoord();
        }
        return placeAt(instant);
    };
    Geometry::SceneCoord atStart;
    Geometry::SceneCoord atEnd;
    // The grid instant that entered the window after the middle, and its sample.
    MyTime addedInstant;
    Geometry::SceneCoord added;
    try {
        atStart = positionOf(start);
        atEnd = positionOf(end);
        if (addLast) {
            // Taken as the whole pass would take it; which indices a pass asked for is left to
            // the whole passes.
            const bool used = grid->used;
            added = gridPositionAt(*grid, afterKey.to);
            addedInstant = gridSample(*grid, afterKey.to).instantOn(*grid, afterKey.to);
            grid->used = used;
        }
    } catch (...) {
        // The whole pass meets the same and handles it.
        return false;
    }
    if (!placed)
        return false;
    if (crossed)
        settlePendingEnds();
    // Beside the moved ends: past the instant that left (a sample, no cut's edge), before the
    // one that entered.
    const bool droppable =
        !dropFirst || endPieceMovable(drawn.before, true, 2, grid->instant(besideIndex(beforeKey, true)));
    const Geometry::SceneCoord& startNeighbour =
        dropFirst && droppable ? drawn.before.front().points.at(2) : startNeighbour_;
    const Geometry::SceneCoord& endNeighbour = addLast ? added : endNeighbour_;
    const bool movable = droppable && !(addLast && !endMovable(false, endNeighbour_, added)) &&
                         endMovable(true, startNeighbour, atStart) && endMovable(false, endNeighbour, atEnd);
    // Ahead, the curves move first: where they cannot, the track is left as it was.
    if (ahead && (!movable || !curveGroup_.moveEndsAhead(atStart, atEnd, colour)))
        return false;
    if (!movable) {
        // The whole pass finds them where it looks for the last pass's, and may then move the
        // path nowhere: it is brought back here.
        endSamples_.append(std::make_pair(start, atStart));
        endSamples_.append(std::make_pair(end, atEnd));
        if (pathMoved_)
            path_.update(time);
        return false;
    }

    if (crossed) {
        // What the whole pass would sample: the same pieces but the instant that left or came.
        Piece& first = drawn.before.front();
        if (dropFirst) {
            first.points.remove(1);
            first.instants.remove(1);
        }
        first.points[0] = atStart;
        first.instants[0] = start;
        Piece& last = drawn.after.back();
        if (addLast) {
            last.points.last() = added;
            last.instants.last() = addedInstant;
            last.points.append(atEnd);
            last.instants.append(end);
        } else {
            last.points.last() = atEnd;
            last.instants.last() = end;
        }
        drawn.beforeKey = beforeKey;
        drawn.afterKey = afterKey;
        startNeighbour_ = first.points.at(1);
        endNeighbour_ = last.points.at(last.points.size() - 2);
    } else {
        // What the whole pass would do: the same grid samples asked for, the same middle kept,
        // the ends' one point each moved (in the pieces once they are read).
        pendingStart_ = std::make_pair(start, atStart);
        pendingEnd_ = std::make_pair(end, atEnd);
        endsPending_ = true;
    }
    endSamples_.clear();
    endSamples_.append(std::make_pair(start, atStart));
    endSamples_.append(std::make_pair(end, atEnd));
    sampledPieces_.clear();
    sampledJoined_ = false;
    // The curves handed their polylines in the whole pass's order; two moved points alone where
    // nothing else changed (ahead, already).
    if (ahead) {
        endsMovedAhead_ = Updater::passNumber();
        return true;
    }
    if (crossed || !curveGroup_.moveEnds(atStart, atEnd, colour)) {
        settlePendingEnds();
        showEndCurves(colour);
    }
    if (pathMoved_)
        path_.update(time);
    return true;
}

bool Track::mayFirstSample(const MyTime& start, const MyTime& end) const
{
    // One budget per update, shared by the tracks: the first of them always samples.
    static quint64 budgetPass = 0;
    static qint64 budgetLeft = 0;
    const quint64 pass = Updater::passNumber();
    if (pass == 0) {
        return true;
    }
    if (pass != budgetPass) {
        budgetPass = pass;
        budgetLeft = firstSamplingBudget;
    }
    const MyDuration step = samplingStepFor(start, end);
    const qint64 samples = start.isValid() && end.isValid() ? qint64((end - start) / step) + 2 : 2;
    if (samples > budgetLeft && budgetLeft < firstSamplingBudget) {
        return false;
    }
    budgetLeft -= samples;
    return true;
}

MyTime Track::gridOrigin() const
{
    // In stream mode the bounds follow the buffered data; the origin instant stays put. A bound
    // that is no instant (data without dates) counts no steps either.
    return streamMode_ || !lowerBound_.isValid() ? MyTime::_origin__ : lowerBound_;
}

Geometry::SceneCoord Track::positionAt(const MyTime& instant)
{
    if (inPass_) {
        // The window's ends and the colour changes: the last pass's where it sampled the instant.
        if (const Geometry::SceneCoord* kept = keptEndSample(instant)) {
            passEndSamples_.append(std::make_pair(instant, *kept));
            return *kept;
        }
    }
    const Geometry::SceneCoord point = placeAt(instant);
    if (inPass_) {
        passEndSamples_.append(std::make_pair(instant, point));
    }
    return point;
}

void Track::keepPlaceAhead(bool end, const MyTime& instant, const Geometry::SceneCoord& point, quint64 pass)
{
    placesAhead_[end ? 1 : 0] = PlaceAhead{instant, point, pass};
}

const Geometry::SceneCoord* Track::placedAhead(const MyTime& instant) const
{
    for (const PlaceAhead& ahead : placesAhead_) {
        if (const Geometry::SceneCoord* point = ahead.at(instant))
            return point;
    }
    return nullptr;
}

Geometry::SceneCoord Track::placeAt(const MyTime& instant)
{
    if (const Geometry::SceneCoord* point = placedAhead(instant))
        return *point;
    path_.update(instant);
    pathMoved_ = true;
    // An instant at which the data give the entity no place is a gap in the track.
    return tracked_->hasPlace() ? tracked_->getScenePosition()
                                : Geometry::SceneCoord(std::numeric_limits<double>::quiet_NaN(),
                                                       std::numeric_limits<double>::quiet_NaN());
}

void Track::dropKept()
{
    grids_.clear();
    middles_.clear();
    endSamples_.clear();
}

bool Track::keptSamplesHold() const
{
    const Geometry::Projection* projection = Geometry::currentProjection;
    return !streamMode_ && projection == keptProjection_ && Geometry::currentCoordSystem == keptCoordSystem_ &&
           (projection ? projection->orientation() : QQuaternion()) == keptOrientation_ &&
           (projection ? projection->centreLongitude() : 0.0) == keptCentreLongitude_ && trackSamplingStep == keptStep_;
}

void Track::checkKeptSamples()
{
    // Another step samples other instants: the window is sampled afresh.
    if (keptSamplesHold())
        return;
    dropKept();
    const Geometry::Projection* projection = Geometry::currentProjection;
    keptStep_ = trackSamplingStep;
    keptProjection_ = projection;
    keptCoordSystem_ = Geometry::currentCoordSystem;
    keptOrientation_ = projection ? projection->orientation() : QQuaternion();
    keptCentreLongitude_ = projection ? projection->centreLongitude() : 0.0;
}

void Track::addSegment(Pieces& pieces, size_t& used, const Geometry::SceneCoord& a, const Geometry::SceneCoord& b,
                       const MyTime& ta, const MyTime& tb) const
{
    // A sample without a place (not finite) ends the piece; the next placed sample starts another.
    if (!Geometry::isFinite(b)) {
        if (!pieces[used - 1].points.isEmpty()) {
            nextPiece(pieces, used);
        }
        return;
    }
    if (!Geometry::isFinite(a)) {
        pieces[used - 1].points.append(b);
        pieces[used - 1].instants.append(tb);
        return;
    }
    Geometry::SceneCoord edgeA;
    Geometry::SceneCoord edgeB;
    double fraction = 0.0;
    if (Geometry::currentProjection && Geometry::currentProjection->cutSegment(a, b, &edgeA, &edgeB, &fraction)) {
        const MyTime cut = ta + (tb - ta) * fraction;
        if (edgeA != a) {
            pieces[used - 1].points.append(edgeA);
            pieces[used - 1].instants.append(cut);
        }
        // A piece after a cut grows as it fills: the room reserved before the samples were
        // known stays with the first piece, so that a track cut at every step holds no more
        // than its samples.
        nextPiece(pieces, used);
        if (edgeB != b) {
            pieces[used - 1].points.append(edgeB);
            pieces[used - 1].instants.append(cut);
        }
    }
    if (b != a) {
        pieces[used - 1].points.append(b);
        pieces[used - 1].instants.append(tb);
    }
}

bool Track::closestInstant(const QList<Piece>& pieces, const Geometry::SceneCoord& point, MyTime* instant)
{
    double best = std::numeric_limits<double>::infinity();
    bool found = false;
    for (const Piece& piece : pieces) {
        for (int i = 0; i + 1 < piece.points.size(); ++i) {
            const QPointF a = piece.points.at(i);
            const QPointF b = piece.points.at(i + 1);
            const MyTime& ta = piece.instants.at(i);
            const MyTime& tb = piece.instants.at(i + 1);
            const QPointF ab = b - a;
            const double length2 = QPointF::dotProduct(ab, ab);
            // A zero-length segment stands for its first point.
            const double u = length2 > 0.0 ? QPointF::dotProduct(point - a, ab) / length2 : 0.0;
            QPointF candidate;
            MyTime candidateTime;
            if (u < 0.0 || length2 <= 0.0) {
                candidate = a;
                candidateTime = ta;
            } else if (u <= 1.0) {
                candidate = a + u * ab;
                candidateTime = ta + (tb - ta) * u;
            } else {
                candidate = b;
                candidateTime = tb;
            }
            const QPointF d = point - candidate;
            const double distance2 = QPointF::dotProduct(d, d);
            if (distance2 < best) {
                best = distance2;
                *instant = candidateTime;
                found = true;
            }
        }
    }
    return found;
}

void Track::slotOnStreamBoundariesUpdated(MyTime startDate, MyTime endDate)
{
    setBounds(startDate, endDate);
}

void Track::slotBringCloserOf(Geometry::SceneCoord lastScenePos)
{
    MyTime instant;
    // Over no sampled piece there is no instant to ask for: a default time would reach the broker.
    if (closestInstant(getSampledPieces(), lastScenePos, &instant)) {
        emit sigSetVisualizationTime(instant);
    }
}

} // namespace Carto
} // namespace Orbiscan
