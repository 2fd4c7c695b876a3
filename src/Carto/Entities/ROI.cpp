/*
 * Turns a region's latitude and longitude points into rings of vectors in the body's frame and
 * draws them as shape items. Points come from the coordinates file (init) or from a list
 * (initFromPoints); both go through addPoint into rings_, and addToScene then makes one item per
 * ring, so that rings_ and items_ match by index. A graphics pass of a shown region projects the
 * rings anew: open ones go straight to the projection, closed ones are first cut by visiblePieces
 * and closed along the horizon. A region not shown just sets needsProjection_, and
 * setElementVisible catches up when it appears. A failed load sets invalid_, which turns later
 * passes and setters into no-ops.
 */
#include "Carto/Entities/ROI.h"

#include "Carto/Entities/Body.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/GeoCoord.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/Projection.h"
#include "Graphics/PathItem.h"
#include "Graphics/Scene.h"
#include "Graphics/StackingOrder.h"
#include "Graphics/SurfaceItem.h"

#include <CommonDataCcsds.h>
#include <CommonFileCcsds.h>
#include <MyException.h>

#include <QCoreApplication>
#include <QLocale>
#include <QQuaternion>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

// Looks the text up under a fixed context string. The translation catalogue must list these
// messages under the same context, or they appear untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("Orbiscan::Carto::ROI", text);
}

// Both values at least this: a piece break, not a point.
const double markerValue = 179.99999999;
// How far beyond the range a value is still taken as the bound (single-precision values).
const double latitudeSlack = double(90.0001f);
const double longitudeSlack = double(180.0001f);
const float widestContour = 100.0f;
// Arc points of the horizon per full turn.
const double arcStepsPerTurn = 120.0;

// Writes as many digits as are needed to read the same double back, so an error message shows why
// a value was refused: 90.00012 stays 90.00012, where six digits would give 90.0001.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Appends p unless it repeats the piece's last point. All three coordinates count: two points
// mirrored across the equator share x and y.
void appendPoint(QVector<QVector3D>& piece, const QVector3D& p)
{
    // Compares with the last point alone. A point equal to the piece's first one is still
    // appended, so a caller closing a ring must leave that point out itself.
    if (!piece.isEmpty()) {
        const QVector3D& last = piece.constLast();
        if (std::fabs(double(p.x()) - last.x()) <= 1e-6 && std::fabs(double(p.y()) - last.y()) <= 1e-6 &&
            std::fabs(double(p.z()) - last.z()) <= 1e-6) {
            return;
        }
    }
    piece.append(p);
}

// The horizon between an exit point and the next entry point, as the points strictly between.
void appendArc(QVector<QVector3D>& piece, const QVector3D& from, const QVector3D& to)
{
    // The shortest rotation between the two directions, so the arc takes the shorter way round the
    // horizon. Its points keep the distance of the starting point from the centre.
    const QQuaternion q = QQuaternion::rotationTo(from, to);
    QVector3D axis;
    float degrees = 0.0f;
    q.getAxisAndAngle(&axis, &degrees);
    const double radians = std::fabs(double(degrees)) * M_PI / 180.0;
    // One step per 3 degrees, rounded up: an arc of 10 degrees gives 4 steps of 2.5 degrees and so
    // 3 points between the ends. An arc of less than 3 degrees gets none and stays a straight
    // segment.
    const int n = std::max(1, int(std::ceil(radians * arcStepsPerTurn / (2.0 * M_PI))));
    if (n <= 1) {
        return;
    }
    // The n-th part of the whole rotation, applied again and again. The loop stops before n
    // because the end point is already in the piece, or is brought by the piece joined after it.
    const QQuaternion step = QQuaternion::slerp(QQuaternion(), q, 1.0f / float(n));
    QVector3D p = from;
    for (int k = 1; k < n; ++k) {
        p = step.rotatedVector(p);
        appendPoint(piece, p);
    }
}

} // namespace

