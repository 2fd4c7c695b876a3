#pragma once

#include "Graphics/BandedRasterItem.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/SharedCopies.h"

#include <QMutex>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace Orbiscan {
namespace Graphics {

class CurveItem;

/*
 * Draws the curves of many curve groups (the map's tracks) as one picture, rasterised in bands
 * (BandedRasterItem); a busy map is mostly these strokes. A painter that is not the raster
 * engine's has the curve items paint themselves on it, so that they stay lines there.
 *
 * The groups keep their curve items in the scene for hit tests, drags and the closest-point
 * search; while a group is drawn here its curves paint nothing themselves. A curve is drawn as
 * its item would draw it: the same polyline, pen and opacity, through the same transform, over a
 * transparent image that is then blended onto what lies below; blending the whole picture at
 * once instead of each stroke rounds each channel differently by a unit or two where strokes are
 * translucent or antialiased.
 *
 * Two layers: the groups' steady curves (the middles of the tracks, which the next frames show
 * again as they are) first, every group's in the groups' order and each group's pool order,
 * then the other curves over them in the same order. For a widget the steady curves' picture is
 * kept apart and drawn again, ahead of a frame, only when a steady curve, the transform or the
 * device changes; a frame copies it and strokes the other curves (a track's two short ends) over
 * the copy. A paint that cannot take a kept picture (the first after a pan or a zoom) draws both
 * layers in one pass, as the same strokes in the same order. So a
 * track's end lies over the middles of the tracks after it, where drawn whole it would lie under
 * them. Where steady curves are only added (tracks shown while the others keep their middles),
 * the picture before is copied and the added ones are drawn over it: they lie over the others
 * until the steady curves are drawn anew. Everywhere else the frame is the one the groups'
 * curves draw in their own order.
 *
 * Life: the world scene makes one when the first track joins it and keeps it for the scene's
 * life. A group joins through addGroup and leaves through removeGroup, or by leaving the scene
 * or being destroyed; destroying this item hands the curves their own painting back.
 */
class CurveRasterItem : public BandedRasterItem
{
public:
    CurveRasterItem();
    ~CurveRasterItem() override;

