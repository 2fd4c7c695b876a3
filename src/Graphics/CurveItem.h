#pragma once

#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <utility>
#include <vector>

class QGraphicsItemGroup;
class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;

namespace Orbiscan {
namespace Graphics {

class CurveItemGroup;

/*
 * One pooled polyline of a curve group; its path is replaced, never the item.
 *
 * The framework's path item strokes the whole path to find its bounding rectangle whenever the
 * path or the pen changed, which for a track redrawn every frame is most of the frame. This item
 * answers the bounding rectangle from the path's own rectangle grown by half the pen width (for a
 * cosmetic pen, half its width in device pixels mapped into the scene through the views), and
 * strokes the path only when a hit test asks for the shape, kept until the path or the pen changes.
 *
 * Drawn by a raster (setRastered), the item paints nothing itself and a polyline set is only
 * kept: the path made of it is built when it is asked for (path, the bounds, the shape, a paint
 * on another painter), as a track's ends change at every tick and are mostly never asked for.
 * The framework's own path of the item then stays empty, so that none of its code finds an old
 * one; path() here is the curve's path.
 */
class CurveItem : public QGraphicsPathItem
{
public:
    //! A path item in the group, as its child.
    explicit CurveItem(QGraphicsItemGroup* group);

    //! The path becomes the polygon as one open subpath; nothing changes for the polyline it shows.
    void setPolyline(const QPolygonF& polyline);
    //! The path becomes empty; the item stays in its group for reuse.
    void clearPolyline();
    //! Whether moveEndPoint may serve: a raster draws the curve, which shows a polyline of two points at least.
    bool isEndPointMovable() const { return rastered_ && showsPolyline_ && polyline_.size() >= 2; }
    /*!
     * The polyline last set with its first (or \a last) point moved to \a point, as setPolyline
     * with it would; whether the point moved. Told to the group (and its raster) unless not
     * \a told: the caller then tells it (notePolylineMoved), or has the raster's copy moved too.
     */
    bool moveEndPoint(bool last, const QPointF& point, bool told = true);
    //! Tells the group (and its raster) that the polyline alone changed.
    void notePolylineMoved() const { noteChange(false); }
    //! Whether a change of the curve waits for its raster to read it (its polyline, or more).
    bool changeWaits() const { return changeNoted_ || stateChanged_; }
    /*!
     * The framework's setters, and the curve tells its group (and a raster drawing it) of the
     * change. Called through the framework's own classes, they bypass the curve: a raster then
     * sees the change at the curve's next change that it tells.
     */
    void setPen(const QPen& pen);
    //! Whether setPen with \a pen would change nothing.
    bool hasPen(const QPen& pen) const { return pen == pen_; }
    void setPath(const QPainterPath& path);
    //! The path the curve shows (the framework's path() of the item lags it while rastered).
    QPainterPath path() const;
    /*!
     * Whether a raster draws the curve (set by its group): the item then has no contents of its
     * own for the view, and its polylines' paths are built when asked for, not when set.
     */
    void setRastered(bool rastered);
    /*!
     * For a raster: whether anything but the polyline changed (the pen, a path set otherwise,
     * the item's visibility, place or opacity) since the raster last read the whole curve;
     * false also for a curve that shows no polyline. Forgotten once asked.
     */
    bool takeStateChange() const { return std::exchange(stateChanged_, false); }
    //! Its group's pool (the steady curves or the others) and its place there (set once, by the group).
    void setPoolPlace(bool steady, int index)
    {
        steady_ = steady;
        poolIndex_ = index;
    }
    bool isSteady() const { return steady_; }
    int poolIndex() const { return poolIndex_; }
    //! For the group: the curve's change was handed on (true) or taken by the raster (false).
    void setChangeNoted(bool noted) const { changeNoted_ = noted; }
    bool isChangeNoted() const { return changeNoted_; }
    /*!
     * The polyline the path strokes where it is the one last set (the same data), into
     * \a polyline: false otherwise (empty, or a path set otherwise).
     */
    bool drawnPolyline(QPolygonF* polyline) const;
    //! For a raster: the polyline it strokes, read in place (no copy of it shared), where it is drawnPolyline's; null otherwise.
    const QPolygonF* rasteredPolyline() const
    {
        return rastered_ && showsPolyline_ && polyline_.size() >= 2 ? &polyline_ : nullptr;
    }
    /*!
     * The polylines the path strokes: the one last set while the path is still made of it (the
     * same data, not a copy), a path set otherwise as its subpaths' polygons; none when empty.
     */
    QVector<QPolygonF> drawnPolylines() const;
    //! The same into \a polylines, which keeps its room; false when there are none.
    bool drawnPolylines(QVector<QPolygonF>* polylines) const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /*!
     * How far a pen reaches beyond the line it draws, in the item's units: half its width, for a
     * cosmetic pen half its width in device pixels (one pixel for width 0) mapped into the item
     * through the views of its scene; 0 without a pen.
     */
    static qreal penReach(const QGraphicsItem& item, const QPen& pen);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    /*!
     * Tells the group (and the raster that draws it, if any) that the curve changed: its
     * polyline alone, or more (\a state).
     */
    void noteChange(bool state = true) const;
    //! The framework's path of the item set, and whether it is empty kept.
    void setItemPath(const QPainterPath& path);
    //! The path of the polyline last set, built where it lags (rastered).
    const QPainterPath& polylinePath() const;
    /*!
     * The indices at which \a a's points differ from \b b's, of as many points, compared
     * exactly (the same data at once); false, \a moved unfinished, beyond a quarter of them (one at least).
     */
    static bool movedPoints(const QPolygonF& a, const QPolygonF& b, std::vector<int>* moved);
    /*!
     * Moves the kept path's elements to \a polyline's points at \a moved (the last polyline's
     * others); false where building the path would differ.
     */
    bool movePoints(const QPolygonF& polyline, const std::vector<int>& moved);

    // What a tick reads and writes of thousands of curves (a track's ends moved, their change
    // told and read) lies first, together, so that a curve costs the memory one or two lines.
    // The last polyline set (its path, made of it, lies below).
    QPolygonF polyline_;
    CurveItemGroup* group_ = nullptr;
    // The pen as set through setPen, compared at every set (the framework's copy lies elsewhere
    // in memory).
    QPen pen_;
    bool rastered_ = false;
    // Whether the curve shows the polyline last set (the item's path is polylinePath_ while the
    // curve paints itself, empty while rastered), kept here because a copy of the item's path
    // costs a look at data that is elsewhere cold: a path set through the framework's own
    // setter is not seen, which costs only a path set twice.
    bool showsPolyline_ = false;
    mutable bool stateChanged_ = true;
    mutable bool changeNoted_ = false;
    bool steady_ = false;
    // Whether the item was last told it is shown (an item is made shown).
    bool shown_ = true;
    // Whether the framework's path of the item is empty (as set here).
    bool itemPathEmpty_ = true;
    mutable bool pathLags_ = false;
    int poolIndex_ = -1;
    // The path of the polyline (sharing the item's path while it shows and the curve paints
    // itself; built only when asked for while rastered).
    mutable QPainterPath polylinePath_;
    // Checked against the item's path and pen at every use: a copy shares the data of the path it
    // was taken from, so the check costs nothing while the path stays the same.
    mutable QPainterPath rectPath_;
    mutable QRectF pathRect_;
    mutable QPainterPath shapePath_;
    mutable QPen shapePen_;
    mutable QPainterPath shape_;
    mutable bool shapeValid_ = false;
};

} // namespace Graphics
} // namespace Orbiscan
