#pragma once

#include "Geometry/SceneCoord.h"
#include "Graphics/ItemType.h"

#include <QColor>
#include <QGraphicsItemGroup>
#include <QObject>
#include <QPen>
#include <QPolygonF>
#include <QVector>

#include <array>
#include <functional>
#include <vector>

namespace Orbiscan {
namespace Graphics {

class CurveItem;
class CurveRasterItem;

/*
 * A family of coloured polylines that is redrawn often (a ground track cut at the map's seams, the
 * lines of a grid). Redrawing is startRedraw(), one addCurve() per piece, then finishRedraw(): the
 * curves live in a pool that only grows, so no item is created while the pool is large enough and
 * none is deleted before the group, and each reused curve has its path set once (not at all when
 * the piece did not change). clear() then addCurve() does the same with every curve emptied first.
 *
 * The group also serves as a scene event filter on an icon's image. A press there starts the drag
 * clock and puts the image into the scene's dragged-item set (the view does not pan meanwhile);
 * moves more than 150 ms after the press report the pointer's previous scene position through
 * sigMouseDragTo and are swallowed; the release takes the image out of the set again, and is
 * swallowed after a drag. The clock and the dragging flag are shared by every group, so a press
 * seen by one group's filter and a move seen by another's count as one drag.
 *
 * A group may be drawn by a curve raster (the map's tracks are): its curves then paint nothing
 * themselves, the raster draws them, and they stay in the scene for hit tests and drags. The
 * group leaves the raster when it leaves its scene or is destroyed. While a view paints
 * (ViewPainting), such a group has no bounds and holds its children in its shape, so that the
 * framework's walk over the scene passes by its curves, which would draw nothing; otherwise its
 * bounds and shape are its curves' and it is hit where one of them is (under them), so that hit
 * tests, drags and collisions find the curves as before.
 *
 * Steady curves: a second pool, for the pieces that the next redraws will show again as they are
 * (the middle of a track). A redraw that adds the same polyline again to the same steady curve
 * changes nothing, and a raster keeps them in a picture of their own, under the other curves of
 * every group, drawn again only when a steady curve changes. Only a pen that draws a polyline cut
 * in two at a point as it draws it whole splits its pieces so (canSplitCurves).
 */
class CurveItemGroup : public QObject, public QGraphicsItemGroup
{
    Q_OBJECT

public:
    enum { Type = CurveItemGroupType };

    //! Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    CurveItemGroup();
    ~CurveItemGroup() override;

    int type() const override;
    //! Its curves' bounds while a raster draws it (empty, away from the view, while a view paints), else none.
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF& point) const override;

    //! Width and style of the curves added from now on; curves drawn keep theirs until reused.
    void setPen(int width, Qt::PenStyle style);
    //! Shows the polyline (scene coordinates) as the next pooled curve, in a cosmetic pen.
    void addCurve(const QPolygonF& polygon, const QColor& color);
    //! The same as the next steady curve (a piece the next redraws show again as it is).
    void addSteadyCurve(const QPolygonF& polygon, const QColor& color);
    /*!
     * The redraw under way shows the steady curves of the last one again, as they are: what
     * addSteadyCurve with each of their polylines and colours again would do, without touching
     * them. Instead of addSteadyCurve, never beside it.
     */
    void keepSteadyCurves();
    /*!
     * Whether the curves added from now on may be split into steady and other pieces that meet
     * at a point: a thin (one pixel) solid pen draws the two as it draws the whole; a wider pen
     * would join them otherwise, a dashed one restart its dashes.
     */
    bool canSplitCurves() const;
    /*!
     * A redraw of the last one's curves with the first point of the first and the last point of
     * the last moved (a track whose window's ends alone moved), in the pen of \a color, the
     * steady curves kept: what startRedraw, the same addCurve calls with those points moved,
     * keepSteadyCurves and finishRedraw do. Only while a raster draws the group and the last
     * redraw's first and last curves show polylines; false otherwise, nothing changed.
     */
    bool moveEnds(const QPointF& first, const QPointF& last, const QColor& color);
    /*!
     * The same where it tells nothing to the curves, the group or the raster but moves the
     * raster's copies of the two curves with them (CurveRasterItem::moveReadEnds, uncounted):
     * only where the raster read both curves as they are and their pens are the colour's. Safe
     * off the GUI thread while nothing else reads or writes the group, its curves or their
     * copies, the raster's groups staying put; the caller then has the raster count the moves
     * (CurveRasterItem::noteReadEndsMoved). False otherwise, nothing changed.
     */
    bool moveEndsAhead(const QPointF& first, const QPointF& last, const QColor& color);
    //! Asks memory for what the next move of the ends reads beyond the group, where the last found it.
    void prefetchEnds() const
    {
        for (const void* address : endsMemory_)
            __builtin_prefetch(address);
    }
    //! Empties every pooled curve; the items stay for reuse.
    void clear();
    //! The next addCurve() and addSteadyCurve() calls reuse the pools from their first curves;
    //! the curves keep their paths.
    void startRedraw();
    //! Empties the curves that the redraw since startRedraw() did not reuse.
    void finishRedraw();

