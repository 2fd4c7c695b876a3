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

namespace Orbiscan {
namespace Carto {

MyDuration trackSamplingStep(100.0, MyDuration::SECOND);

namespace {

const int trackZValue = 109;
// The most points a piece reserves before its samples are known.
const int maximumReserve = 4096;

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
    if (scene) {
        scene->addTrackCurves(&curveGroup_);
    }
    curveGroup_.setZValue(trackZValue);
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
    sampledPieces_.clear();
    keptStretches_.clear();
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
    curveGroup_.setVisible(visible);
    updateDragRelay();
}

Geometry::Transform* Track::sampledTransform() const
{
    return tracked_ ? tracked_->getTransform() : nullptr;
}

bool Track::isVisible() const
{
    return curveGroup_.isVisible();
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

QColor Track::lineColour() const
{
    return lineStyle_ ? lineStyle_->getColor() : QColor(Qt::white);
}

void Track::updateGraphics(const MyTime& time)
{
    sampledPieces_.clear();
    if (!curveGroup_.isVisible()) {
        curveGroup_.clear();
        keptStretches_.clear();
        return;
    }
    checkKeptSamples();
    // The samples and stretches of this pass replace the kept ones, also when a sample throws
    // half-way; the curves this pass did not reuse are emptied then too.
    struct PassEnd
    {
        Track* track;
        ~PassEnd()
        {
            track->keptStretches_.swap(track->passStretches_);
            track->passStretches_.clear();
            track->keptStretch_ = 0;
            track->keptCursor_ = 0;
            track->inPass_ = false;
            track->curveGroup_.finishRedraw();
        }
    } passEnd{this};
    // Each curve is set once, and not at all when its piece is the one it already shows.
    curveGroup_.startRedraw();
    passStretches_.clear();
    keptStretch_ = 0;
    keptCursor_ = 0;
    inPass_ = true;
    pathMoved_ = false;
    MyTime start;
    MyTime end;
    getTimeWindow(time, &start, &end);
    const MyTime now = time == MyTime::_origin__ ? lowerBound_ : time;

    MyTime cursor = start;
    while (cursor < end) {
        QColor colour;
        MyTime segmentEnd = end;
        if (colours_.isEmpty()) {
            colour = lineColour();
        } else if (colours_.size() == 1) {
            colour = colours_.first();
        } else {
            auto next = colours_.upperBound(cursor);
            if (next == colours_.begin()) {
                // The first colour also covers the time before its instant.
                colour = next.value();
                segmentEnd = std::next(next).key();
            } else if (next == colours_.end()) {
                colour = colours_.last();
            } else {
                colour = std::prev(next).value();
                segmentEnd = next.key();
            }
            if (segmentEnd > end) {
                segmentEnd = end;
            }
        }
        // The part around the current time stands out.
        if (now < cursor || now > segmentEnd) {
            colour.setAlphaF(colour.alphaF() * 0.5);
        }
        const QList<Piece> pieces = sample(cursor, segmentEnd);
        for (const Piece& piece : pieces) {
            if (!piece.points.isEmpty()) {
                curveGroup_.addCurve(piece.points, colour);
            }
        }
        sampledPieces_.append(pieces);
        cursor = segmentEnd;
    }
    // Every frame on the path holds its position at the current time again (it left it only
    // for an instant this pass sampled).
    if (pathMoved_) {
        path_.update(time);
    }
}

QList<Track::Piece> Track::sample(const MyTime& start, const MyTime& end)
{
    // The instants sampled: the start, the grid's instants after it and before the end (none
    // when the two are no more than a step apart), the end. The grid does not move with the
    // time, so the grid instants a stretch shares with the previous pass's are the same values
    // (each computed from its own index, never by adding steps up).
    const MyDuration step = samplingStepFor(start, end);
    const MyTime origin = gridOrigin();
    // (An invalid end gives no span, hence no grid instants to count towards it.)
    const bool interior = start.isValid() && end.isValid() && end - start > step;
    // The next instant to sample and, while it is a grid instant, its index. The argument is
    // taken by value: it may be next itself.
    qint64 index = 0;
    MyTime next = end;
    auto nextAfter = [&](const MyTime t) {
        next = end;
        if (!interior) {
            return;
        }
        const double steps = (t - origin) / step;
        qint64 k = qint64(std::floor(steps)) + 1;
        MyTime instant = origin + step * double(k);
        // Near a grid instant the division may round to either side of it.
        const double fraction = steps - std::floor(steps);
        if (fraction < 1e-6 || fraction > 1.0 - 1e-6) {
            while (instant <= t) {
                instant = origin + step * double(++k);
            }
            for (MyTime earlier = origin + step * double(k - 1); earlier > t; earlier = origin + step * double(k - 1)) {
                instant = earlier;
                --k;
            }
        }
        index = k;
        if (instant < end) {
            next = instant;
        }
    };

    Stretch stretch{start, end, step, origin, {}, {}};
    QList<Piece> pieces;
    Geometry::SceneCoord p;
    MyTime previous = start;
    bool ended = false;
    auto add = [&](const MyTime& instant, const Geometry::SceneCoord& q) {
        addSegment(pieces, p, q, previous, instant);
        if (inPass_) {
            stretch.marks.push_back(Mark{instant, q, pieces.size(), pieces.last().points.size()});
        }
        p = q;
        previous = instant;
    };

    Stretch* before = inPass_ ? keptStretch(start, end, step, origin) : nullptr;
    bool tookUp = false;
    if (before && before->marks.size() >= 2) {
        // The previous pass's samples run on the same grid: from where they meet this
        // stretch's (its start, or the first grid instant after this start) for as long as
        // they are this stretch's next instants, their points and the segments between them
        // are the same, and so are the pieces built from them, which are taken up.
        std::vector<Mark>& marks = before->marks;
        const auto byInstant = [](const Mark& mark, const MyTime& t) { return mark.instant < t; };
        const bool sameStart = marks.front().instant == start;
        size_t first = marks.size();
        if (sameStart) {
            first = 0;
        } else if (interior) {
            // Mostly the start moved less than a step: the previous pass's first grid instant.
            nextAfter(start);
            if (marks.size() > 2 && marks[1].instant == next) {
                first = 1;
            } else {
                const auto found = std::lower_bound(marks.begin(), marks.end() - 1, next, byInstant);
                if (found != marks.end() - 1 && found->instant == next) {
                    first = size_t(found - marks.begin());
                }
            }
        }
        size_t last = first;
        if (first + 1 < marks.size()) {
            if (interior) {
                // The grid instants of both before this end; mostly the end moved on, and all of them.
                const size_t lastInterior = marks.size() - 2;
                if (lastInterior > first && marks[lastInterior].instant < end) {
                    last = lastInterior;
                } else {
                    const auto beyond = std::lower_bound(marks.begin() + first + 1, marks.end() - 1, end, byInstant);
                    last = size_t(beyond - marks.begin()) - 1;
                }
            }
            // And the sample after them when it is this stretch's next one too (its end, say).
            nextAfter(marks[last].instant);
            if (marks[last + 1].instant == next) {
                ++last;
                if (next != end) {
                    nextAfter(next);
                }
            }
        }
        if (first < marks.size() && last > first) {
            tookUp = true;
            const Mark lastMark = marks[last];
            // The pieces up to the last shared sample stay as they were.
            QList<Piece>& kept = before->pieces;
            while (kept.size() > lastMark.pieceCount) {
                kept.removeLast();
            }
            Piece& tail = kept.last();
            if (tail.points.size() != lastMark.lastPieceSize) {
                tail.points.resize(lastMark.lastPieceSize);
                tail.instants.resize(lastMark.lastPieceSize);
            }
            marks.resize(last + 1);
            if (!sameStart) {
                // A new start: its segment to the first shared sample replaces what led there.
                const Mark join = marks[first];
                const int joinPiece = join.pieceCount - 1;
                for (int i = 0; i < joinPiece; ++i) {
                    kept.removeFirst();
                }
                pieces.append(emptyPiece(join.lastPieceSize + 4));
                const Geometry::SceneCoord startPoint = positionAt(start);
                const bool startPlaced = Geometry::isFinite(startPoint);
                if (startPlaced) {
                    pieces.last().points.append(startPoint);
                    pieces.last().instants.append(start);
                }
                addSegment(pieces, startPoint, join.point, start, join.instant);
                const int leadPiece = pieces.size() - 1;
                Piece& lead = pieces.last();
                // Where the pieces stood after each shared sample, counted in this stretch's
                // pieces; the shared samples of the joined piece come first.
                const int countShift = leadPiece - joinPiece;
                const int sizeShift = lead.points.size() - join.lastPieceSize;
                Piece& joined = kept.first();
                if (lead.points.size() == join.lastPieceSize) {
                    for (int i = 0; i < join.lastPieceSize; ++i) {
                        joined.points[i] = lead.points.at(i);
                        joined.instants[i] = lead.instants.at(i);
                    }
                } else {
                    lead.points += joined.points.mid(join.lastPieceSize);
                    lead.instants += joined.instants.mid(join.lastPieceSize);
                    joined = std::move(lead);
                }
                for (int i = leadPiece - 1; i >= 0; --i) {
                    kept.prepend(pieces.at(i));
                }
                for (size_t k = first; k <= last && (countShift != 0 || sizeShift != 0); ++k) {
                    Mark& mark = marks[k];
                    if (mark.pieceCount - 1 == joinPiece) {
                        mark.lastPieceSize += sizeShift;
                    } else if (countShift == 0) {
                        break;
                    }
                    mark.pieceCount += countShift;
                }
                const Mark startMark{start, startPoint, 1, startPlaced ? 1 : 0};
                if (first == 0) {
                    marks.insert(marks.begin(), startMark);
                } else {
                    marks[first - 1] = startMark;
                    marks.erase(marks.begin(), marks.begin() + std::ptrdiff_t(first - 1));
                }
            }
            pieces = std::move(kept);
            kept.clear();
            stretch.marks = std::move(marks);
            marks.clear();
            p = lastMark.point;
            previous = lastMark.instant;
            ended = previous == end;
        }
    }
    if (!tookUp) {
        // Room for every sample at once (a cut adds two points); bounded, as the window may be long.
        const double steps = (end - start) / step;
        const int expected = steps > 0.0 && steps < double(maximumReserve) ? int(steps) + 4 : maximumReserve;
        pieces.append(emptyPiece(expected));
        p = positionAt(start);
        const bool startPlaced = Geometry::isFinite(p);
        if (startPlaced) {
            pieces.last().points.append(p);
            pieces.last().instants.append(start);
        }
        if (inPass_) {
            stretch.marks.reserve(size_t(expected));
            stretch.marks.push_back(Mark{start, p, 1, startPlaced ? 1 : 0});
        }
        nextAfter(start);
    }

    if (step != trackSamplingStep && cappedStepWarned_ != trackSamplingStep.toSeconds()) {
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
    while (!ended) {
        add(next, positionAt(next));
        if (next == end) {
            ended = true;
        } else {
            ++index;
            const MyTime instant = origin + step * double(index);
            next = instant < end ? instant : end;
        }
    }
    if (inPass_) {
        stretch.pieces = pieces;
        passStretches_.push_back(std::move(stretch));
    }
    return pieces;
}

Track::Stretch* Track::keptStretch(const MyTime& start, const MyTime& end, const MyDuration& step, const MyTime& origin)
{
    for (Stretch& stretch : keptStretches_) {
        if (stretch.step == step && stretch.origin == origin && stretch.start < end && start < stretch.end) {
            return &stretch;
        }
    }
    return nullptr;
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
        // Both passes run forward in time, so one cursor walks the previous pass's samples.
        while (keptStretch_ < keptStretches_.size()) {
            const std::vector<Mark>& marks = keptStretches_[keptStretch_].marks;
            while (keptCursor_ < marks.size() && marks[keptCursor_].instant < instant) {
                ++keptCursor_;
            }
            if (keptCursor_ < marks.size()) {
                if (marks[keptCursor_].instant == instant) {
                    return marks[keptCursor_].point;
                }
                break;
            }
            ++keptStretch_;
            keptCursor_ = 0;
        }
    }
    path_.update(instant);
    pathMoved_ = true;
    // An instant at which the data give the entity no place is a gap in the track.
    if (!tracked_->hasPlace()) {
        return Geometry::SceneCoord(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    }
    return tracked_->getScenePosition();
}

void Track::checkKeptSamples()
{
    const Geometry::Projection* projection = Geometry::currentProjection;
    const QQuaternion orientation = projection ? projection->orientation() : QQuaternion();
    const double centreLongitude = projection ? projection->centreLongitude() : 0.0;
    // Another step samples other instants: the window is sampled afresh.
    if (streamMode_ || projection != keptProjection_ || Geometry::currentCoordSystem != keptCoordSystem_ ||
        orientation != keptOrientation_ || centreLongitude != keptCentreLongitude_ || trackSamplingStep != keptStep_) {
        keptStretches_.clear();
    }
    keptStep_ = trackSamplingStep;
    keptProjection_ = projection;
    keptCoordSystem_ = Geometry::currentCoordSystem;
    keptOrientation_ = orientation;
    keptCentreLongitude_ = centreLongitude;
}

void Track::addSegment(QList<Piece>& pieces, const Geometry::SceneCoord& a, const Geometry::SceneCoord& b,
                       const MyTime& ta, const MyTime& tb) const
{
    // A sample without a place (not finite) ends the piece; the next placed sample starts another.
    if (!Geometry::isFinite(b)) {
        if (!pieces.last().points.isEmpty()) {
            pieces.append(Piece());
        }
        return;
    }
    if (!Geometry::isFinite(a)) {
        pieces.last().points.append(b);
        pieces.last().instants.append(tb);
        return;
    }
    Geometry::SceneCoord edgeA;
    Geometry::SceneCoord edgeB;
    double fraction = 0.0;
    if (Geometry::currentProjection && Geometry::currentProjection->cutSegment(a, b, &edgeA, &edgeB, &fraction)) {
        const MyTime cut = ta + (tb - ta) * fraction;
        if (edgeA != a) {
            pieces.last().points.append(edgeA);
            pieces.last().instants.append(cut);
        }
        // A piece after a cut grows as it fills: the room reserved before the samples were
        // known stays with the first piece, so that a track cut at every step holds no more
        // than its samples.
        pieces.append(Piece());
        if (edgeB != b) {
            pieces.last().points.append(edgeB);
            pieces.last().instants.append(cut);
        }
    }
    if (b != a) {
        pieces.last().points.append(b);
        pieces.last().instants.append(tb);
    }
}

Track::Piece Track::emptyPiece(int room)
{
    Piece piece;
    piece.points.reserve(room);
    piece.instants.reserve(room);
    return piece;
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
    if (closestInstant(sampledPieces_, lastScenePos, &instant)) {
        emit sigSetVisualizationTime(instant);
    }
}

} // namespace Carto
} // namespace Orbiscan
