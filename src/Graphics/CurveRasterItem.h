#pragma once

#include "Graphics/BandedRasterItem.h"

#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <memory>
#include <utility>
#include <vector>

namespace Orbiscan {
namespace Graphics {

class CurveItemGroup;

/*
 * Draws the curves of many curve groups (the map's tracks) as one picture, rasterised in bands
 * (BandedRasterItem); a busy map is mostly these strokes. A painter that is not the raster
 * engine's has the curve items paint themselves on it, so that they stay lines there.
 *
 * The groups keep their curve items in the scene for hit tests, drags and the closest-point
 * search; while a group is drawn here its curves paint nothing themselves. A curve is drawn as
 * its item would draw it: the same polyline, pen and opacity, through the same transform, in the
 * groups' order and each group's pool order, over a transparent image that is then blended onto
 * what lies below; blending the whole picture at once instead of each stroke rounds each channel
 * differently by a unit or two where strokes are translucent or antialiased.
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
     * Something that the curves are drawn from changed: called by the groups and their curves
     * for every change they see (their items' changes, their curves set or emptied). A change
     * that bypasses them (a path or pen set on a curve item by hand) is seen by the next paint
     * that collects, not by one that takes a picture drawn ahead.
     */
    void noteChange() { ++revision_; }

protected:
    std::unique_ptr<Content> collect(QPainter* painter, QWidget* widget) const override;
    //! The curves are collected from their items alone, as for a paint.
    std::unique_ptr<Content> collectAhead(QWidget* widget) const override;
    bool unchangedSince(const Content& content) const override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void rasterise(Picture* picture) const override;
    void paintThemselves(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) const override;

private:
    //! One polyline of a curve as its item would stroke it, in this item's coordinates.
    struct Stroke
    {
        QPolygonF points;
        QPen pen;
        //! Equal for the strokes of a run whose pens are equal (told apart once, as collected).
        int penRun = 0;
        qreal opacity = 1.0;
        QTransform toItem;
        //! The same polyline data (not merely equal points), pen, opacity and transform.
        bool sameAs(const Stroke& other) const;
    };
    //! The strokes of a picture.
    struct Strokes : Content
    {
        std::vector<Stroke> strokes;
        //! The raster's count of changes when they were collected.
        quint64 revision = 0;
        bool sameAs(const Content& other) const override;
    };
    //! Where a stroke lands in a picture, worked out before the bands paint.
    struct Placed
    {
        QTransform toPixels;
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
     * \a work, per row as differences, unless that is null.
     */
    static Placed placeStroke(const Stroke& stroke, const QTransform& toPixels, int height, std::vector<double>* work);

    std::vector<CurveItemGroup*> groups_;
    // How many strokes the last paint collected: room for as many at the next.
    mutable size_t strokeCount_ = 0;
    quint64 revision_ = 0;
};

} // namespace Graphics
} // namespace Orbiscan