// MessageHandler is a virtual base, so this class, as the most derived one, has to construct it;
// an initialiser for it in CommonROI would be ignored here.
ROI::ROI(CommonProject* project, bool closed)
    : MessageHandler(QString())
    , CommonROI(project, closed)
{
}

ROI::~ROI() = default;

Body* ROI::getBodyOrThrow() const
{
    // The cast gives null both for no body and for a body of another type, so both end in the same
    // message.
    auto* body = dynamic_cast<Body*>(getBody());
    if (!body) {
        throw MyException(tr("Invalid body in ROI \"%1\"").arg(getShortName()));
    }
    return body;
}

void ROI::setParentTransform(Geometry::Transform* parent)
{
    if (invalid_) {
        return;
    }
    // cutRingAtHorizon starts its path to the root here and throws when no parent has been set.
    parentTransform_ = parent;
}

Geometry::GeometricalPath* ROI::createVisibilityPath()
{
    return new Geometry::GeometricalPath(getBodyOrThrow()->getRotation(), observer_->getRotation());
}

UpdateTrigger ROI::getUpdateTrigger(UpdatableMode mode) const
{
    // Answered before the body is asked for: a missing body may be the very reason the region is
    // invalid, and getBodyOrThrow would then throw out of a mere query.
    if (invalid_) {
        return ProjectionChangeTrigger;
    }
    if (mode != SurfaceMode) {
        return TimeTrigger;
    }
    // On the surface view's own body the rings stand still: only projection changes move them.
    return getBodyOrThrow()->isRoot() ? ProjectionChangeTrigger : TimeTrigger;
}

int ROI::getUpdateFlags(UpdatableMode) const
{
    return invalid_ ? NoPass : GraphicsPass;
}

void ROI::init(Graphics::Scene* scene, Updater* updater)
{
    const UpdatableMode mode = updater->getMode();
    // Relies on the order of the enumeration: whatever comes after ZenithMode is refused, before
    // anything has been read or registered.
    if (mode > ZenithMode) {
        throw MyException(QStringLiteral("Invalid UpdatableMode for ROI"));
    }
    if (mode == ZenithMode) {
        // A missing body is not treated as left out: the test fails quietly and loadCoordinates
        // then reports it.
        auto* body = dynamic_cast<Body*>(getBody());
        if (body && body->hasReferenceStation()) {
            return;
        }
    }
    // Items and registration come after a complete load, so a refused point leaves no half-drawn
    // region in the scene. The rings read up to that point stay in rings_, without items.
    try {
        loadCoordinates();
    } catch (const MyException& e) {
        handleMessage(tr("Error: Cannot load region of interest from file (%1)").arg(e.getText()));
        invalid_ = true;
        return;
    }
    addToScene(scene);
    updater->registerUpdatable(this);
}

void ROI::initFromPoints(Graphics::Scene* scene, Updater* updater, const QVector<QPointF>& points)
{
    try {
        Body* body = getBodyOrThrow();
        // The first ring is opened here because a marker stands between rings, not before the
        // first. An empty list therefore still gives one empty ring and its item.
        rings_.append(QVector<QVector3D>());
        for (const QPointF& point : points) {
            addPoint(point.x(), point.y(), body);
        }
    } catch (const MyException& e) {
        handleMessage(tr("Error: Cannot load points from surface (%1)").arg(e.getText()));
        invalid_ = true;
        return;
    }
    addToScene(scene);
    updater->registerUpdatable(this);
}

