#include "App/WorldView.h"

#include "App/Handlers/ManipulationHandler.h"
#include "App/Handlers/MeasuresHandler.h"
#include "App/Handlers/PointEditorHandler.h"
#include "Graphics/AxesItem.h"
#include "Graphics/CentrableItem.h"
#include "Graphics/CurveRasterItem.h"
#include "Graphics/IconItem.h"
#include "Graphics/OverlayText.h"
#include "Graphics/Scene.h"
#include "Graphics/ViewPainting.h"
#include "Graphics/WorldScene.h"

#include <MyException.h>

#include <QContextMenuEvent>
#include <QCursor>
#include <QGestureEvent>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QPointer>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace Orbiscan {
namespace App {

namespace {

// One notch of a common wheel reports a delta of 120: zoom in and out go one notch.
constexpr double zoomStepBase = 1.001;
constexpr double zoomInFactor = 1.127429248861093;   // 1.001^120
constexpr double zoomOutFactor = 0.8869736180875035; // 1.001^-120
// A press turns into a drag past this Manhattan distance, in view pixels.
constexpr int dragThreshold = 10;
// Frame-rate reports come at most this often, in milliseconds.
constexpr qint64 frameRatePeriod = 332;
constexpr double levelOfDetailStep = 1e-6;
constexpr double pinchDeadZone = 0.001;
// Pixels outside the viewport where the groups that rasters draw are found during its paint.
constexpr int awayFromViewport = 64;

bool usableScale(double scale)
{
    return std::isfinite(scale) && scale >= WorldView::minimumScale;
}

// A stored scroll value as a scroll bar takes it: truncated towards zero, clamped to the int
// range first (converting a double beyond it to int is undefined).
int scrollValue(double value)
{
    const double low = double(std::numeric_limits<int>::min());
    const double high = double(std::numeric_limits<int>::max());
    return int(std::trunc(std::min(std::max(value, low), high)));
}

} // namespace

WorldView::WorldView(QWidget* parent)
    : QGraphicsView(parent)
    , pointEditorHandler_(new PointEditorHandler)
    , measuresHandler_(new MeasuresHandler)
{
    qRegisterMetaType<Geometry::SceneCoord>("Geometry::SceneCoord");
    qRegisterMetaType<ManipulationMode>("ManipulationMode");
    setObjectName(QStringLiteral("worldView_"));

    connect(pointEditorHandler_, &ManipulationHandler::sigStatusBar, this, &WorldView::sigStatusBar);
    connect(measuresHandler_, &ManipulationHandler::sigStatusBar, this, &WorldView::sigStatusBar);

    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setCacheMode(QGraphicsView::CacheBackground);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, true);
    // The view's background (its cache filled with the viewport's brush) covers the whole
    // viewport at every paint: the viewport's own fill before it would be painted over.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    grabGesture(Qt::PinchGesture);

    steadyClock_.start();
    clock_ = [this]() { return steadyClock_.elapsed(); };
}

WorldView::~WorldView()
{
    releaseHandlers();
}

void WorldView::setManipulationMode(ManipulationMode mode)
{
    emit sigManipulationModeChanged(mode_, mode);
    if (mode != NormalMode) {
        lastMode_ = mode;
    }
    mode_ = mode;
    if (currentHandler_) {
        currentHandler_->setActive(false);
    }
    currentHandler_ = handlerFor(mode);
    if (!currentHandler_) {
        return;
    }
    currentHandler_->setActive(true);
}

ManipulationMode WorldView::manipulationMode() const
{
    return mode_;
}

void WorldView::createOverlayText()
{
    if (!scene()) {
        throw MyException(tr("Invalid Scene in %1").arg(QStringLiteral("createOverlayText")));
    }
    auto* text = new Graphics::OverlayText(this);
    text->setDefaultTextColor(Qt::white);
    scene()->addItem(text);
    overlayText_ = text;
}

void WorldView::clearMeasures()
{
    if (measuresHandler_) {
        measuresHandler_->clearMeasures();
    }
}

void WorldView::setViewCursor(Qt::CursorShape shape)
{
    // The viewport is what the mouse is over; the framework sets its cursor there too.
    viewport()->setCursor(shape);
}

void WorldView::setViewInfos(double scale, double horizontalScroll, double verticalScroll)
{
    fitMode_ = false;
    // The values come from the broker: a zero or subnormal scale would make the transform
    // singular (the map gone, no way back by the wheel, non-finite points for every item that
    // maps through it), a tiny one would leave the map under a pixel, a negative one mirror it.
    if (usableScale(scale) && scale <= maximumScale) {
        setScale(scale, false);
    }
    if (std::isfinite(horizontalScroll)) {
        horizontalScrollBar()->setValue(scrollValue(horizontalScroll));
    }
    if (std::isfinite(verticalScroll)) {
        verticalScrollBar()->setValue(scrollValue(verticalScroll));
    }
}

