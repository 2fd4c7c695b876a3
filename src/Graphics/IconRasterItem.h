#pragma once

#include "Graphics/BandedRasterItem.h"
#include "Graphics/SharedCopies.h"
#include "Graphics/TextItem.h"

#include <QImage>
#include <QPoint>
#include <QTransform>

#include <memory>
#include <vector>

namespace Orbiscan {
namespace Graphics {

class IconItem;

/*
 * Draws the icons of many entities (a constellation's satellites), each its label then its
 * image, as one picture rasterised in bands (BandedRasterItem). The icons move at every tick,
 * so a picture is made for nearly every paint; what the bands save is the painting thread's
 * time: the framework walks the icons without painting them, and the bands blend images only.
 *
 * The icons stay in the scene, hit, followed and dragged as before; while an icon is drawn
 * here its label and image paint nothing themselves. An image is drawn as its item would draw
 * it, through the same device transform (a turned icon included), opacity and pixmap hint. A
 * label is drawn from its picture (TextItem::imageAt), rendered once per text, font and colour:
 * its rows where the label's own paint puts them, its columns on whole pixels, at most half a
 * pixel from where the label's own paint, which places glyphs on quarters of a pixel, puts
 * them. The picture is blended onto what lies below at once, which rounds each channel by a
 * unit or two where images or labels are translucent or antialiased.
 *
 * A painter that is not the raster engine's, or a device whose labels would be scaled (a
 * device pixel ratio other than 1), has the icons paint themselves instead: there the engine
 * lays a label's glyphs out on fractions of the device's pixels that a picture made once per
 * text does not meet (docs/performance.md says what that costs).
 *
 * A picture's marks share the images' data (a label's picture, an image's pixmap), which the
 * picture keeps for as long as it holds them, whatever the icons do meanwhile.
 *
 * Life: the world scene makes one when the first satellite's icon joins it, at the satellites'
 * stacking value, and keeps it for the scene's life. An icon joins through addIcon and leaves
 * through removeIcon, or by leaving the scene or being destroyed; destroying this item hands
 * the icons their own painting back. GUI thread only.
 */
class IconRasterItem : public BandedRasterItem
{
public:
    IconRasterItem();
    ~IconRasterItem() override;

    //! The icon is drawn here from now on, over those added before it.
    void addIcon(IconItem* icon);
    //! The icon paints itself again.
    void removeIcon(IconItem* icon);
    std::vector<IconItem*> icons() const;
    /*!
     * What QGraphicsItem::deviceTransform gives \a icon under \a view, exactly; worked out
     * directly for an icon at the top of the scene or in a hold (RasterHold, at the origin and
     * untransformed), neither turned nor scaled, under a view that only scales and shifts (every
     * satellite's and station's), by the framework otherwise.
     */
    static QTransform deviceTransformOf(const QGraphicsItem* icon, const QTransform& view);
    /*!
     * The work of an image's pixel, in the bands' units (a stroked pixel's): a quarter. An
     * image is copied and blended a row at a time, where a stroke's pixel is covered and
     * blended one by one; weighed as a stroked pixel, the icons of 10,000 satellites were cut
     * into a band a thread, each waking a thread, each icon across an edge drawn twice.
     */
    static constexpr double imagePixelWork = 0.25;

protected:
    std::unique_ptr<Content> collect(QPainter* painter, QWidget* widget) const override;
    //! Not when the painter scales (a device pixel ratio other than 1): the labels would be.
    bool rasterisable(const QPainter* painter) const override;
    void rasterise(Picture* picture) const override;
    void paintThemselves(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) const override;

private:
    //! An image as an item would draw it, in device pixels of the picture's device.
    struct Mark
    {
        //! The image, by its place in the picture's images, and the key of its data.
        int image = -1;
        qint64 imageKey = 0;
        int width = 0;
        //! From the image's own pixels, its top left at (0, 0); shifted only, by whole pixels.
        QTransform toDevice;
        qreal opacity = 1.0;
        bool smooth = false;
        //! The rows it may touch.
        int top = 0;
        int bottom = 0;
        bool sameAs(const Mark& other) const;
    };
    //! The marks of a picture.
    struct Marks : Content
    {
        std::vector<Mark> marks;
        //! The images the marks draw, kept for as long as the picture holds them.
        std::shared_ptr<const std::vector<QImage>> images;
        bool sameAs(const Content& other) const override;
    };
    //! A child of an icon as it was found: its opacity, and its place if only shifted.
    struct Child
    {
        bool shown = false;
        //! Only shifted from the icon, by pos; otherwise its device transform is asked for.
        bool shifted = true;
        QPointF pos;
        qreal opacity = 1.0;
    };
    /*!
     * An icon and what its children were found to draw, kept until the icon's drawing revision
     * or the device changes: its icon's place and visibility are all a paint reads of it then.
     */
    struct Entry
    {
        IconItem* icon = nullptr;
        int revision = -1;
        const QWidget* widget = nullptr;
        int dpiX = 0;
        int dpiY = 0;
        QPainter::RenderHints hints;
        Child label;
        //! The label's picture, its own; null when it draws nothing.
        const TextItem::Picture* labelPicture = nullptr;
        Child image;
        QPointF imageOffset;
        bool smooth = false;
        int pixmapRevision = -1;
        //! The image's pixmap as an image, and what its drawing reads.
        QImage pixmapImage;
        qint64 pixmapKey = 0;
        QSize pixmapSize;
        //! Where the label's and the image's images lie in the images the marks draw from.
        int labelSlot = -1;
        int imageSlot = -1;
    };
    //! Takes in what the icon's children draw now, for \a target; the label's place in \a labelTopLeft.
    void lookAgain(Entry& entry, const TextItem::PaintTarget& target, const QTransform& labelToDevice,
                   const QTransform* labelInView, QPoint* labelTopLeft) const;

    //! The place of \a image (of \a key) in the images the marks draw from, kept in \a slot.
    int slotOf(int* slot, const QImage& image, qint64 key) const;
    /*!
     * An image equal to \a image, one for all the icons that draw equal images (a
     * constellation's icons mostly share a few): the bands then read a few images' data, kept
     * near, instead of one for each of thousands of icons.
     */
    QImage sharedImage(const QImage& image) const;

    mutable std::vector<Entry> entries_;
    // The images the marks draw, shared by the pictures made from them (each picture keeps the
    // list it was made with: one reference a picture instead of one for each mark), and the key
    // of each. A list that a picture holds is copied before it changes.
    mutable std::shared_ptr<std::vector<QImage>> images_;
    mutable std::vector<qint64> imageKeys_;
    // The images handed out by sharedImage, by a key of their pixels.
    mutable SharedCopies<QImage> sharedImages_{4096};
    // How many marks the last paint collected: room for as many at the next.
    mutable size_t markCount_ = 0;
};

} // namespace Graphics
} // namespace Orbiscan
