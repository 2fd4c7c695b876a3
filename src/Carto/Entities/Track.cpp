#include "Carto/Entities/Track.h"

#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projectable.h"
#include "Geometry/Projection.h"
#include "Graphics/Scene.h"

#include <CommonDataCcsds.h>
#include <CommonFileCcsds.h>
#include <CommonLineStyle.h>

#include <QDebug>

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

void Track::init(Graphics::Scene* scene, Updater* updater)
{
    updater->registerUpdatable(this);
    updater->connectTimeProvider(this);
    if (scene) {
        scene->addItem(&curveGroup_);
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
    keptSamples_.clear();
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
    curveGroup_.clear();
    sampledPieces_.clear();
    if (!curveGroup_.isVisible()) {
        keptSamples_.clear();
        return;
    }
    checkKeptSamples();
    // The samples of this pass replace the kept ones, also when a sample throws half-way.
    struct PassEnd
    {
        Track* track;
        ~PassEnd()
        {
            track->keptSamples_.swap(track->passSamples_);
            track->passSamples_.clear();
            track->keptCursor_ = 0;
            track->inPass_ = false;
        }
    } passEnd{this};
    passSamples_.clear();
    passSamples_.reserve(keptSamples_.size() + 2);
    keptCursor_ = 0;
    inPass_ = true;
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
            curveGroup_.addCurve(piece.points, colour);
        }
        sampledPieces_.append(pieces);
        cursor = segmentEnd;
    }
    // Every frame on the path holds its position at the current time again.
    path_.update(time);
}

QList<Track::Piece> Track::sample(const MyTime& start, const MyTime& end)
{
    QList<Piece> pieces;
    // Room for every sample at once (a cut adds two points); bounded, as the window may be long.
    const double steps = (end - start) / trackSamplingStep;
    const int expected = steps > 0.0 && steps < double(maximumReserve) ? int(steps) + 4 : maximumReserve;
    pieces.append(emptyPiece(expected));
    Geometry::SceneCoord p = positionAt(start);
    pieces.last().points.append(p);
    pieces.last().instants.append(start);

    MyTime previous = start;
    const MyDuration step = samplingStepFor(start, end);
    if (step != trackSamplingStep && cappedStepWarned_ != trackSamplingStep.toSeconds()) {
        cappedStepWarned_ = trackSamplingStep.toSeconds();
        qWarning().noquote() << tr("Warning: a track stretch of %1 s at a step of %2 s is sampled every %3 s, %4 "
                                   "points at most per track.")
                                    .arg((end - start).toSeconds(), 0, 'f', 0)
                                    .arg(trackSamplingStep.toSeconds())
                                    .arg(step.toSeconds(), 0, 'g', 4)
                                    .arg(maximumSamples);
    }
    for (MyTime s = start + step; s < end; s += step) {
        const Geometry::SceneCoord q = positionAt(s);
        addSegment(pieces, p, q, previous, s);
        p = q;
        previous = s;
    }
    addSegment(pieces, p, positionAt(end), previous, end);
    return pieces;
}

Geometry::SceneCoord Track::positionAt(const MyTime& instant)
{
    if (!inPass_) {
        path_.update(instant);
        return tracked_->getScenePosition();
    }
    // Both passes run forward in time, so one cursor walks the kept samples.
    while (keptCursor_ < keptSamples_.size() && keptSamples_[keptCursor_].instant < instant) {
        ++keptCursor_;
    }
    Geometry::SceneCoord point;
    if (keptCursor_ < keptSamples_.size() && keptSamples_[keptCursor_].instant == instant) {
        point = keptSamples_[keptCursor_].point;
    } else {
        path_.update(instant);
        point = tracked_->getScenePosition();
    }
    passSamples_.push_back(Sample{instant, point});
    return point;
}

void Track::checkKeptSamples()
{
    const Geometry::Projection* projection = Geometry::currentProjection;
    const QQuaternion orientation = projection ? projection->orientation() : QQuaternion();
    const double centreLongitude = projection ? projection->centreLongitude() : 0.0;
    if (streamMode_ || projection != keptProjection_ || Geometry::currentCoordSystem != keptCoordSystem_ ||
        orientation != keptOrientation_ || centreLongitude != keptCentreLongitude_) {
        keptSamples_.clear();
    }
    keptProjection_ = projection;
    keptCoordSystem_ = Geometry::currentCoordSystem;
    keptOrientation_ = orientation;
    keptCentreLongitude_ = centreLongitude;
}

void Track::addSegment(QList<Piece>& pieces, const Geometry::SceneCoord& a, const Geometry::SceneCoord& b,
                       const MyTime& ta, const MyTime& tb) const
{
    Geometry::SceneCoord edgeA;
    Geometry::SceneCoord edgeB;
    double fraction = 0.0;
    if (Geometry::currentProjection && Geometry::currentProjection->cutSegment(a, b, &edgeA, &edgeB, &fraction)) {
        const MyTime cut = ta + (tb - ta) * fraction;
        if (edgeA != a) {
            pieces.last().points.append(edgeA);
            pieces.last().instants.append(cut);
        }
        const int room = pieces.last().points.capacity() - pieces.last().points.size();
        pieces.append(emptyPiece(room + 2));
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
