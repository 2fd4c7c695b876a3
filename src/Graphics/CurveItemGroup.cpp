#include "Graphics/CurveItemGroup.h"

#include "Graphics/CurveItem.h"
#include "Graphics/CurveRasterItem.h"
#include "Graphics/Scene.h"
#include "Graphics/ViewPainting.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

#include <algorithm>
#include <chrono>

namespace Orbiscan {
namespace Graphics {

namespace {

// A press held for longer than this before the pointer moves is a drag, not a click.
constexpr qint64 dragThresholdMs = 150;

qint64 steadyMsecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Shared by the filters of all groups: the icon pressed may be watched by one group while a
// move reaches another's filter.
struct DragState
{
    CurveItemGroup::Clock clock = steadyMsecs;
    qint64 pressedAt = 0;
    bool timerValid = false;
    bool dragging = false;
};

DragState& dragState()
{
    static DragState state;
    return state;
}

} // namespace

CurveItemGroup::CurveItemGroup()
    : QObject(nullptr)
    , QGraphicsItemGroup(nullptr)
{
    qRegisterMetaType<Geometry::SceneCoord>("Geometry::SceneCoord");
    // The group itself paints nothing (it is never selectable): the view's walk then only
    // passes through it to its curves, without a paint call and its painter state per group.
    setFlag(ItemHasNoContents);
}

// The curves are children of the group and go with it.
CurveItemGroup::~CurveItemGroup()
{
    if (raster_)
        raster_->removeGroup(this);
}

int CurveItemGroup::type() const
{
    return Type;
}

QRectF CurveItemGroup::boundingRect() const
{
    if (!raster_)
        return QGraphicsItemGroup::boundingRect();
    // The view's walk then finds nothing of the group exposed and leaves the curves, which draw
    // nothing, without visiting them (it widens an empty rectangle by a pixel or two).
    if (ViewPainting::underWay())
        return QRectF(mapFromScene(ViewPainting::away()), QSizeF());
    return childrenBoundingRect();
}

QPainterPath CurveItemGroup::shape() const
{
    if (!raster_)
        return QGraphicsItemGroup::shape();
    QPainterPath shape;
    for (const QGraphicsItem* child : childItems()) {
        if (child->isVisible())
            shape.addPath(mapFromItem(child, child->shape()));
    }
    return shape;
}

bool CurveItemGroup::contains(const QPointF& point) const
{
    if (!raster_)
        return QGraphicsItemGroup::contains(point);
    const QList<QGraphicsItem*> children = childItems();
    return std::any_of(children.begin(), children.end(), [&](const QGraphicsItem* child) {
        return child->isVisible() && child->contains(mapToItem(child, point));
    });
}

void CurveItemGroup::setPen(int width, Qt::PenStyle style)
{
    penWidth_ = width;
    penStyle_ = style;
}

const QPen& CurveItemGroup::penFor(const QColor& color)
{
    // A track's pieces share one or two colours: they share the pens as well, which the
    // curves then find equal to theirs at once, as a raster drawing them does.
    for (const Pen& pen : pens_) {
        if (pen.color == color && pen.width == penWidth_ && pen.style == penStyle_)
            return pen.pen;
    }
    QPen pen(QBrush(color), penWidth_, penStyle_, Qt::FlatCap);
    pen.setCosmetic(true);
    if (pens_.size() >= 4)
        pens_.erase(pens_.begin());
    pens_.push_back(Pen{color, penWidth_, penStyle_, pen});
    return pens_.back().pen;
}

void CurveItemGroup::addCurve(const QPolygonF& polygon, const QColor& color)
{
    add(&fresh_, polygon, color);
}

void CurveItemGroup::addSteadyCurve(const QPolygonF& polygon, const QColor& color)
{
    add(&steady_, polygon, color);
}

void CurveItemGroup::add(Pool* pool, const QPolygonF& polygon, const QColor& color)
{
    if (pool->used == pool->curves.size()) {
        auto* curve = new CurveItem(this);
        curve->setPoolPlace(pool == &steady_, pool->curves.size());
        curve->setRastered(raster_ != nullptr);
        pool->curves.append(curve);
    }
    CurveItem* curve = pool->curves.at(pool->used);
    // The curve tells the raster that it changed (its pen with it: nothing collects between);
    // the same polyline in the same pen changes nothing.
    curve->setPolyline(polygon);
    curve->setPen(penFor(color));
    ++pool->used;
}

bool CurveItemGroup::movableEnds(CurveItem** head, CurveItem** tail) const
{
    if (!raster_ || fresh_.used == 0)
        return false;
    // Read through at(): the pools are never shared, and a tick reads them for every track.
    *head = fresh_.curves.at(0);
    *tail = fresh_.curves.at(fresh_.used - 1);
    return (*head)->isEndPointMovable() && (*tail)->isEndPointMovable();
}

bool CurveItemGroup::moveEnds(const QPointF& first, const QPointF& last, const QColor& color)
{
    CurveItem* head = nullptr;
    CurveItem* tail = nullptr;
    if (!movableEnds(&head, &tail))
        return false;
    const QPen& pen = penFor(color);
    // Where the raster has read all of the two curves, its copies of their points move with
    // them: the frame then reads neither curve again (thousands of tracks at a tick).
    const bool readAsTheyAre = !fresh_.changes.all && !head->changeWaits() && !tail->changeWaits();
    const bool headMoved = head->moveEndPoint(false, first, !readAsTheyAre);
    const bool tailMoved = tail->moveEndPoint(true, last, !readAsTheyAre);
    if (readAsTheyAre && (headMoved || tailMoved) && !raster_->moveReadEnds(this, head, tail)) {
        if (headMoved)
            head->notePolylineMoved();
        if (tailMoved)
            tail->notePolylineMoved();
    }
    for (int i = 0; i < fresh_.used; ++i)
        fresh_.curves.at(i)->setPen(pen);
    for (Pool* pool : {&fresh_, &steady_})
        pool->usedBefore = pool->used;
    return true;
}

bool CurveItemGroup::moveEndsAhead(const QPointF& first, const QPointF& last, const QColor& color)
{
    CurveItem* head = nullptr;
    CurveItem* tail = nullptr;
    if (!movableEnds(&head, &tail) || fresh_.changes.all || head->changeWaits() || tail->changeWaits())
        return false;
    // A pen set anew would tell the curve's item and the raster.
    const QPen& pen = penFor(color);
    for (int i = 0; i < fresh_.used; ++i) {
        if (!fresh_.curves.at(i)->hasPen(pen))
            return false;
    }
    if (!raster_->readEndsMovable(this, head, tail))
        return false;
    const bool headMoved = head->moveEndPoint(false, first, false);
    const bool tailMoved = tail->moveEndPoint(true, last, false);
    if (headMoved || tailMoved)
        raster_->moveReadEnds(this, head, tail, false);
    for (Pool* pool : {&fresh_, &steady_})
        pool->usedBefore = pool->used;
    noteEndsMemory(head, tail);
    return true;
}

void CurveItemGroup::noteEndsMemory(const CurveItem* head, const CurveItem* tail)
{
    endsMemory_ = {};
    endsMemory_[0] = fresh_.curves.constData();
    endsMemory_[1] = head;
    endsMemory_[2] = reinterpret_cast<const char*>(head) + 64;
    endsMemory_[3] = tail;
    endsMemory_[4] = reinterpret_cast<const char*>(tail) + 64;
    endsMemory_[5] = head->rasteredPolyline() ? head->rasteredPolyline()->constData() : nullptr;
    endsMemory_[6] = tail->rasteredPolyline() ? tail->rasteredPolyline()->constData() : nullptr;
    raster_->readEndsMemory(this, head, tail, endsMemory_.data() + 7, int(endsMemory_.size()) - 7);
}

void CurveItemGroup::keepSteadyCurves()
{
    steady_.used = steady_.usedBefore;
}

bool CurveItemGroup::canSplitCurves() const
{
    return penWidth_ <= 1 && penStyle_ == Qt::SolidLine;
}

void CurveItemGroup::clear()
{
    startRedraw();
    finishRedraw();
}

void CurveItemGroup::startRedraw()
{
    for (Pool* pool : {&fresh_, &steady_}) {
        pool->usedBefore = pool->used;
        pool->used = 0;
    }
}

void CurveItemGroup::finishRedraw()
{
    // Each curve emptied tells the raster; those set since the start have told it already.
    // Those beyond the ones the redraw before used were emptied then, and nothing set them
    // since (only a redraw's additions set a pooled curve): they are not touched again.
    for (Pool* pool : {&fresh_, &steady_}) {
        for (int i = pool->used; i < std::max(pool->used, pool->usedBefore); ++i)
            pool->curves.at(i)->clearPolyline();
    }
}

void CurveItemGroup::curveChanged(const CurveItem* curve)
{
    if (!raster_)
        return;
    Changes& changes = poolOf(curve->isSteady()).changes;
    if (!changes.all && !curve->isChangeNoted()) {
        curve->setChangeNoted(true);
        changes.indices.push_back(curve->poolIndex());
    }
    raster_->noteChange(this, curve->isSteady());
}

void CurveItemGroup::forgetChanges(Pool* pool)
{
    for (const int index : pool->changes.indices)
        pool->curves.at(index)->setChangeNoted(false);
    pool->changes.indices.clear();
}

void CurveItemGroup::takeChanges(bool steady, Changes* taken)
{
    Pool& pool = poolOf(steady);
    taken->all = pool.changes.all;
    // Swapped, not moved: both lists keep their room, as a track's ends change at every tick.
    taken->indices.clear();
    std::swap(taken->indices, pool.changes.indices);
    for (const int index : taken->indices)
        pool.curves.at(index)->setChangeNoted(false);
    pool.changes.all = false;
}

void CurveItemGroup::setRaster(CurveRasterItem* raster)
{
    // Drawn by a raster, the group has its curves' bounds and holds them in its shape: the
    // view's walk passes them by (see boundingRect).
    if (raster != raster_)
        prepareGeometryChange();
    raster_ = raster;
    setFlag(ItemHasNoContents, raster_ == nullptr);
    setFlag(ItemContainsChildrenInShape, raster_ != nullptr);
    // A raster taking the group on reads every curve.
    for (Pool* pool : {&fresh_, &steady_}) {
        forgetChanges(pool);
        pool->changes.all = true;
    }
    for (const Pool* pool : {&fresh_, &steady_}) {
        for (CurveItem* curve : pool->curves)
            curve->setRastered(raster_ != nullptr);
    }
}

QVariant CurveItemGroup::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // A raster draws the curves of its own scene only.
    if (change == ItemSceneChange && raster_ && value.value<QGraphicsScene*>() != raster_->scene())
        raster_->removeGroup(this);
    // Whatever changed (shown, opacity, place, children), the raster draws every curve from it.
    if (raster_) {
        fresh_.changes.all = true;
        steady_.changes.all = true;
        raster_->noteChange(this);
    }
    return QGraphicsItemGroup::itemChange(change, value);
}

void CurveItemGroup::setClock(Clock clock)
{
    dragState().clock = clock ? std::move(clock) : Clock(steadyMsecs);
}

bool CurveItemGroup::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    DragState& drag = dragState();
    auto* mapScene = qobject_cast<Scene*>(scene());

    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        // Outside the map's scene there is no dragged-item set to keep: the press goes on.
        if (!mapScene)
            return false;
        drag.pressedAt = drag.clock();
        drag.timerValid = true;
        mapScene->addDraggedItem(watched);
        return true;

    case QEvent::GraphicsSceneMouseRelease: {
        if (!mapScene)
            return false;
        drag.timerValid = false;
        mapScene->removeDraggedItem(watched);
        const bool wasDragging = drag.dragging;
        drag.dragging = false;
        return wasDragging;
    }

    case QEvent::GraphicsSceneMouseMove:
        if (drag.timerValid && drag.clock() - drag.pressedAt > dragThresholdMs) {
            drag.dragging = true;
            emit sigMouseDragTo(static_cast<QGraphicsSceneMouseEvent*>(event)->lastScenePos());
            return true;
        }
        drag.dragging = false;
        return false;

    default:
        return false;
    }
}

} // namespace Graphics
} // namespace Orbiscan
