#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QPolygonF>
#include <QRect>
#include <QTransform>
#include <QVector>

#include <utility>
#include <vector>

class QWidget;

namespace Orbiscan {
namespace Graphics {

class CurveItemGroup;

/*
 * Draws the curves of many curve groups (the map's tracks) as one picture. The framework's
 * raster engine strokes on one thread per painter, and a busy map is mostly these strokes; but
 * painters on separate horizontal bands of one image run side by side. So the curves are
 * rasterised in bands on the worker pool into an image of the painting device's size, which is
 * kept, one per painting widget, until a curve, the transform or the device changes, and then
 * copied to the painter. A paint without a widget (a render into an image) rasterises afresh
 * and keeps nothing; a painter that is not the raster engine's (a printer, a picture, a vector
 * file) has the curve items paint themselves on it, so that they stay lines there.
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
 * or being destroyed; destroying this item hands the curves their own painting back. GUI thread
 * only: the bands read a copy of the curves taken before they start and are waited for.
 */
class CurveRasterItem : public QGraphicsItem
{
public:
    CurveRasterItem();
    ~CurveRasterItem() override;

    CurveRasterItem(const CurveRasterItem&) = delete;
    CurveRasterItem& operator=(const CurveRasterItem&) = delete;

    //! The group's curves are drawn here from now on, after those of the groups added before it.
    void addGroup(CurveItemGroup* group);
    //! The group's curves paint themselves again.
    void removeGroup(CurveItemGroup* group);
    const std::vector<CurveItemGroup*>& groups() const { return groups_; }

    /*!
     * How many bands of about equal work a picture is cut into; 0, the default, takes the
     * worker pool's thread count; 1 rasterises on the painting thread alone. The kept
     * pictures are let go.
     */
    void setBandCount(int count);
    //! The bands the next picture of \a height device rows is cut into.
    int bandsFor(int height) const;

    //! How many pictures were rasterised so far (a kept picture is only copied).
    int rasterisations() const { return rasterisations_; }
    //! The bytes of the pictures kept for the widgets that paint the item.
    qint64 keptBytes() const;

    //! The area the curves are drawn in: set by the scene to its rectangle.
    void setArea(const QRectF& area);

    QRectF boundingRect() const override;
    //! Empty: the picture is never hit; the curve items are.
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    //! One polyline of a curve as its item would stroke it, in this item's coordinates.
    struct Stroke
    {
        QPolygonF points;
        QPen pen;
        qreal opacity = 1.0;
        QTransform toItem;
        //! The same polyline data (not merely equal points), pen, opacity and transform.
        bool sameAs(const Stroke& other) const;
    };
    //! A rasterised picture and what it was made of.
    struct Picture
    {
        QPointer<QWidget> widget;
        QTransform toDevice;
        QRect pixelArea;
        qreal pixelRatio = 1.0;
        QPainter::RenderHints hints;
        std::vector<Stroke> strokes;
        QImage image;
    };

    //! Rows of one picture painted by one painter.
    struct Band
    {
        int top;
        int rows;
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
    /*!
     * The rows of a picture cut into about \a count bands of equal work (\a rowWork per row),
     * each edge moved below the span of \a keepTogether (first and last rows) it would cut.
     */
    static std::vector<Band> cutBands(const std::vector<double>& rowWork, int count,
                                      std::vector<std::pair<int, int>> keepTogether);

    std::vector<Stroke> collectStrokes() const;
    static bool sameStrokes(const std::vector<Stroke>& a, const std::vector<Stroke>& b);
    //! For a painter of another engine than the raster's: the curve items paint themselves.
    void paintCurvesThemselves(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) const;
    void rasterise(Picture* picture) const;
    //! The kept picture of the widget; a new empty one when it has none yet.
    Picture* pictureOf(QWidget* widget);

    std::vector<CurveItemGroup*> groups_;
    QRectF area_;
    int bandCount_ = 0;
    int rasterisations_ = 0;
    // How many strokes the last paint collected: room for as many at the next.
    mutable size_t strokeCount_ = 0;
    std::vector<Picture> pictures_;
};

} // namespace Graphics
} // namespace Orbiscan
