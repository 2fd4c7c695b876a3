/*
 * Turns Shift and Alt gestures in the view into added, highlighted and moved points, and copies
 * their coordinates to the clipboard. A Shift gesture adds its point at the mouse release, not at
 * the press, and the following moves stretch the rubber band from it. An Alt gesture needs a hover
 * first: the move stores the nearest point in hoveredPoint_, the press turns that into a drag, and
 * the release ends both. Since hoveredPoint_ does not own its point, deleteAllPoints clears it
 * before the manager deletes the points. Shift wins when both keys are held.
 */
#include "App/Handlers/PointEditorHandler.h"

#include "App/Handlers/PickedPoint.h"
#include "App/Handlers/PickedPointManager.h"
#include "App/WorldView.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/Projection.h"
#include "Graphics/Scene.h"

#include <MyException.h>

#include <QClipboard>
#include <QGraphicsLineItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringList>

namespace Orbiscan {
namespace App {

namespace {

// An Alt hover reaches a point up to this squared distance, in view pixels.
constexpr qint64 hoverReach2 = 250;
// Below the markers, which lie at 117, so that the line does not cover the point it starts from.
constexpr double rubberBandZValue = 116.0;

const QColor pointColour(255, 69, 0);
const QColor highlightColour(255, 215, 0);

} // namespace

PointEditorHandler::PointEditorHandler() = default;

// The manager, a child, deletes the points; the rubber band is the scene's.
PointEditorHandler::~PointEditorHandler() = default;

void PointEditorHandler::init(QGraphicsView* view, Carto::Updater* updater)
{
    ManipulationHandler::init(view, updater);
    manager_ = new PickedPointManager(updater, this);
    manager_->setPen(QPen(pointColour));
    manager_->setHighlightPen(QPen(highlightColour));
    // A view without a scene gets no rubber band, hence the null checks wherever it is used.
    if (view_ && view_->scene()) {
        rubberBand_ = new QGraphicsLineItem;
        // Width 0 makes a cosmetic pen: one pixel wide at any zoom.
        rubberBand_->setPen(QPen(Qt::white, 0.0, Qt::SolidLine));
        rubberBand_->setZValue(rubberBandZValue);
        view_->scene()->addItem(rubberBand_);
        rubberBand_->hide();
    }
}

void PointEditorHandler::setActive(bool active)
{
    if (active) {
        return;
    }
    deleteAllPoints();
    if (rubberBand_) {
        rubberBand_->hide();
    }
}

bool PointEditorHandler::onKeyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift || (event->key() == Qt::Key_Alt && mode() != NormalMode)) {
        setCursorShape(Qt::CrossCursor);
        return true;
    }
    return false;
}

bool PointEditorHandler::onKeyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        // Copied before the normal mode deletes the points below, or there would be nothing left
        // to copy.
        pushPickedPointsToClipboard();
        setCursorShape(Qt::ArrowCursor);
        if (rubberBand_) {
            rubberBand_->hide();
        }
        if (mode() == NormalMode) {
            deleteAllPoints();
        }
        return true;
    }
    if (event->key() == Qt::Key_Alt && mode() != NormalMode) {
        pushPickedPointsToClipboard();
        setCursorShape(Qt::ArrowCursor);
        // The highlight goes first, as releaseHoveredPoint clears the pointer without touching the
        // pen.
        if (hoveredPoint_) {
            hoveredPoint_->setHighlighted(false);
        }
        // A move still under way ends with Alt: the point would otherwise hold the mouse.
        releaseHoveredPoint();
        return true;
    }
    return false;
}

bool PointEditorHandler::onMousePressEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::ShiftModifier) {
        setCursorShape(Qt::CrossCursor);
        return false;
    }
    if (modifiers & Qt::AltModifier) {
        // Only a point already found by an Alt move can be dragged; the press itself does not
        // search.
        if (hoveredPoint_) {
            dragging_ = true;
            if (Graphics::Scene* scene = worldScene()) {
                scene->addDraggedItem(hoveredPoint_);
            }
        }
        setCursorShape(Qt::CrossCursor);
        return true;
    }
    return false;
}

