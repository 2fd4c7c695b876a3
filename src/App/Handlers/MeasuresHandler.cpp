/*
 * Turns left mouse releases into measured great-circle segments. A release is a point pick or,
 * with Shift, an item pick, taken directly for one candidate and through a modal menu for several.
 * Both kinds of pick go through advanceFirstPick, which decides by mode where the next segment
 * starts, and createSegment, which keeps the finished line. Mouse moves redraw one provisional
 * line from the same first pick. That pick is held as a point or as an item, not both at once, and
 * the raw item pointers are paired with guards that clear them. init has to run before picks,
 * since it makes the marker manager.
 */
#include "App/Handlers/MeasuresHandler.h"

#include "App/Handlers/MeasuresMenu.h"
#include "App/Handlers/PickedPoint.h"
#include "App/Handlers/PickedPointManager.h"
#include "App/WorldView.h"
#include "Carto/Events/Event.h"
#include "Geometry/ClosestPoint.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/IconItem.h"
#include "Graphics/ItemLifeGuard.h"
#include "Graphics/ItemType.h"
#include "Graphics/OrthodromicLine.h"
#include "Graphics/PathItem.h"
#include "Graphics/ShapeItem.h"
#include "Graphics/SurfaceItem.h"

#include <QAction>
#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QIcon>
#include <QMouseEvent>
#include <QPointer>
#include <QRectF>
#include <QVariant>

#include <cmath>
#include <vector>

namespace Orbiscan {
namespace App {

namespace {

// Finished and provisional segments share this height, which puts them above the terminators'
// surfaces.
constexpr double measureZ = 116.0;
// The terminators' surfaces: never offered as a pick.
constexpr int terminatorZ = 102;
// Half the side of the square searched for items under a Shift release, in view pixels.
constexpr int candidateMargin = 20;

const char* const highlightName = "void Orbiscan::App::MeasuresHandler::highlight(QGraphicsItem*, bool) const";
const char* const releaseName = "virtual bool Orbiscan::App::MeasuresHandler::onMouseReleaseEvent(QMouseEvent*)";

bool isZero(const Geometry::SceneCoord& p)
{
    // -0.0 compares equal to 0.0: a zero of either sign is no point.
    return p.x() == 0.0 && p.y() == 0.0;
}

bool isCandidateType(int type)
{
    return type == Graphics::EventType || type == Graphics::SurfaceItemType || type == Graphics::PathItemType ||
           type == Graphics::IconItemType;
}

// Whether the item is of the class its type announces.
bool matchesType(QGraphicsItem* item)
{
    // type() is just a number the item reports. The dynamic_cast confirms the class behind it,
    // which the static_casts in runCandidateMenu rely on.
    switch (item->type()) {
    case Graphics::EventType:
        return dynamic_cast<Carto::Event*>(item) != nullptr;
    case Graphics::SurfaceItemType:
        return dynamic_cast<Graphics::SurfaceItem*>(item) != nullptr;
    case Graphics::PathItemType:
        return dynamic_cast<Graphics::PathItem*>(item) != nullptr;
    case Graphics::IconItemType:
        return dynamic_cast<Graphics::IconItem*>(item) != nullptr;
    default:
        return false;
    }
}

QGraphicsItem* itemOf(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    if (!action) {
        return nullptr;
    }
    // The menu stores a QGraphicsItem* as void*, so it has to be cast back to exactly that type.
    // An entry whose data was cleared yields null here, which the slots take as no item.
    return static_cast<QGraphicsItem*>(action->data().value<void*>());
}

} // namespace

MeasuresHandler::MeasuresHandler() = default;

MeasuresHandler::~MeasuresHandler()
{
    clearMeasures();
    removeCurrentLine();
}

void MeasuresHandler::init(QGraphicsView* view, Carto::Updater* updater)
{
    ManipulationHandler::init(view, updater);
    // The manager needs the updater, so it cannot be made in the constructor. Until this line has
    // run manager_ is null, which the release, clear and cancel paths test for.
    manager_ = new PickedPointManager(updater, this);
    manager_->setPen(QPen(Qt::red));
}

void MeasuresHandler::setActive(bool active)
{
    if (auto* world = qobject_cast<WorldView*>(view_)) {
        world->setViewCursor(active ? Qt::CrossCursor : Qt::ArrowCursor);
    }
    // Done on activation as well, so a mode starts without a first pick from the previous one.
    // Unlike cancelMeasure, this leaves the marker of a dropped point on the map.
    removeCurrentLine();
    firstPoint_ = Geometry::SceneCoord(0.0, 0.0);
    setFirstItem(nullptr);
}

bool MeasuresHandler::onMouseMoveEvent(QMouseEvent* event)
{
    // The old line goes before the checks, so an early return leaves no outdated segment on the
    // map.
    removeCurrentLine();
    if (!view_ || !Geometry::currentProjection || !Geometry::currentCoordSystem) {
        return false;
    }
    Geometry::SceneCoord p = view_->mapToScene(event->pos());
    Geometry::SceneCoord s(0.0, 0.0);
    if (firstItem_) {
        // The start is the item's point closest to the mouse, computed anew on each move, so the
        // line's start slides along the item as the mouse travels.
        if (!Geometry::closestPointOnItem(p, firstItem_, &s)) {
            return false;
        }
    } else if (hasFirstPoint()) {
        s = firstPoint_;
    }
    // Covers the case without a first pick, where s kept its initial (0, 0).
    if (isZero(s)) {
        return false;
    }
    if (event->modifiers() & Qt::AltModifier) {
        p = snapPoint(s, p);
    }
    currentLine_ = createLine(s, p);
    currentLine_->setZValue(measureZ);
    return false;
}

bool MeasuresHandler::onMousePressEvent(QMouseEvent* /*event*/)
{
    return false;
}

bool MeasuresHandler::onMouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    // Without a map there is nothing to place a marker or a segment on.
    if (!view_ || !view_->scene() || !manager_ || !Geometry::currentProjection || !Geometry::currentCoordSystem) {
        return true;
    }
    const QPoint pos = event->pos();
    // The unsnapped position is kept beside p: item picks and the menu use it, while point picks
    // take p, which Alt may have moved.
    const Geometry::SceneCoord released = view_->mapToScene(pos);
    Geometry::SceneCoord p = released;
    if (hasFirstPoint() && (event->modifiers() & Qt::AltModifier)) {
        p = snapPoint(firstPoint_, p);
    }
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        pickPoint(p);
        return true;
    }

