#include "Carto/Events/EventStackIndex.h"

#include "Carto/Events/Event.h"
#include "Graphics/RasterHold.h"

#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

// Icons are some 10 to 30 pixels wide: a few cells each.
const qreal cellSize = 32.0;
// An item over more cells than this on a side is looked at for every question instead.
const int widestInCells = 16;
// Beyond this, cell numbers would not fit their half of the key.
const qreal farthestPixel = 1e9;

struct CellSpan
{
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
};

// The cells a screen rectangle grown by margin pixels covers; false when it is not finite or
// lies too far out for cell numbers.
bool cellSpan(const QRectF& r, qreal margin, CellSpan* span)
{
    if (!(std::abs(r.left()) < farthestPixel && std::abs(r.right()) < farthestPixel &&
          std::abs(r.top()) < farthestPixel && std::abs(r.bottom()) < farthestPixel))
        return false;
    span->x0 = int(std::floor((r.left() - margin) / cellSize));
    span->x1 = int(std::floor((r.right() + margin) / cellSize));
    span->y0 = int(std::floor((r.top() - margin) / cellSize));
    span->y1 = int(std::floor((r.bottom() + margin) / cellSize));
    return true;
}

// The scene's own widening of an empty rectangle, without which it meets nothing.
QRectF adjusted(QRectF rect)
{
    if (!rect.width())
        rect.adjust(-0.00001, 0.0, 0.00001, 0.0);
    if (!rect.height())
        rect.adjust(0.0, -0.00001, 0.0, 0.00001);
    return rect;
}

bool ignoresTransformations(const QGraphicsItem* item)
{
    for (const QGraphicsItem* i = item; i; i = i->parentItem())
        if (i->flags() & QGraphicsItem::ItemIgnoresTransformations)
            return true;
    return false;
}

quint64 cellKey(int x, int y)
{
    return (quint64(quint32(x)) << 32) | quint32(y);
}

} // namespace

EventStackIndex::EventStackIndex(QGraphicsScene* scene)
    : QObject(scene)
    , scene_(scene)
{
}

EventStackIndex* EventStackIndex::of(QGraphicsScene* scene)
{
    if (auto* index = scene->findChild<EventStackIndex*>(QString(), Qt::FindDirectChildrenOnly))
        return index;
    return new EventStackIndex(scene);
}

void EventStackIndex::invalidate(QGraphicsScene* scene)
{
    if (!scene)
        return;
    if (auto* index = scene->findChild<EventStackIndex*>(QString(), Qt::FindDirectChildrenOnly))
        index->invalidate();
}

void EventStackIndex::invalidate()
{
    if (!filled_)
        return;
    filled_ = false;
    entries_.clear();
    cells_.clear();
    wide_.clear();
}

bool EventStackIndex::eventFilter(QObject* watched, QEvent* event)
{
    // A paint starts: what was filled for an earlier one may have moved since.
    if (watched == watched_ && event->type() == QEvent::Paint)
        invalidate();
    return QObject::eventFilter(watched, event);
}

void EventStackIndex::watch(QGraphicsView* view)
{
    QObject* viewport = view->viewport();
    if (watched_ == viewport)
        return;
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = viewport;
    viewport->installEventFilter(this);
}

void EventStackIndex::fill(QGraphicsView* view)
{
    invalidate();
    watch(view);
    view_ = view;
    viewport_ = view->viewportTransform();
    // The scene's own query over everything gives the items it would keep (visible, not wholly
    // transparent) in its stacking order.
    const QRectF everywhere(-1e15, -1e15, 2e15, 2e15);
    const QList<QGraphicsItem*> items =
        scene_->items(everywhere, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder, viewport_);
    entries_.reserve(items.size());
    for (QGraphicsItem* item : items) {
        // A hold reaches everywhere and shows nothing: its children are what the screen shows.
        if (Graphics::RasterHold::isHold(item))
            continue;
        Entry entry;
        entry.item = item;
        entry.untransformable = ignoresTransformations(item);
        const QRectF rect = adjusted(item->boundingRect());
        entry.onScreen = entry.untransformable ? item->deviceTransform(viewport_).mapRect(rect)
                                               : viewport_.mapRect(item->sceneTransform().mapRect(rect));
        const int index = entries_.size();
        entries_.append(entry);
        CellSpan span;
        if (!cellSpan(entry.onScreen, 0.0, &span)) {
            wide_.append(index); // the exact tests decide, as the scene's query would
            continue;
        }
        if (span.x1 - span.x0 >= widestInCells || span.y1 - span.y0 >= widestInCells) {
            wide_.append(index);
            continue;
        }
        for (int x = span.x0; x <= span.x1; ++x)
            for (int y = span.y0; y <= span.y1; ++y)
                cells_[cellKey(x, y)].append(index);
    }
    filled_ = true;
    // Nothing filled outlives this turn of the event loop, whatever paints or does not.
    if (!resetPending_) {
        resetPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                resetPending_ = false;
                invalidate();
            },
            Qt::QueuedConnection);
    }
}

bool EventStackIndex::meets(const Entry& entry, const QRectF& sceneRect) const
{
    const QRectF rect = adjusted(entry.item->boundingRect());
    if (entry.untransformable) {
        const QTransform toItem = viewport_ * entry.item->deviceTransform(viewport_).inverted();
        return toItem.mapRect(sceneRect).intersects(rect);
    }
    return sceneRect.intersects(entry.item->sceneTransform().mapRect(rect));
}

const QPainterPath& EventStackIndex::shapeOnScreen(Entry& entry) const
{
    if (!entry.shapeKnown) {
        entry.shape = entry.item->deviceTransform(viewport_).map(entry.item->shape());
        entry.shapeKnown = true;
    }
    return entry.shape;
}

QList<QGraphicsItem*> EventStackIndex::colliding(const Event* event, QGraphicsView* view)
{
    QList<QGraphicsItem*> result;
    if (!view || event->scene() != scene_)
        return result;
    if (!filled_ || view_ != view || view->viewportTransform() != viewport_)
        fill(view);
    bool invertible = false;
    const QTransform toScene = viewport_.inverted(&invertible);
    if (!invertible)
        return result;
    const QTransform own = event->deviceTransform(viewport_);
    const QRectF onScreen = own.mapRect(event->boundingRect());
    const QRectF sceneRect = toScene.mapRect(onScreen);
    const QPainterPath mine = own.map(event->shape());

    // The candidates: the wide entries and those of the cells the icon covers, with a pixel to
    // spare for rounding; each once, in stacking order.
    const quint64 question = ++questions_;
    QVector<int> candidates = wide_;
    for (int i : qAsConst(candidates))
        entries_[i].asked = question;
    CellSpan span;
    if (cellSpan(onScreen, 1.0, &span)) {
        for (int x = span.x0; x <= span.x1; ++x)
            for (int y = span.y0; y <= span.y1; ++y) {
                const auto cell = cells_.constFind(cellKey(x, y));
                if (cell == cells_.constEnd())
                    continue;
                for (int i : *cell) {
                    if (entries_[i].asked == question)
                        continue;
                    entries_[i].asked = question;
                    candidates.append(i);
                }
            }
    }
    std::sort(candidates.begin(), candidates.end());
    for (int i : qAsConst(candidates)) {
        Entry& entry = entries_[i];
        if (entry.item == event || !meets(entry, sceneRect))
            continue;
        if (mine.intersects(shapeOnScreen(entry)))
            result.append(entry.item);
    }
    return result;
}

} // namespace Carto
} // namespace Orbiscan