void ROI::addPoint(double latitude, double longitude, Body* body)
{
    // Has to come before the range check, which would refuse a latitude of 180. Both values must
    // reach the limit: (10, 180) is an ordinary point on the date line.
    if (latitude >= markerValue && longitude >= markerValue) {
        rings_.append(QVector<QVector3D>());
        return;
    }
    // Absorbs the rounding of single-precision values: a longitude of 180.00005 becomes 180, while
    // 180.001 is left alone and refused by the range check below.
    if (latitude < -90.0 && latitude >= -latitudeSlack) {
        latitude = -90.0;
    } else if (latitude > 90.0 && latitude <= latitudeSlack) {
        latitude = 90.0;
    }
    if (longitude < -180.0 && longitude >= -longitudeSlack) {
        longitude = -180.0;
    } else if (longitude > 180.0 && longitude <= longitudeSlack) {
        longitude = 180.0;
    }
    // Written so that a value that is not a number is refused too.
    if (!(latitude >= -90.0 && latitude <= 90.0) || !(longitude >= -180.0 && longitude <= 180.0)) {
        throw MyException(
            tr("Invalid latitude/longitude coordinates (%1,%2)").arg(shortest(latitude), shortest(longitude)));
    }
    if (!body) {
        throw MyException(tr("Invalid body in ROI \"%1\"").arg(getShortName()));
    }
    const Geometry::CoordSystem* coords = body->getCoordSystem();
    if (!coords) {
        // The body builds its coordinate system at its init, before its regions'.
        throw MyException(tr("Invalid body in ROI \"%1\"").arg(getShortName()));
    }
    // Covers a direct call before a ring has been opened; both loaders open one first.
    if (rings_.isEmpty()) {
        rings_.append(QVector<QVector3D>());
    }
    rings_.last().append(coords->toCartesian(Geometry::GeoCoord(latitude, longitude)));
}

void ROI::loadCoordinates()
{
    Body* body = getBodyOrThrow();
    CommonFileCcsds* file = getCoordinatesFile();
    if (!file) {
        throw MyException(tr("Invalid coordinates files in ROI \"%1\"").arg(getShortName()));
    }
    file->loadData(CommonFileCcsds::READ_MODE, false);
    // Copied while the file is loaded, for the tooltip, as the file is unloaded at the end.
    comment_ = file->getMetadataKeyValue(QStringLiteral("COMMENT"));
    rings_.append(QVector<QVector3D>());
    // Caught to unload the file, then passed on unchanged, so that init can report the cause and
    // mark the region invalid.
    try {
        CommonDataCcsds data;
        const unsigned count = file->getNbLines();
        for (unsigned i = 0; i < count; ++i) {
            data.readData(file, i);
            addPoint(data.toDouble(0), data.toDouble(1), body);
        }
    } catch (const MyException&) {
        file->unloadData();
        throw;
    }
    file->unloadData();
}

QString ROI::toolTip() const
{
    // Both texts go into a single arg call: with two chained calls, a "%2" inside the name would
    // be taken for the comment's place.
    return QStringLiteral("<pre><center><b><font color=\"green\">%1</font></b></center>%2</pre>")
        .arg(getShortName().toHtmlEscaped(), comment_.toHtmlEscaped());
}

void ROI::addToScene(Graphics::Scene* scene)
{
    const bool closed = getIsClosed();
    const QString tip = toolTip();
    // Empty rings get an item too. Skipping them would shift the indices by which projectRings
    // pairs rings and items.
    for (int i = 0; i < rings_.size(); ++i) {
        Graphics::ShapeItem* item = nullptr;
        if (closed) {
            item = new Graphics::SurfaceItem();
        } else {
            item = new Graphics::PathItem();
        }
        item->setZValue(Graphics::StackingOrder::masksAndRegions);
        item->setText(getShortName());
        item->setColor(getContourColor());
        item->setFillOpacity(getFillOpacity());
        // The own switches alone: the body's are applied by the display commands.
        item->setVisible(visible_);
        item->setTextVisible(textVisible_);
        item->setToolTip(tip);
        items_.append(item);
    }
    for (Graphics::ShapeItem* item : items_) {
        scene->addItem(item);
    }
}