bool WorldView::setScale(double scale, bool check)
{
    if (!usableScale(scale)) {
        return false;
    }
    setTransform(QTransform::fromScale(scale, scale));
    fitMode_ = false;
    if (check) {
        checkZoomOut();
    }
    return true;
}

bool WorldView::setScaleIfAllowed(double scale, bool check)
{
    if (scale > maximumScale) {
        return false;
    }
    return setScale(scale, check);
}

bool WorldView::zoomBy(double factor, bool check)
{
    // Where the framework's anchor would be: the mouse when it is over the view.
    const QPoint at = underMouse() ? viewport()->mapFromGlobal(QCursor::pos()) : viewport()->rect().center();
    return zoomAt(at, factor, check);
}

bool WorldView::zoomAt(const QPoint& at, double factor, bool check)
{
    QTransform scaled = transform();
    scaled.scale(factor, factor);
    const double width = scaled.mapRect(QRectF(0.0, 0.0, 1.0, 1.0)).width();
    const QPointF anchor = zoomAnchorAt(at);
    // The framework's anchor re-reads the point under the mouse after its own whole-pixel
    // scroll, which adds up over the steps of a zoom: the view keeps the point itself.
    const ViewportAnchor anchorMode = transformationAnchor();
    setTransformationAnchor(NoAnchor);
    const bool allowed = setScaleIfAllowed(width, false);
    setTransformationAnchor(anchorMode);
    if (!allowed) {
        return false;
    }
    scrollToKeep(anchor, at);
    zoomAnchor_ =
        ZoomAnchor{true, at, anchor, transform(), QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())};
    if (check) {
        checkZoomOut();
    }
    return true;
}

QPointF WorldView::zoomAnchorAt(const QPoint& at) const
{
    const ZoomAnchor& kept = zoomAnchor_;
    if (kept.valid && kept.view == at && kept.transform == transform() &&
        kept.scroll == QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())) {
        return kept.scene;
    }
    return mapToScene(at);
}

void WorldView::scrollToKeep(const QPointF& scenePoint, const QPoint& at)
{
    const QPointF off = viewportTransform().map(scenePoint) - QPointF(at);
    const int dx = qRound(off.x());
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setValue(horizontal->value() + (isRightToLeft() ? -dx : dx));
    QScrollBar* vertical = verticalScrollBar();
    vertical->setValue(vertical->value() + qRound(off.y()));
}

bool WorldView::isFitMode() const
{
    return fitMode_;
}

bool WorldView::isFramePending() const
{
    return framePending_;
}

void WorldView::setFramePending(bool pending)
{
    framePending_ = pending;
}

bool WorldView::presentFrame(std::function<void()> presented)
{
    auto* world = qobject_cast<Graphics::WorldScene*>(scene());
    Graphics::CurveRasterItem* tracks = world ? world->getTrackCurves() : nullptr;
    if (held_.active || !tracks)
        return false;
    // The raster goes with its scene, which may outlive the view.
    const QPointer<WorldView> self(this);
    if (!tracks->drawAhead([self](bool drawn) {
            if (self)
                self->framePicturesDrawn(drawn);
        }))
        return false;
    held_ = Held{true, false, false, std::move(presented)};
    return true;
}

void WorldView::framePicturesDrawn(bool drawn)
{
    if (!held_.active)
        return;
    held_.active = false;
    if (drawn && !held_.painted) {
        // Painted now, so that what the frame's presentation starts comes after it.
        viewport()->repaint();
        held_.painted = !framePending_;
    }
    if (held_.painted) {
        std::function<void()> presented = std::move(held_.presented);
        held_ = Held();
        if (presented)
            presented();
        return;
    }
    // Let go (or not painted: the view hidden): presented after the next frame the loop paints.
    held_.afterNextFrame = true;
    viewport()->update();
}

void WorldView::renderInto(QPaintDevice* device)
{
    const QScopedValueRollback<bool> rendering(renderingElsewhere_, true);
    QWidget::render(device);
}