    const QPoint margin(candidateMargin, candidateMargin);
    // The corners at pos minus 20 and pos plus 20 span a square of 40 by 40 view pixels. Under a
    // view transform that flips an axis the mapped rectangle would have a negative width or
    // height, which normalized() corrects.
    const QRectF area = QRectF(view_->mapToScene(pos - margin), view_->mapToScene(pos + margin)).normalized();
    QList<QGraphicsItem*> candidates;
    // Descending order puts the topmost item first, and the menu entries keep that order. The
    // viewport transform is needed for items that ignore the view's scaling.
    const QList<QGraphicsItem*> hits =
        view_->scene()->items(area, Qt::IntersectsItemShape, Qt::DescendingOrder, view_->viewportTransform());
    for (QGraphicsItem* item : hits) {
        // The cast drops the fraction, so a height of 102.5 is excluded as well, while 103.0
        // passes.
        if (isCandidateType(item->type()) && int(item->zValue()) != terminatorZ) {
            candidates << item;
        }
    }
    if (candidates.isEmpty()) {
        pickPoint(p);
        return true;
    }
    if (candidates.size() == 1) {
        pickItem(candidates.first(), released);
        return true;
    }
    // Has to be stored before the menu runs, because the slot of a chosen entry reads it while the
    // menu's event loop is still active.
    menuReleasePoint_ = released;
    return runCandidateMenu(candidates, view_->viewport()->mapToGlobal(pos));
}