void ROI::updateGraphics(const MyTime&)
{
    if (invalid_) {
        return;
    }
    if (visible_ && getBodyOrThrow()->switches().regions) {
        projectRings();
    } else {
        // The polygons in the items are now out of date; the flag makes setElementVisible project
        // them when the region is shown between two passes.
        needsProjection_ = true;
    }
}

void ROI::setElementVisible(int kind, bool enabled, bool bodySwitch)
{
    if (invalid_) {
        return;
    }
    // The even kinds store the region's own wish even when the body's switch hides the result.
    // Label with enabled true and bodySwitch false sets textVisible_ but shows nothing; a later
    // AllLabels with bodySwitch true then brings the label up. The odd kinds ignore enabled.
    switch (kind) {
    case AllRegions:
        for (Graphics::ShapeItem* item : items_) {
            item->setVisible(bodySwitch && visible_);
            item->setTextVisible(bodySwitch && textVisible_);
        }
        break;
    case Label:
        textVisible_ = enabled;
        for (Graphics::ShapeItem* item : items_) {
            item->setTextVisible(enabled && bodySwitch);
        }
        break;
    case AllLabels:
        for (Graphics::ShapeItem* item : items_) {
            item->setTextVisible(bodySwitch && textVisible_);
        }
        break;
    case Contour:
        contourVisible_ = enabled;
        for (Graphics::ShapeItem* item : items_) {
            item->setOutlineVisible(enabled && bodySwitch);
        }
        break;
    case AllContours:
        for (Graphics::ShapeItem* item : items_) {
            item->setOutlineVisible(bodySwitch && contourVisible_);
        }
        break;
    case Fill:
        fillVisible_ = enabled;
        for (Graphics::ShapeItem* item : items_) {
            item->setFillStyle(enabled && bodySwitch);
        }
        break;
    case AllFills:
        for (Graphics::ShapeItem* item : items_) {
            item->setFillStyle(bodySwitch && fillVisible_);
        }
        break;
    default:
        visible_ = enabled;
        for (Graphics::ShapeItem* item : items_) {
            item->setVisible(enabled && bodySwitch);
        }
        break;
    }
    // Asks the body for its regions switch instead of using bodySwitch, which for a label, contour
    // or fill call is about that element and not about the region as a whole.
    if (visible_ && needsProjection_ && getBodyOrThrow()->switches().regions) {
        projectRings();
    }
}

void ROI::setContourColor(const QColor& color)
{
    if (invalid_) {
        return;
    }
    for (Graphics::ShapeItem* item : items_) {
        item->setColor(color);
    }
}

void ROI::setFillOpacity(int percent)
{
    if (invalid_) {
        return;
    }
    for (Graphics::ShapeItem* item : items_) {
        item->setFillOpacity(percent);
    }
}

void ROI::setContourWidth(float width)
{
    if (invalid_) {
        return;
    }
    // Written so that a width that is not a number becomes 0.
    const float kept = width > 0.0f ? std::min(width, widestContour) : 0.0f;
    // The base class gets the limited width, so the stored value and the items agree: -3 gives 0
    // and 250 gives 100.
    CommonROI::setContourWidth(kept);
    for (Graphics::ShapeItem* item : items_) {
        item->setLineWidth(kept);
    }
}

void ROI::projectRings()
{
    // addPoint can add rings after the items were made; such rings have no item and are passed
    // over.
    const int count = std::min(rings_.size(), items_.size());
    if (getIsClosed()) {
        for (int i = 0; i < count; ++i) {
            items_.at(i)->setPolygons(cutRingAtHorizon(rings_.at(i), true, 0));
        }
    } else {
        for (int i = 0; i < count; ++i) {
            items_.at(i)->setPolygons(projectPolyline(rings_.at(i)));
        }
    }
    // Cleared last: if a projection throws, the flag keeps its value.
    needsProjection_ = false;
}