bool WorldView::showsLastFrame() const
{
    return shown_.valid && isVisible() && shown_.size == viewport()->size() &&
           shown_.pixelRatio == viewport()->devicePixelRatioF() && shown_.transform == transform() &&
           shown_.scroll == QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF WorldView::pickTolerance() const
{
    return pickTolerance_;
}

Graphics::OverlayText* WorldView::overlayText() const
{
    return overlayText_.data();
}

void WorldView::releaseHandlers()
{
    currentHandler_ = nullptr;
    delete pointEditorHandler_;
    pointEditorHandler_ = nullptr;
    delete measuresHandler_;
    measuresHandler_ = nullptr;
}

void WorldView::setHandlers(PointEditorHandler* pointEditor, MeasuresHandler* measures)
{
    const bool hadCurrent = currentHandler_ != nullptr;
    if (currentHandler_) {
        currentHandler_->setActive(false);
    }
    releaseHandlers();
    pointEditorHandler_ = pointEditor;
    measuresHandler_ = measures;
    if (pointEditorHandler_) {
        connect(pointEditorHandler_, &ManipulationHandler::sigStatusBar, this, &WorldView::sigStatusBar);
    }
    if (measuresHandler_) {
        connect(measuresHandler_, &ManipulationHandler::sigStatusBar, this, &WorldView::sigStatusBar);
    }
    if (hadCurrent) {
        currentHandler_ = handlerFor(mode_);
        if (currentHandler_) {
            currentHandler_->setActive(true);
        }
    }
}

void WorldView::setFrameRateClock(Clock clock)
{
    if (clock) {
        clock_ = std::move(clock);
    } else {
        clock_ = [this]() { return steadyClock_.elapsed(); };
    }
    // A new clock starts a new count at the next foreground pass.
    fpsStarted_ = false;
    lastFpsTime_ = 0;
    frameCount_ = 0;
}

void WorldView::setUpdater(Carto::Updater* updater)
{
    setManipulationMode(NormalMode);
    if (pointEditorHandler_) {
        pointEditorHandler_->init(this, updater);
    }
    if (measuresHandler_) {
        measuresHandler_->init(this, updater);
    }
}

void WorldView::slotZoomFit()
{
    fitMode_ = true;
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}

void WorldView::slotZoomIn()
{
    zoomBy(zoomInFactor, false);
}

void WorldView::slotZoomOut()
{
    zoomBy(zoomOutFactor, true);
}

void WorldView::slotFlashText(QString message)
{
    if (overlayText_) {
        overlayText_->setHtml(message);
    }
}

void WorldView::slotBackgroundUpdated()
{
    resetCachedContent();
}

bool WorldView::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        return gestureEvent(static_cast<QGestureEvent*>(event));
    }
    if (event->type() == QEvent::TouchBegin) {
        // Accepted, or no further touch events (and so no pinch) would come.
        event->accept();
        return true;
    }
    return QGraphicsView::event(event);
}

bool WorldView::gestureEvent(QGestureEvent* event)
{
    if (QGesture* pinch = event->gesture(Qt::PinchGesture)) {
        pinchTriggered(static_cast<QPinchGesture*>(pinch));
    }
    return true;
}

void WorldView::pinchTriggered(QPinchGesture* gesture)
{
    const QPinchGesture::ChangeFlags changes = gesture->changeFlags();
    if (changes & QPinchGesture::ScaleFactorChanged) {
        const double factor = gesture->scaleFactor();
        if (std::abs(factor - 1.0) > pinchDeadZone) {
            // The scene point between the fingers stays there.
            const QPoint centre = viewport()->mapFromGlobal(gesture->centerPoint().toPoint());
            zoomAt(viewport()->rect().contains(centre) ? centre : viewport()->rect().center(), factor, true);
        }
    }
    if (changes & QPinchGesture::CenterPointChanged) {
        // The gesture's points are on the screen; the requests are between view pixels.
        const QPoint last = viewport()->mapFromGlobal(gesture->lastCenterPoint().toPoint());
        const QPoint centre = viewport()->mapFromGlobal(gesture->centerPoint().toPoint());
        emit sigUpdateProjectionCenter(mapToScene(last), mapToScene(centre));
    }
}

void WorldView::mousePressEvent(QMouseEvent* event)
{
    const bool consumed = currentHandler_ && currentHandler_->onMousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        if (!consumed) {
            event->ignore();
            QGraphicsView::mousePressEvent(event);
        }
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::ControlModifier) {
        // The framework (and so the scene) never sees the press of a centre drag.
        centerDragging_ = true;
        moved_ = false;
        lastMousePos_ = event->pos();
        return;
    }
    if (modifiers == Qt::NoModifier) {
        panning_ = true;
        moved_ = false;
        lastMousePos_ = event->pos();
    }
    if (!consumed) {
        event->ignore();
        QGraphicsView::mousePressEvent(event);
    }
}