bool MeasuresHandler::runCandidateMenu(const QList<QGraphicsItem*>& candidates, const QPoint& screenPosition)
{
    // The menu is a child of the view and could be destroyed with it during the nested event loop.
    // The QPointer then turns null, and deleting null does nothing.
    QPointer<MeasuresMenu> menu = new MeasuresMenu(view_);
    // Declared after the menu's pointer: the guards go first, while their actions still exist.
    std::vector<std::unique_ptr<Graphics::ItemLifeGuard>> entryGuards;
    QList<QAction*> entries;
    for (QGraphicsItem* item : candidates) {
        // A single mismatch abandons the whole menu, entries already built included, since the
        // casts below would be invalid for such an item.
        if (!matchesType(item)) {
            qWarning() << tr("Invalid item at %1").arg(QString::fromLatin1(releaseName));
            delete menu;
            return false;
        }
        QIcon icon;
        QString name;
        switch (item->type()) {
        case Graphics::EventType:
            name = static_cast<Carto::Event*>(item)->getName();
            if (name.isEmpty()) {
                name = tr("Unnamed event");
            }
            break;
        case Graphics::SurfaceItemType:
            name = static_cast<Graphics::SurfaceItem*>(item)->getText();
            if (name.isEmpty()) {
                name = tr("Unnamed surface");
            }
            break;
        case Graphics::PathItemType:
            name = static_cast<Graphics::PathItem*>(item)->getText();
            if (name.isEmpty()) {
                name = tr("Unnamed path");
            }
            break;
        case Graphics::IconItemType: {
            auto* iconItem = static_cast<Graphics::IconItem*>(item);
            icon = QIcon(iconItem->getPixmap());
            name = iconItem->getText();
            if (name.isEmpty()) {
                name = tr("Unnamed point");
            }
            break;
        }
        default:
            qWarning() << tr("Unknown item type at %1").arg(QString::fromLatin1(releaseName));
            continue;
        }
        // The menu is the parent, so deleting it deletes the actions too.
        auto* action = new QAction(icon, name, menu);
        action->setData(QVariant::fromValue(static_cast<void*>(item)));
        connect(action, SIGNAL(triggered(bool)), this, SLOT(slotOnUserClickedItemFromMenu()));
        connect(action, SIGNAL(hovered()), this, SLOT(slotOnItemFromMenuIsHovered()));
        // An item deleted while the menu is open leaves an entry that does nothing.
        QPointer<QAction> entry = action;
        // Clearing the data makes both slots see a null item, and disabling stops the entry from
        // being chosen. The lambda holds a QPointer, so a call after the action is gone has no
        // effect.
        entryGuards.push_back(std::make_unique<Graphics::ItemLifeGuard>(item, [entry]() {
            if (entry) {
                entry->setData(QVariant());
                entry->setEnabled(false);
            }
        }));
        entries << action;
    }
    menu->addActions(entries);
    connect(menu, SIGNAL(aboutToHide()), this, SLOT(slotMenuClosed()));
    connect(menu, SIGNAL(sigMenuLeft()), this, SLOT(slotMenuLeft()));
    // Returns after the menu has closed. The hover and click slots run inside this call, while the
    // guards are in place.
    runMenu(menu, screenPosition);
    entryGuards.clear();
    delete menu;
    return true;
}

void MeasuresHandler::runMenu(MeasuresMenu* menu, const QPoint& screenPosition)
{
    menu->exec(screenPosition);
}

Qt::CursorShape MeasuresHandler::getCursorShape()
{
    return Qt::CrossCursor;
}

bool MeasuresHandler::cancelCurrentAction()
{
    if (!hasFirstPick()) {
        return false;
    }
    cancelMeasure();
    return true;
}

Geometry::SceneCoord MeasuresHandler::getLastPickedPoint()
{
    PickedPoint* last = manager_ ? manager_->getLastPoint() : nullptr;
    // Null covers both a handler before init and a manager without markers.
    return last ? last->getScenePosition() : Geometry::SceneCoord(0.0, 0.0);
}

void MeasuresHandler::clearMeasures()
{
    for (Graphics::OrthodromicLine* line : measures_) {
        if (line->scene()) {
            // Taking the line out of its scene hands ownership back, so the delete that follows is
            // the sole one.
            line->scene()->removeItem(line);
        }
        delete line;
    }
    measures_.clear();
    if (manager_) {
        // The measure under way goes on from its first pick: that pick keeps its cross.
        manager_->clear(hasFirstPoint() ? firstMarker_ : nullptr);
    }
}

void MeasuresHandler::highlight(QGraphicsItem* item, bool highlighted) const
{
    switch (item->type()) {
    case Graphics::SurfaceItemType:
    case Graphics::PathItemType:
        // Surfaces and paths are highlighted through their common ShapeItem class. A failed cast
        // leaves the switch and ends in the same warning as an unknown type.
        if (auto* shape = dynamic_cast<Graphics::ShapeItem*>(item)) {
            shape->setHighlighted(highlighted);
            return;
        }
        break;
    case Graphics::IconItemType:
        if (auto* icon = dynamic_cast<Graphics::IconItem*>(item)) {
            icon->setHighlighted(highlighted);
            return;
        }
        break;
    default:
        break;
    }
    qWarning() << tr("Unknown item type at %1").arg(QString::fromLatin1(highlightName));
}

