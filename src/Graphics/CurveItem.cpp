#include "Graphics/CurveItem.h"

#include "Graphics/CurveItemGroup.h"
#include "Graphics/CurveRasterItem.h"

#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orbiscan {
namespace Graphics {

CurveItem::CurveItem(QGraphicsItemGroup* group)
    : QGraphicsPathItem(group)
    , group_(qgraphicsitem_cast<CurveItemGroup*>(group))
    , pen_(QGraphicsPathItem::pen())
{
    group->addToGroup(this);
}

void CurveItem::setItemPath(const QPainterPath& path)
{
    QGraphicsPathItem::setPath(path);
    itemPathEmpty_ = path.isEmpty();
}

const QPainterPath& CurveItem::polylinePath() const
{
    if (pathLags_) {
        QPainterPath path;
        path.addPolygon(polyline_);
        polylinePath_ = path;
        pathLags_ = false;
    }
    return polylinePath_;
}

QPainterPath CurveItem::path() const
{
    return rastered_ && showsPolyline_ ? polylinePath() : QGraphicsPathItem::path();
}

void CurveItem::setRastered(bool rastered)
{
    if (rastered == rastered_)
        return;
    rastered_ = rastered;
    // The view skips the curve when it paints; hit tests still find it.
    setFlag(QGraphicsItem::ItemHasNoContents, rastered);
    // Painting itself, the item's path is the polyline's again; rastered, it stays empty.
    if (showsPolyline_)
        setItemPath(rastered ? QPainterPath() : polylinePath());
    stateChanged_ = true;
}

void CurveItem::setPolyline(const QPolygonF& polyline)
{
    // The path made of the same polyline last time serves again, also after clearPolyline:
    // building it anew only for the framework to find it equal would cost most of a redraw.
    // A polyline of as many points mostly moved only its ends (a track's): the points that
    // moved are found in one pass, which also tells an equal polyline. The list is kept from
    // call to call (it mostly holds two indices).
    thread_local std::vector<int> moved;
    const bool few = polyline.size() == polyline_.size() && movedPoints(polyline, polyline_, &moved);
    if (rastered_) {
        // Kept, for the raster; its path is built when asked for. A polyline of no segment
        // draws nothing, as its path is empty.
        if (few && moved.empty() && showsPolyline_ && polyline_.size() >= 2)
            return;
        if (!itemPathEmpty_)
            setItemPath(QPainterPath());
        // Copied into the curve's own room (the raster copies from it in turn): the caller's
        // points, kept by none, are set again in their room at the next tick.
        polyline_.resize(polyline.size());
        std::copy(polyline.constBegin(), polyline.constEnd(), polyline_.begin());
        pathLags_ = true;
        showsPolyline_ = true;
        noteChange(false);
        return;
    }
    if (few && moved.empty()) {
        // The same points (a track's steady middle, handed again): nothing changes where the
        // path shows them already.
        if (path() == polylinePath_ && !polylinePath_.isEmpty())
            return;
    } else {
        rectPath_ = QPainterPath();
        shapePath_ = QPainterPath();
        shapeValid_ = false;
        if (polyline.size() < 2) {
            // A polyline of no segment: built. The framework takes a path of as many elements
            // as its own for the same when it is a hair away: compared with an empty one, it
            // is told apart.
            polylinePath_ = QPainterPath();
            polylinePath_.addPolygon(polyline);
            if (path().elementCount() == polylinePath_.elementCount())
                setItemPath(QPainterPath());
        } else {
            // A new path: the framework would compare it with the one it replaces, and measure
            // that one's bounds to do so (the ends of every track move at every tick). Compared
            // with an empty path, either is told apart at once. Letting go of every copy of the
            // kept path also leaves it to be changed where it lies.
            if (showsPolyline_)
                setItemPath(QPainterPath());
            if (!few || !movePoints(polyline, moved)) {
                QPainterPath newPath;
                newPath.addPolygon(polyline);
                polylinePath_ = newPath;
            }
        }
        polyline_ = polyline;
    }
    setItemPath(polylinePath_);
    showsPolyline_ = true;
    noteChange();
}

bool CurveItem::movedPoints(const QPolygonF& a, const QPolygonF& b, std::vector<int>* moved)
{
    // Exactly: the points' own comparison is fuzzy, and would keep a path a hair from where its
    // polyline now lies. The same data are the same points at once.
    moved->clear();
    if (a.constData() == b.constData())
        return true;
    // Moving an element costs more than appending one: where most points moved, the path is
    // built again, and the count stops there.
    const int count = a.size();
    const size_t most = std::max<size_t>(1, size_t(count / 4));
    const QPointF* p = a.constData();
    const QPointF* q = b.constData();
    for (int i = 0; i < count; ++i) {
        if (p[i].x() != q[i].x() || p[i].y() != q[i].y()) {
            if (moved->size() == most)
                return false;
            moved->push_back(i);
        }
    }
    return true;
}

bool CurveItem::movePoints(const QPolygonF& polyline, const std::vector<int>& moved)
{
    // A track's next polyline mostly has as many points as its last, of which only the ends
    // moved: the path's elements are moved to the new points instead of the path being built
    // again. That gives the elements building gives: an added polygon has an element per point,
    // a point equal to its neighbour included (tst_CurveItem pins both of the framework's ways),
    // and the first point only if it is finite, which the framework checks as it starts a
    // subpath, for a polyline of any length (a track's short ends included).
    const int count = polyline.size();
    if (count < 2 || polylinePath_.elementCount() != count)
        return false;
    const QPointF* to = polyline.constData();
    for (const int i : moved) {
        if (!qIsFinite(to[i].x()) || !qIsFinite(to[i].y()))
            return false;
    }
    for (const int i : moved)
        polylinePath_.setElementPositionAt(i, to[i].x(), to[i].y());
    return true;
}

bool CurveItem::moveEndPoint(bool last, const QPointF& point, bool told)
{
    Q_ASSERT(isEndPointMovable());
    QPointF& moved = polyline_[last ? polyline_.size() - 1 : 0];
    // Compared exactly, as setPolyline finds the points that moved.
    if (moved.x() == point.x() && moved.y() == point.y())
        return false;
    moved = point;
    pathLags_ = true;
    if (told)
        noteChange(false);
    return true;
}

void CurveItem::clearPolyline()
{
    // A path of fewer than two points is empty (nothing to stroke).
    const bool empty = showsPolyline_ ? polyline_.size() < 2 : itemPathEmpty_;
    showsPolyline_ = false;
    if (empty)
        return;
    setItemPath(QPainterPath());
    noteChange();
}

void CurveItem::setPen(const QPen& pen)
{
    if (pen == pen_)
        return;
    pen_ = pen;
    QGraphicsPathItem::setPen(pen);
    noteChange();
}

void CurveItem::setPath(const QPainterPath& path)
{
    showsPolyline_ = false;
    setItemPath(path);
    noteChange();
}

void CurveItem::noteChange(bool state) const
{
    if (state)
        stateChanged_ = true;
    if (group_)
        group_->curveChanged(this);
    else if (auto* group = qgraphicsitem_cast<CurveItemGroup*>(parentItem()))
        group->curveChanged(this);
}

QVariant CurveItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Shown, opacity, place: a raster drawing the curve draws from it. The scene tells a new
    // item once more that it is being and has been shown when it polishes it, after the frame's
    // curves may have been collected: only a change of what it shows counts, told once it is
    // made.
    if (change == ItemVisibleChange)
        return QGraphicsPathItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged) {
        if (value.toBool() != shown_) {
            shown_ = value.toBool();
            noteChange();
        }
    } else {
        noteChange();
    }
    return QGraphicsPathItem::itemChange(change, value);
}