void WorldView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    if (!moved_ && currentHandler_) {
        const Geometry::SceneCoord last = currentHandler_->getLastPickedPoint();
        // (0, 0), of either sign, stands for no point.
        const bool hasLast = !(last.x() == 0.0 && last.y() == 0.0);
        emit sigPickedCoordinates(last, mapToScene(pos), hasLast);
        currentHandler_->onMouseMoveEvent(event);
    }

    // While a scene item holds the mouse (a dragged point, a drag along a track) the view
    // neither pans nor moves the centre.
    Graphics::Scene* world = worldScene();
    if (world && world->hasDraggedItems()) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }

    if (centerDragging_ || panning_) {
        if ((pos - lastMousePos_).manhattanLength() > dragThreshold) {
            moved_ = true;
        }
        if (centerDragging_) {
            setViewCursor(Qt::SizeAllCursor);
            if (!moved_) {
                QGraphicsView::mouseMoveEvent(event);
                return;
            }
            emit sigUpdateProjectionCenter(mapToScene(lastMousePos_), mapToScene(pos));
        } else {
            setViewCursor(Qt::OpenHandCursor);
            if (!moved_) {
                QGraphicsView::mouseMoveEvent(event);
                return;
            }
            panBy(lastMousePos_, pos);
        }
        lastMousePos_ = pos;
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void WorldView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!moved_ && currentHandler_) {
        currentHandler_->onMouseReleaseEvent(event);
    }
    QGraphicsView::mouseReleaseEvent(event);

    if (panning_ && !moved_ && mode_ == NormalMode) {
        if (Graphics::Scene* world = worldScene()) {
            const QList<QGraphicsItem*> hit = world->items(mapToScene(event->pos()), Qt::IntersectsItemShape,
                                                           Qt::DescendingOrder, viewportTransform());
            for (QGraphicsItem* item : hit) {
                if (dynamic_cast<Graphics::CentrableItem*>(item)) {
                    world->setSelectedItem(item);
                    break;
                }
            }
        }
    }

    moved_ = false;
    panning_ = false;
    centerDragging_ = false;
    setViewCursor(currentHandler_ ? currentHandler_->getCursorShape() : Qt::ArrowCursor);
}

void WorldView::wheelEvent(QWheelEvent* event)
{
    // The framework's delta: the wheel's larger component (vertical on a common wheel).
    const QPoint angle = event->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    zoomAt(event->position().toPoint(), std::pow(zoomStepBase, delta), true);
    event->accept();
}

void WorldView::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat()) {
        event->ignore();
        QGraphicsView::keyPressEvent(event);
        return;
    }
    bool done = false;
    if (currentHandler_) {
        if (event->key() == Qt::Key_Escape) {
            done = currentHandler_->cancelCurrentAction() || currentHandler_->onKeyPressEvent(event);
        } else {
            done = currentHandler_->onKeyPressEvent(event);
        }
    }
    if (!done) {
        switch (event->key()) {
        case Qt::Key_Escape:
            setManipulationMode(NormalMode);
            break;
        case Qt::Key_Space:
            setManipulationMode(lastMode_);
            break;
        case Qt::Key_Control:
            setViewCursor(Qt::SizeAllCursor);
            break;
        default:
            break;
        }
    }
    QGraphicsView::keyPressEvent(event);
}

void WorldView::keyReleaseEvent(QKeyEvent* event)
{
    const bool consumed = currentHandler_ && currentHandler_->onKeyReleaseEvent(event);
    if (!consumed && event->key() == Qt::Key_Control) {
        centerDragging_ = false;
        setViewCursor(Qt::ArrowCursor);
    }
    QGraphicsView::keyReleaseEvent(event);
}

void WorldView::enterEvent(QEvent* event)
{
    QGraphicsView::enterEvent(event);
}

void WorldView::leaveEvent(QEvent* event)
{
    setViewCursor(Qt::ArrowCursor);
    QGraphicsView::leaveEvent(event);
}

void WorldView::paintEvent(QPaintEvent* event)
{
    if (!scene()) {
        throw MyException(tr("Invalid Scene in %1").arg(QStringLiteral("paintEvent")));
    }
    // The held frame's own repaint waits for its tracks (the viewport keeps showing the frame
    // before); a paint of a view that moved, or that lost what it showed, does not. Nor does a
    // render into another device (a screenshot, a grab): it would keep nothing of the frame
    // before, and it leaves the viewport's own paint to come.
    const bool elsewhere = renderingElsewhere_;
    if (held_.active && !held_.painted && showsLastFrame() && !elsewhere)
        return;
    if (Graphics::Scene* world = worldScene()) {
        // The scene forgets a selected item as soon as it is destroyed or leaves the scene.
        if (QGraphicsItem* followed = world->getSelectedItem()) {
            const QPointF centre = followed->sceneBoundingRect().center();
            centerOn(centre - followed->mapFromScene(centre));
        }
    }
    if (overlayText_) {
        overlayText_->setPos(mapToScene(overlayText_->getViewPosition()));
    }
    updatePickTolerance();
    {
        // What rasters draw is passed by in this paint's walk: their items are found away from
        // what the viewport shows.
        const Graphics::ViewPainting painting(mapToScene(QPoint(-awayFromViewport, -awayFromViewport)));
        QGraphicsView::paintEvent(event);
    }
    if (elsewhere)
        return;
    if (held_.active)
        held_.painted = true;
    shown_ = Shown{true, viewport()->size(), viewport()->devicePixelRatioF(), transform(),
                   QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())};
}