bool PointEditorHandler::onMouseMoveEvent(QMouseEvent* event)
{
    if (!view_ || !manager_) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const Geometry::SceneCoord p = view_->mapToScene(event->pos());
    if (modifiers & Qt::ShiftModifier) {
        setCursorShape(Qt::CrossCursor);
        if (rubberBand_) {
            // Only the far end follows the mouse; the near end was set when the last point was
            // added.
            rubberBand_->setLine(QLineF(rubberBand_->line().p1(), rubberBand_->mapFromScene(p)));
        }
        return true;
    }
    if (modifiers & Qt::AltModifier) {
        setCursorShape(Qt::CrossCursor);
        // A drag skips the search below, so that passing close to another point does not swap the
        // one being moved.
        if (dragging_ && hoveredPoint_) {
            hoveredPoint_->setScenePosition(p);
            return true;
        }
        // The negative radius lifts the limit in scene units, since the reach is meant in view
        // pixels and is tested below.
        PickedPoint* nearest = manager_->findNearest(p, -1.0f);
        if (nearest) {
            const QPoint at = view_->mapFromScene(nearest->getScenePosition());
            // 64 bits: at a deep zoom a far point lies more pixels away than an int can square.
            const qint64 dx = qint64(at.x()) - event->pos().x();
            const qint64 dy = qint64(at.y()) - event->pos().y();
            // Offsets of 15 and 5 pixels give 225 + 25 = 250 and still count; 16 and 0 give 256
            // and do not.
            if (dx * dx + dy * dy > hoverReach2) {
                nearest = nullptr;
            }
        }
        if (nearest != hoveredPoint_) {
            if (hoveredPoint_) {
                hoveredPoint_->setHighlighted(false);
            }
            hoveredPoint_ = nearest;
            if (hoveredPoint_) {
                hoveredPoint_->setHighlighted(true);
            }
        }
        return true;
    }
    return false;
}

bool PointEditorHandler::onMouseReleaseEvent(QMouseEvent* event)
{
    // The point keeps its pen: after a move it stays highlighted until a hover leaves it.
    releaseHoveredPoint();
    if (!(event->modifiers() & Qt::ShiftModifier) || event->button() != Qt::LeftButton) {
        return true;
    }
    if (!view_ || !manager_ || !Geometry::currentProjection) {
        return true;
    }
    const Geometry::SceneCoord at = view_->mapToScene(event->pos());
    manager_->addPoint(view_->scene(), Geometry::currentProjection->unproject(at));
    if (rubberBand_) {
        // The band starts with no length at the new point, and later Shift moves pull out its
        // second end.
        const QPointF start = rubberBand_->mapFromScene(at);
        rubberBand_->setLine(QLineF(start, start));
        rubberBand_->show();
    }
    pushPickedPointsToClipboard();
    return true;
}

Geometry::SceneCoord PointEditorHandler::getLastPickedPoint()
{
    const PickedPoint* last = manager_ ? manager_->getLastPoint() : nullptr;
    return last ? last->getScenePosition() : Geometry::SceneCoord(0.0, 0.0);
}

QString PointEditorHandler::pickedPointsToText() const
{
    if (!manager_) {
        return QString();
    }
    QStringList lines;
    for (const PickedPoint* point : manager_->points()) {
        const Geometry::GeoCoord geo = point->getGeoPosition();
        // Fixed notation, so that a tiny or huge value does not appear with an exponent.
        lines << QStringLiteral("%1 %2").arg(QString::number(geo.x(), 'f', geographicPrecision),
                                             QString::number(geo.y(), 'f', geographicPrecision));
    }
    return lines.join(QLatin1Char('\n'));
}

void PointEditorHandler::pushPickedPointsToClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        throw MyException(tr("Invalid QClipboard in %1").arg(QStringLiteral("pushPickedPointsToClipboard")));
    }
    const QString text = pickedPointsToText();
    // Each point gives at least its separating space, so empty text means no points at all.
    if (text.isEmpty()) {
        return;
    }
    auto* data = new QMimeData;
    data->setData(QStringLiteral("wux/plaintext"), QByteArrayLiteral("polygon"));
    data->setText(text);
    // The clipboard owns the data from here on.
    clipboard->setMimeData(data, QClipboard::Clipboard);
    emit sigStatusBar(tr("Coordinates copied to clipboard."), 2);
}

ManipulationMode PointEditorHandler::mode() const
{
    // A view of another class counts as normal mode: points then go with the release of Shift, and
    // the Alt key events are left alone.
    const auto* view = qobject_cast<const WorldView*>(view_);
    return view ? view->manipulationMode() : NormalMode;
}

void PointEditorHandler::setCursorShape(Qt::CursorShape shape)
{
    if (auto* view = qobject_cast<WorldView*>(view_)) {
        view->setViewCursor(shape);
    } else if (view_) {
        // A scroll area shows the cursor of its viewport, not its own.
        view_->viewport()->setCursor(shape);
    }
}

Graphics::Scene* PointEditorHandler::worldScene() const
{
    return view_ ? qobject_cast<Graphics::Scene*>(view_->scene()) : nullptr;
}

// Also serves a point that was hovered but not dragged; without a hovered point it only resets the
// drag flag.
void PointEditorHandler::releaseHoveredPoint()
{
    dragging_ = false;
    if (hoveredPoint_) {
        if (Graphics::Scene* scene = worldScene()) {
            scene->removeDraggedItem(hoveredPoint_);
        }
        hoveredPoint_ = nullptr;
    }
}

void PointEditorHandler::deleteAllPoints()
{
    releaseHoveredPoint();
    if (manager_) {
        manager_->clear();
    }
}

} // namespace App
} // namespace Orbiscan