Geometry::SceneCoord MeasuresHandler::snapPoint(const Geometry::SceneCoord& start, const Geometry::SceneCoord& mouse)
{
    const double dx = mouse.x() - start.x();
    const double dy = mouse.y() - start.y();
    // An axis wins when its offset is more than twice the other; otherwise the result is diagonal.
    // From (0, 0), the mouse at (10, 3) gives 5 > 3 and snaps to (10, 0). At (10, 6) neither test
    // holds and k = 6, so the result is (6, 6). A ratio of exactly two, as at (10, 5), counts as
    // diagonal and gives (5, 5).
    if (std::abs(dx) / 2.0 > std::abs(dy)) {
        return Geometry::SceneCoord(mouse.x(), start.y());
    }
    if (std::abs(dy) / 2.0 > std::abs(dx)) {
        return Geometry::SceneCoord(start.x(), mouse.y());
    }
    // The smaller offset sets the length on both axes and the signs keep the quadrant: (-4, 7)
    // from (0, 0) becomes (-4, 4).
    const double k = std::min(std::abs(dx), std::abs(dy));
    return Geometry::SceneCoord(start.x() + (dx < 0.0 ? -k : k), start.y() + (dy < 0.0 ? -k : k));
}

void MeasuresHandler::slotOnUserClickedItemFromMenu()
{
    if (QGraphicsItem* item = itemOf(sender())) {
        pickItem(item, menuReleasePoint_);
    }
}

void MeasuresHandler::slotOnItemFromMenuIsHovered()
{
    QGraphicsItem* item = itemOf(sender());
    // The previous highlight is taken off before the new one is set, so at most one item is lit by
    // the menu. An entry with cleared data just ends the old highlight.
    if (hoveredItem_) {
        highlight(hoveredItem_, false);
        setHoveredItem(nullptr);
    }
    if (item) {
        highlight(item, true);
        setHoveredItem(item);
    }
}

void MeasuresHandler::slotMenuLeft()
{
    if (hoveredItem_) {
        highlight(hoveredItem_, false);
        setHoveredItem(nullptr);
    }
}

void MeasuresHandler::slotMenuClosed()
{
    // The menu can close without the pointer leaving it, for example by a key. If the highlight is
    // already gone, hoveredItem_ is null and the call does nothing.
    slotMenuLeft();
}

Graphics::OrthodromicLine* MeasuresHandler::createLine(const Geometry::SceneCoord& a, const Geometry::SceneCoord& b)
{
    // The length comes from geographic coordinates, not from scene units, so it does not depend on
    // the projection's distortion. Callers must have checked the projection, the coordinate system
    // and the scene, as the move and release handlers do for the globals.
    const Geometry::GeoCoord ga = Geometry::currentProjection->unproject(a);
    const Geometry::GeoCoord gb = Geometry::currentProjection->unproject(b);
    const double distance = Geometry::currentCoordSystem->getDistance(ga, gb);
    // The default precision gives six significant digits: 1234.5678 is shown as "1234.57 km".
    const QString label = QStringLiteral("%0 km").arg(distance, 0, 'g');
    auto* line = new Graphics::OrthodromicLine(label, ga, gb, updater_);
    view_->scene()->addItem(line);
    return line;
}

void MeasuresHandler::createSegment(const Geometry::SceneCoord& a, const Geometry::SceneCoord& b)
{
    Graphics::OrthodromicLine* line = createLine(a, b);
    line->setZValue(measureZ);
    measures_ << line;
}

void MeasuresHandler::removeCurrentLine()
{
    if (!currentLine_) {
        return;
    }
    if (currentLine_->scene()) {
        currentLine_->scene()->removeItem(currentLine_);
    }
    delete currentLine_;
    currentLine_ = nullptr;
}

void MeasuresHandler::advanceFirstPick(const Geometry::SceneCoord& point, QGraphicsItem* item)
{
    // Decides what the pick does to an existing first pick. Central keeps it. Single clears it, so
    // the first pick starts a measure, the second ends it and the third starts another. Otherwise
    // the new pick replaces it, which chains the segments. Callers must read the old start
    // beforehand, because it may be gone afterwards.
    if (hasFirstPick()) {
        const ManipulationMode mode = currentMode();
        if (mode == CentralMeasureMode) {
            return;
        }
        if (mode == SingleMeasureMode) {
            firstPoint_ = Geometry::SceneCoord(0.0, 0.0);
            setFirstItem(nullptr);
            return;
        }
    }
    if (item) {
        setFirstItem(item);
        firstPoint_ = Geometry::SceneCoord(0.0, 0.0);
    } else {
        setFirstItem(nullptr);
        firstPoint_ = point;
    }
}