QVector<QPolygonF> CurveItem::drawnPolylines() const
{
    QVector<QPolygonF> polylines;
    drawnPolylines(&polylines);
    return polylines;
}

bool CurveItem::drawnPolyline(QPolygonF* polyline) const
{
    if (rastered_) {
        if (!showsPolyline_ || polyline_.size() < 2)
            return false;
        *polyline = polyline_;
        return true;
    }
    const QPainterPath current = path();
    // A path copied from polylinePath_ shares its data: the comparison ends at the pointers.
    if (current.isEmpty() || !(current == polylinePath_))
        return false;
    *polyline = polyline_;
    return true;
}

bool CurveItem::drawnPolylines(QVector<QPolygonF>* polylines) const
{
    polylines->clear();
    QPolygonF polyline;
    if (drawnPolyline(&polyline)) {
        polylines->append(polyline);
        return true;
    }
    // A path set otherwise, as its subpaths (a polyline of no segment has an empty path).
    const QPainterPath current = path();
    if (current.isEmpty())
        return false;
    *polylines = current.toSubpathPolygons().toVector();
    return !polylines->isEmpty();
}

QRectF CurveItem::boundingRect() const
{
    const QPainterPath current = path();
    if (!(rectPath_ == current)) {
        rectPath_ = current;
        pathRect_ = current.controlPointRect();
    }
    if (current.isEmpty())
        return pathRect_;
    const qreal margin = penReach(*this, pen());
    return pathRect_.adjusted(-margin, -margin, margin, margin);
}

QPainterPath CurveItem::shape() const
{
    const QPainterPath current = path();
    const QPen currentPen = pen();
    if (!shapeValid_ || !(shapePath_ == current) || !(shapePen_ == currentPen)) {
        if (rastered_) {
            // The framework's shape of the curve's path (the item's own is kept empty): made
            // by an item of the path outside any scene.
            thread_local QGraphicsPathItem stroked;
            stroked.setPen(currentPen);
            stroked.setPath(current);
            shape_ = stroked.shape();
            stroked.setPath(QPainterPath());
        } else {
            shape_ = QGraphicsPathItem::shape();
        }
        shapePath_ = current;
        shapePen_ = currentPen;
        shapeValid_ = true;
    }
    return shape_;
}

void CurveItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!rastered_) {
        QGraphicsPathItem::paint(painter, option, widget);
        return;
    }
    // What the framework's paint draws, of the curve's path (curves are never selected).
    painter->setPen(pen());
    painter->setBrush(brush());
    painter->drawPath(path());
}

qreal CurveItem::penReach(const QGraphicsItem& item, const QPen& p)
{
    if (p.style() == Qt::NoPen)
        return 0;
    // A zero width draws one device pixel whatever the pen says.
    const qreal halfWidth = (p.widthF() > 0 ? p.widthF() : 1.0) / 2.0;
    if (!p.isCosmetic() || !item.scene())
        return halfWidth;
    // The longest item length of one device pixel over the views that show the item.
    qreal pixel = 0;
    const QList<QGraphicsView*> views = item.scene()->views();
    for (const QGraphicsView* view : views) {
        bool invertible = false;
        const QTransform toItem = item.deviceTransform(view->viewportTransform()).inverted(&invertible);
        if (!invertible)
            continue;
        const QPointF o = toItem.map(QPointF(0, 0));
        pixel = qMax(pixel, QLineF(o, toItem.map(QPointF(1, 0))).length());
        pixel = qMax(pixel, QLineF(o, toItem.map(QPointF(0, 1))).length());
    }
    return pixel > 0 ? halfWidth * pixel : halfWidth;
}

} // namespace Graphics
} // namespace Orbiscan