// Walks round the ring and collects visible runs, closing each along the horizon. Example with A
// and B visible, C and D hidden: the exit X between B and C puts A, B, X into waiting; the closing
// segment enters at Y; the end joins them to A, B, X, the arc's points, Y. A ring without crossing
// comes back whole if its first point is visible, otherwise as nothing.
QList<QVector<QVector3D>> ROI::visiblePieces(const QVector<QVector3D>& ring) const
{
    QList<QVector<QVector3D>> pieces;
    if (ring.isEmpty()) {
        return pieces;
    }
    QVector<QVector3D> current;
    QVector<QVector3D> waiting;
    QVector3D previous = ring.constFirst();
    bool previousVisible = isVisible(previous);
    bool crossedBefore = false;
    if (previousVisible) {
        appendPoint(current, previous);
    }
    // The last step is the closing segment back to the first point, which is already drawn:
    // it only adds its horizon crossing.
    const int count = ring.size();
    for (int i = 1; i <= count; ++i) {
        const bool closing = i == count;
        const QVector3D& p = ring.at(closing ? 0 : i);
        QVector3D crossing;
        // Visibility is asked for the first point alone and then flips at every crossing found, so
        // the state cannot disagree with the crossings.
        if (getHorizonCrossing(previous, p, &crossing)) {
            if (previousVisible) {
                appendPoint(current, crossing);
                // After an earlier crossing this piece began with an entry, so it can be closed
                // from its exit back to its own first point. Without one, the ring began in the
                // visible part and the piece's true beginning is still to come: it waits for the
                // end of the walk.
                if (crossedBefore) {
                    appendArc(current, crossing, current.constFirst());
                    pieces.append(current);
                } else {
                    Q_ASSERT_X(waiting.isEmpty(), "src/Carto/Entities/ROI", "waitingSurface.size() == 0");
                    waiting = current;
                }
                current.clear();
            } else {
                appendPoint(current, crossing);
                // On the closing segment p is the ring's first point, which already begins the
                // waiting piece; adding it here would double it.
                if (!closing) {
                    appendPoint(current, p);
                }
            }
            crossedBefore = true;
            previousVisible = !previousVisible;
        } else if (previousVisible && !closing) {
            appendPoint(current, p);
        }
        previous = p;
    }
    if (!current.isEmpty()) {
        if (waiting.isEmpty()) {
            pieces.append(current);
        } else {
            // The last run leads back to the ring's start, so it belongs to the waiting piece: the
            // arc links the first exit to the last entry and the run follows.
            appendArc(waiting, waiting.constLast(), current.constFirst());
            waiting += current;
            pieces.append(waiting);
        }
    }
    return pieces;
}

QList<QPolygonF> ROI::cutRingAtHorizon(const QVector<QVector3D>& ring, bool split, int poleSide) const
{
    QList<QPolygonF> result;
    const QList<QVector<QVector3D>> pieces = visiblePieces(ring);
    if (pieces.isEmpty()) {
        return result;
    }
    if (!parentTransform_) {
        throw MyException(QStringLiteral("Error in geometrical tree"));
    }
    // Built once for all pieces and simplified, since every point goes through it.
    Geometry::GeometricalPath path(parentTransform_);
    path.simplify();
    QVector<QPointF> geographic;
    for (const QVector<QVector3D>& piece : pieces) {
        geographic.clear();
        geographic.reserve(piece.size());
        for (const QVector3D& p : piece) {
            const Geometry::GeoPosition g = Geometry::currentCoordSystem->toGeographic(path.transformPoint(p));
            // Latitude in x and longitude in y, the same order as the points of initFromPoints.
            geographic.append(QPointF(g.latitude, g.longitude));
        }
        // One piece may give several polygons, so the lists are joined and an item can receive
        // more polygons than its ring has pieces.
        result += Geometry::currentProjection->projectPolygon(geographic, split, poleSide);
    }
    return result;
}

} // namespace Carto
} // namespace Orbiscan