void WorldView::resizeEvent(QResizeEvent* event)
{
    // The framework's own handling first: it sets the scroll ranges for the new size, without
    // which a view outside fit mode could scroll past the map's edge, or not up to it.
    QGraphicsView::resizeEvent(event);
    if (fitMode_) {
        slotZoomFit();
    }
    checkZoomOut();
    resetCachedContent();
}

void WorldView::contextMenuEvent(QContextMenuEvent* event)
{
    const QGraphicsItem* item = itemAt(event->pos());
    const QString name = Graphics::IconItem::fullNameOf(item);
    emit sigRequestContextMenu(event->globalPos(), name);
}

void WorldView::scrollContentsBy(int dx, int dy)
{
    // The viewport is not updated automatically: scrolling repaints the whole scene.
    if (scene()) {
        scene()->update();
    }
    QGraphicsView::scrollContentsBy(dx, dy);
}

void WorldView::drawForeground(QPainter* painter, const QRectF& rect)
{
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(transform());
    if (std::abs(lod - levelOfDetail_) > levelOfDetailStep) {
        emit sigLevelOfDetailChanged(lod);
        levelOfDetail_ = lod;
    }
    QGraphicsView::drawForeground(painter, rect);
    countFrame();
    framePending_ = false;
    // A frame whose tracks' picture was let go is presented once the loop has painted it.
    if (held_.afterNextFrame) {
        std::function<void()> presented = std::move(held_.presented);
        held_ = Held();
        if (presented)
            QMetaObject::invokeMethod(this, std::move(presented), Qt::QueuedConnection);
    }
}

void WorldView::countFrame()
{
    if (!fpsStarted_) {
        // The first pass starts the clock; the frames after it make the first report.
        fpsStarted_ = true;
        fpsStart_ = clock_();
        lastFpsTime_ = 0;
        return;
    }
    const qint64 elapsed = clock_() - fpsStart_;
    const qint64 sinceReport = elapsed - lastFpsTime_;
    if (sinceReport > frameRatePeriod) {
        emit sigUpdateFrameRate(float(double(frameCount_) / double(sinceReport) * 1000.0));
        lastFpsTime_ = elapsed;
        frameCount_ = 1;
    } else {
        ++frameCount_;
    }
}

void WorldView::checkZoomOut()
{
    if (!scene()) {
        return;
    }
    const QRectF bounds = scene()->sceneRect();
    const QPointF topLeft = mapToScene(QPoint(0, 0));
    if (topLeft.x() < bounds.left() && topLeft.y() < bounds.top()) {
        slotZoomFit();
        return;
    }
    const QPointF bottomRight = mapToScene(QPoint(viewport()->width() - 1, viewport()->height() - 1));
    if (bottomRight.x() > bounds.right() && bottomRight.y() > bounds.bottom()) {
        slotZoomFit();
    }
}

void WorldView::panBy(const QPoint& from, const QPoint& to)
{
    const QPoint d = to - from;
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setValue(horizontal->value() + (isRightToLeft() ? d.x() : -d.x()));
    QScrollBar* vertical = verticalScrollBar();
    vertical->setValue(vertical->value() - d.y());
}

void WorldView::updatePickTolerance()
{
    // The axes items shift their ends by the same function: the two cannot drift apart.
    pickTolerance_ = Graphics::AxesItem::pickToleranceOf(this);
}

ManipulationHandler* WorldView::handlerFor(ManipulationMode mode) const
{
    switch (mode) {
    case NormalMode:
    case EditMode:
        return pointEditorHandler_;
    case SingleMeasureMode:
    case ChainedMeasureMode:
    case CentralMeasureMode:
        return measuresHandler_;
    }
    return nullptr;
}

Graphics::Scene* WorldView::worldScene() const
{
    return qobject_cast<Graphics::Scene*>(scene());
}

} // namespace App
} // namespace Orbiscan