    //! The group's curves are drawn here from now on, after those of the groups added before it.
    void addGroup(CurveItemGroup* group);
    //! The group's curves paint themselves again.
    void removeGroup(CurveItemGroup* group);
    const std::vector<CurveItemGroup*>& groups() const { return groups_; }
    /*!
     * Something that every curve of a group is drawn from changed (the group's visibility,
     * place, opacity, children): called by the groups. The raster reads a curve again only when
     * it is told so: the groups and their curves tell it of every change made through them (a
     * curve's polyline, pen or path, its visibility, place and opacity). A pen or path set
     * through the framework's own classes bypasses the curve, and is drawn from the curve's
     * next change that it tells.
     */
    void noteChange(const CurveItemGroup* group);
    //! The same for a change of this item itself: every curve is drawn through it.
    void noteOwnChange();
    //! A curve of the group changed: one of its steady curves, or another.
    void noteChange(const CurveItemGroup* group, bool steady);
    /*!
     * For a group whose first curve's first point and last curve's last point alone moved (a
     * track's ends at a tick), where the raster read all of both as they were: the points it
     * read move with them and the group's strokes are made again at once, while all of it is
     * near in memory, so that the frame reads neither the curves nor the group again. False
     * where it did not read them so (the group then tells of the change as of any other).
     * Not \a counted, the frame does not see the move until noteReadEndsMoved.
     */
    bool moveReadEnds(const CurveItemGroup* group, const CurveItem* head, const CurveItem* tail, bool counted = true);
    /*!
     * Whether moveReadEnds would move the read ends, reading the raster alone (off the GUI
     * thread too, while nothing changes the raster's groups).
     */
    bool readEndsMovable(const CurveItemGroup* group, const CurveItem* head, const CurveItem* tail);
    //! Counts the moves of read ends made uncounted: the next frame reads the groups' strokes again.
    void noteReadEndsMoved() { ++freshRevision_; }
    //! Where moveReadEnds reads and writes for the group, into up to \a room addresses (a hint).
    void readEndsMemory(const CurveItemGroup* group, const CurveItem* head, const CurveItem* tail, const void** out,
                        int room);
    //! How many times the steady curves' picture of a widget was drawn.
    int steadyRasterisations() const { return steadyRasterisations_.load(); }

protected:
    std::unique_ptr<Content> collect(QPainter* painter, QWidget* widget) const override;
    //! The curves are collected from their items alone, as for a paint.
    std::unique_ptr<Content> collectAhead(QWidget* widget) const override;
    bool unchangedSince(const Content& content) const override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void rasterise(Picture* picture) const override;
    void paintThemselves(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) const override;

private:
    //! A pen that strokes draw with, and what placing a stroke asks of it, read once.
    struct KeptPen
    {
        explicit KeptPen(const QPen& pen);
        QPen pen;
        //! The pen's shared data: two kept pens that share it are one pen.
        const void* data;
        //! Stroked as a one-pixel line (the engine's cosmetic stroker).
        bool thin;
        bool solid;
        bool cosmetic;
        //! The width drawn (a zero width draws one pixel) and the factor of its joins.
        qreal width;
        qreal joins;
    };
    //! One polyline of a curve as its item would stroke it, in this item's coordinates.
    struct Stroke
    {
        //! The points, in the strokes' own list of points (PoolStrokes).
        const QPointF* points = nullptr;
        int count = 0;
        //! In the strokes' own list of pens (PoolStrokes), which a pool's curves mostly share:
        //! one pen is found there once, so that two strokes of a list share a pen when they point to one.
        const KeptPen* pen = nullptr;
        qreal opacity = 1.0;
        QTransform toItem;
        //! The same points, pen, opacity and transform.
        bool sameAs(const Stroke& other) const;
    };
    //! What the raster read of one polyline of a curve: its own copy of the points, kept until they change.
    struct ReadStroke
    {
        QPolygonF points;
        QPen pen;
        qreal opacity = 1.0;
        QTransform toItem;
    };
    //! The strokes of one group's pool and the points they draw, all in one list.
    struct PoolStrokes
    {
        std::vector<Stroke> strokes;
        std::vector<QPointF> points;
        std::vector<KeptPen> pens;
    };
    /*!
     * The steady curves' strokes, shared by the contents collected while none of them changes,
     * and their pictures drawn so far, one per widget (for its last transform and device).
     */
    //! The strokes of one group's pool, in pool order; shared while the pool does not change.
    using GroupStrokes = std::shared_ptr<const PoolStrokes>;
    //! What the groups' pools draw, group by group (the shown ones that draw something).
    using Layer = std::vector<GroupStrokes>;
    //! Whether two layers hold the same strokes.
    static bool sameLayers(const Layer& a, const Layer& b);
    /*!
     * Whether \a after holds \a before's groups' strokes (the same ones), in their order, among
     * others: those into \a added.
     */
    static bool holdsWithOthers(const Layer& before, const Layer& after, Layer* added);
    /*!
     * The steady curves' strokes, shared by the contents collected while none of them changes,
     * and their pictures drawn so far, one per widget (for its last transform and device).
     */
    struct Steady
    {
        Layer groups;
        /*!
         * Where these strokes are those before (base) with others after them (tracks shown
         * meanwhile): a picture of them is the one before with the others drawn over it.
         * Cleared, under the lock, once the strokes after these are made.
         */
        mutable std::shared_ptr<const Steady> base;
        Layer added;
        //! A widget's picture of them (the device's image), for the transform and device it holds.
        struct Drawn
        {
            const QWidget* widget = nullptr;
            Picture device;
        };
        mutable QMutex mutex;
        mutable std::vector<Drawn> drawn;
    };
    //! The strokes of a picture.
    struct Strokes : Content
    {
        //! Null without steady curves.
        std::shared_ptr<const Steady> steady;
        Layer fresh;
        //! The raster's counts of changes when they were collected.
        quint64 steadyRevision = 0;
        quint64 freshRevision = 0;
        bool sameAs(const Content& other) const override;
    };
    /*!
     * What the raster read of a group's pool: each curve's strokes, by its place, and all of
     * them as one list; only the curves the group tells of are read again.
     */
    struct PoolCache
    {
        std::vector<std::vector<ReadStroke>> curves;
        std::shared_ptr<PoolStrokes> strokes;
        /*!
         * The strokes before those, newest first, made again in place once no picture holds
         * them: two, as a frame drawn ahead while the one before is still shown holds the two
         * lists before the current one.
         */
        std::array<std::shared_ptr<PoolStrokes>, 2> spares;
        //! The group's changes last taken, kept for their room.
        CurveItemGroup::Changes changes;
    };
    struct GroupCache
    {
        CurveItemGroup* group = nullptr;
        PoolCache fresh;
        PoolCache steady;
        /*!
         * Whether the group told of a change of a pool since the raster last took its changes
         * (a frame reads nothing else of a group: its ends moved in place at a tick).
         */
        bool freshWaits = true;
        bool steadyWaits = true;
        //! Whether the group was shown when its changes were last taken (its visibility is one).
        bool shown = false;
    };
    //! The group's cache, where the group is this raster's; null otherwise.
    GroupCache* cacheOf(const CurveItemGroup* group);
    //! The same as the places are numbered now (cacheOf numbers them again first where stale).
    GroupCache* placedCache(const CurveItemGroup* group);
    //! Where the raster read the two curves' polylines as they are (see moveReadEnds), if it did:
    //! the group's fresh pool, else null.
    PoolCache* readEnds(const CurveItemGroup* group, const CurveItem* head, const CurveItem* tail, QPolygonF** first,
                        QPolygonF** last);
    //! Both revisions counted on.
    void noteEveryChange()
    {
        ++steadyRevision_;
        ++freshRevision_;
    }
    //! Where a stroke lands in a picture, worked out before the bands paint.
    struct Placed
    {
        QTransform toPixels;
        //! The stroke's pen, told by its shared data (KeptPen::data).
        const void* pen = nullptr;
        //! The rows the stroke may touch, its reach included.
        qreal top = 0;
        qreal bottom = 0;
        //! How far the pen reaches beyond the points, in pixels.
        qreal reach = 0;
        //! A thin solid stroke may be drawn in the runs of its segments near a band only.
        bool inRuns = false;
        //! For such a stroke, the rows of each chunk of its segments (a pixel wider).
        std::vector<std::pair<float, float>> chunks;
    };
    /*!
     * The stroke placed through \a toPixels in a picture of \a height rows; its work added to
     * \a work unless that is null.
     */
    static Placed placeStroke(const Stroke& stroke, const QTransform& toPixels, int height, RowWork* work);
    //! What the steady curves of the shown groups draw, or the others, read where they changed.
    Layer collectLayer(bool steady) const;
    /*!
     * The strokes of \a curve as they are now, into \a strokes (emptied first): where only its
     * polyline changed since they were read, and not \a whole, its points alone.
     */
    void readCurve(const CurveItem* curve, const QTransform& fromScene, bool whole,
                   std::vector<ReadStroke>* strokes) const;
    /*!
     * A pen equal to \a pen, one for all the curves that draw with equal pens: the bands then
     * read a few pens' data, kept near, instead of one for each of thousands of tracks.
     */
    QPen sharedPen(const QPen& pen) const;
    //! The pool's strokes made of what was read of its curves.
    static void gatherStrokes(PoolCache* pool);
    /*!
     * Strokes \a layers, in order, into \a image for the transform and pixel area of \a device;
     * every row starts as \a base's (the image's size), or cleared without one. A picture drawn
     * \a ahead of the frames that show it (the steady curves') takes a few bands only.
     */
    void drawStrokes(QImage* image, const Picture& device, const std::vector<const Layer*>& layers, const QImage* base,
                     bool ahead = false) const;
    //! The steady curves' picture kept for the picture's widget (end when none); under the lock.
    static std::vector<Steady::Drawn>::iterator drawnFor(const Steady& steady, const Picture& picture);
    //! Whether a kept steady picture was drawn for the picture's device as it is.
    static bool fits(const Steady::Drawn& drawn, const Picture& picture);
    //! The steady curves' picture kept for the picture's widget where it fits its device as it is; null otherwise.
    static QImage keptPicture(const Steady& steady, const Picture& picture);
    //! The steady curves' picture of \a picture's widget for its device, drawn if not yet.
    QImage steadyPicture(const Steady& steady, const Picture& picture) const;

    std::vector<CurveItemGroup*> groups_;
    // Whether a group left since the groups' places were numbered (cacheOf numbers them again).
    bool placesStale_ = false;
    // What was read of each group, in the groups' order; every curve is read again after a
    // change of this item (its transform).
    mutable std::vector<GroupCache> caches_;
    mutable bool readAllFresh_ = true;
    mutable bool readAllSteady_ = true;
    // The pens handed out by sharedPen, by a key of what they draw.
    mutable SharedCopies<QPen> sharedPens_{4096};
    quint64 steadyRevision_ = 0;
    quint64 freshRevision_ = 0;
    // The steady strokes last collected and the count of changes then; shared by the contents
    // while they stay the same.
    mutable std::shared_ptr<const Steady> steady_;
    mutable quint64 steadyCollectedAt_ = ~quint64(0);
    // Counted where the pictures are drawn (a paint, the thread that draws ahead).
    mutable std::atomic<int> steadyRasterisations_{0};
};

} // namespace Graphics
} // namespace Orbiscan