    //! The drag clock of every group's filter; an empty clock restores the steady clock.
    static void setClock(Clock clock);

    //! The pooled curves, in pool order (those beyond the last redraw are empty).
    const QVector<CurveItem*>& curves() const { return fresh_.curves; }
    //! The steady curves, in pool order.
    const QVector<CurveItem*>& steadyCurves() const { return steady_.curves; }
    //! The raster that draws the curves; null while they paint themselves.
    CurveRasterItem* raster() const { return raster_; }
    //! For CurveRasterItem::addGroup and removeGroup: who draws the curves from now on.
    void setRaster(CurveRasterItem* raster);
    //! For CurveRasterItem: the group's place among the raster's groups (-1: none).
    void setRasterPlace(int place) { rasterPlace_ = place; }
    int rasterPlace() const { return rasterPlace_; }
    //! For the curves: \a curve changed; a raster drawing the group is told.
    void curveChanged(const CurveItem* curve);
    //! Which curves of a pool changed since the raster last asked.
    struct Changes
    {
        //! All of them (the group itself changed, or a raster took it on).
        bool all = true;
        //! Otherwise these, by their place in the pool.
        std::vector<int> indices;
    };
    //! For CurveRasterItem: the changes of the steady pool or the other, handed over into \a taken
    //! (whose room is kept for the group's next changes) and forgotten.
    void takeChanges(bool steady, Changes* taken);

signals:
    void sigMouseDragTo(Geometry::SceneCoord latScenePos);

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    int penWidth_ = 1;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    //! The pen of the group's curves in \a color, shared by them.
    const QPen& penFor(const QColor& color);
    //! A pen made for the curves, and what it was made of.
    struct Pen
    {
        QColor color;
        int width;
        Qt::PenStyle style;
        QPen pen;
    };
    //! A pool of curves and how many the redraw under way used.
    struct Pool
    {
        QVector<CurveItem*> curves;
        int used = 0;
        //! How many the redraw before the one under way used.
        int usedBefore = 0;
        //! Which of its curves changed since a raster last asked.
        Changes changes;
    };
    Pool& poolOf(bool steady) { return steady ? steady_ : fresh_; }
    //! The pool's changes forgotten, every curve's mark with them.
    static void forgetChanges(Pool* pool);
    void add(Pool* pool, const QPolygonF& polygon, const QColor& color);
    // The last few pens made, for the curves to share.
    std::vector<Pen> pens_;
    Pool fresh_;
    Pool steady_;
    CurveRasterItem* raster_ = nullptr;
    int rasterPlace_ = -1;
    //! Where the last move of the ends read the curves and the raster's copies (a hint only).
    std::array<const void*, 14> endsMemory_{};
    void noteEndsMemory(const CurveItem* head, const CurveItem* tail);
    //! The first and last fresh curves, where a raster draws the group and both show polylines.
    bool movableEnds(CurveItem** head, CurveItem** tail) const;
};

} // namespace Graphics
} // namespace Orbiscan