void MeasuresHandler::pickPoint(const Geometry::SceneCoord& point)
{
    PickedPoint* marker = manager_->addPoint(view_->scene(), Geometry::currentProjection->unproject(point));
    // Read before advanceFirstPick changes firstPoint_, because the marker decision at the end
    // needs the earlier state.
    const bool hadFirstPoint = hasFirstPoint();
    if (firstItem_) {
        Geometry::SceneCoord start;
        // Has to come before advanceFirstPick, which may forget firstItem_. When no closest point
        // is found the pick still advances, but no segment is added.
        const bool ok = Geometry::closestPointOnItem(point, firstItem_, &start);
        advanceFirstPick(point, nullptr);
        if (ok) {
            createSegment(start, point);
        }
    } else if (hadFirstPoint) {
        const Geometry::SceneCoord start = firstPoint_;
        advanceFirstPick(point, nullptr);
        createSegment(start, point);
    } else {
        advanceFirstPick(point, nullptr);
    }
    // The pick became the first one unless a central measure keeps its centre.
    if (!(hadFirstPoint && currentMode() == CentralMeasureMode)) {
        // After the second pick of a single measure this is stored too, but firstPoint_ is empty
        // by then, so the value is not read.
        firstMarker_ = marker;
    }
}

void MeasuresHandler::pickItem(QGraphicsItem* item, const Geometry::SceneCoord& clicked)
{
    Geometry::SceneCoord a;
    Geometry::SceneCoord b;
    bool ok = false;
    if (firstItem_) {
        // An item has no distance to itself, so a second pick of it counts as a point at the
        // click, and the segment runs from the item's closest point to there.
        if (item == firstItem_) {
            pickPoint(clicked);
            return;
        }
        ok = Geometry::closestPointsBetweenItems(firstItem_, item, &a, &b);
    } else if (hasFirstPoint()) {
        a = firstPoint_;
        ok = Geometry::closestPointOnItem(a, item, &b);
    } else {
        advanceFirstPick(Geometry::SceneCoord(0.0, 0.0), item);
        return;
    }
    // Runs even when ok is false, so an item that yields no closest points still ends or moves the
    // first pick as the mode says. The ends a and b are already computed and are not affected.
    advanceFirstPick(Geometry::SceneCoord(0.0, 0.0), item);
    if (ok) {
        createSegment(a, b);
    }
}

void MeasuresHandler::cancelMeasure()
{
    removeCurrentLine();
    if (hasFirstPoint()) {
        firstPoint_ = Geometry::SceneCoord(0.0, 0.0);
        // In single mode a first point that is still set belongs to the newest marker, since a
        // second pick would have cleared it. In chained mode that marker may also be the end of a
        // finished segment, so it stays.
        if (currentMode() == SingleMeasureMode && manager_) {
            manager_->removeLastPoint();
        }
    }
    setFirstItem(nullptr);
}

bool MeasuresHandler::hasFirstPoint() const
{
    return !isZero(firstPoint_);
}

bool MeasuresHandler::hasFirstPick() const
{
    return hasFirstPoint() || firstItem_;
}

ManipulationMode MeasuresHandler::currentMode() const
{
    auto* world = qobject_cast<WorldView*>(view_);
    // A view that is not a WorldView reports NormalMode, which advanceFirstPick treats like
    // chaining.
    return world ? world->manipulationMode() : NormalMode;
}

void MeasuresHandler::setFirstItem(QGraphicsItem* item)
{
    // The old guard goes before the pointer changes, so the death of the previous item cannot
    // clear the new one.
    firstItemGuard_.reset();
    firstItem_ = item;
    if (item) {
        // A first item that the mission model deletes ends the measure as Escape would.
        firstItemGuard_ = std::make_unique<Graphics::ItemLifeGuard>(item, [this]() {
            firstItem_ = nullptr;
            firstItemGuard_.reset();
            // With firstItem_ null and no first point set beside it, this comes down to removing
            // the provisional line; no marker is touched.
            cancelMeasure();
        });
    }
}

void MeasuresHandler::setHoveredItem(QGraphicsItem* item)
{
    hoveredItemGuard_.reset();
    hoveredItem_ = item;
    if (item) {
        // Forgetting the pointer is enough here: the slots then skip switching off the highlight
        // of an item that no longer exists.
        hoveredItemGuard_ = std::make_unique<Graphics::ItemLifeGuard>(item, [this]() {
            hoveredItem_ = nullptr;
            hoveredItemGuard_.reset();
        });
    }
}

} // namespace App
} // namespace Orbiscan
