#pragma once

#include "Graphics/CentrableItem.h"
#include "Graphics/ItemType.h"
#include "Graphics/TextItem.h"

#include <QColor>
#include <QGraphicsObject>
#include <QGraphicsPixmapItem>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>

class CommonIcon;

namespace Orbiscan {
namespace Graphics {

class IconRasterItem;

/*
 * The icon of an entity: a fixed-size image anchored at the entity's scene position, with a name
 * label beside it, the entity's full name as item data 0 and a tooltip on the image that the owner
 * refreshes when asked (sigUpdateTooltipRequested, raised by the scene just before it reads the
 * tooltip). The icon is the kind of item the view keeps centred.
 *
 * Its only states are highlighted or not (the image shows its colours inverted; the image child
 * keeps the original meanwhile) and the label's visibility.
 */
class IconItem : public QGraphicsObject, public CentrableItem
{
    Q_OBJECT
    Q_INTERFACES(Orbiscan::Graphics::CentrableItem)

public:
    //! The image child: its shape is its whole rectangle, transparent pixels included.
    class PixmapIconItem : public QGraphicsPixmapItem
    {
    public:
        enum { Type = PixmapIconItemType };

        explicit PixmapIconItem(QGraphicsItem* parent = nullptr);

        int type() const override;

        //! Shows the image inverted (true) or as it was (false); repeated calls change nothing.
        void setHighlighted(bool highlighted);
        bool isHighlighted() const;
        //! The image as it was before the inversion; null while not highlighted.
        QPixmap getSavedPixmap() const;
        //! Counts the changes of the pixmap shown through the icon (image, highlight, offset)
        //! and of the item (place, turn, visibility, opacity).
        int revision() const { return revision_; }
        void changed() { ++revision_; }

    protected:
        QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    private:
        QPixmap savedPixmap_;
        int revision_ = 0;
    };

    enum { Type = IconItemType };

    /*!
     * The image, its anchoring and the label's colour and point size come from the icon
     * description; without one the icon has no image and a top-left anchor.
     */
    explicit IconItem(CommonIcon* icon, QGraphicsItem* parent = nullptr);
    ~IconItem() override;

    int type() const override;

    void setFullName(const QString& fullName);
    /*!
     * The full name asked of \a source when it is read, in place of a text kept in the item: a
     * full name is as long as the tree is deep, and a deep tree's bodies would each carry one
     * that nothing may ever read. The source must outlive the icon.
     */
    void setFullNameSource(std::function<QString()> source);
    QString getFullName() const;
    //! The full name of \a item when it is an icon, else the text of its data 0.
    static QString fullNameOf(const QGraphicsItem* item);
    //! Whether \a item carries a full name (an empty one too), put in \a name.
    static bool hasFullName(const QGraphicsItem* item, QString* name);

    //! The label text, shown as given.
    void setText(const QString& text);
    QString getText() const;
    void setTextColor(const QColor& color);
    QColor getTextColor() const;
    void setTextVisible(bool visible);

    void setIconToolTip(const QString& toolTip);
    /*!
     * Installs filter as a scene event filter of the image (a track's curve group drags along it).
     * The framework ignores the filter unless the icon and the filter are already in one scene.
     */
    void installIconSceneEventFilter(QGraphicsItem* filter);

    //! Replaces the image, keeping the highlight; the label starts just beyond the new width.
    void setImage(const QImage& image);
    //! The image as loaded, also while highlighted.
    QPixmap getPixmap() const;
    void setHighlighted(bool highlighted);

    /*!
     * Puts the item's position at one of the image's nine points: 0 top left, 1 top centre,
     * 2 top right, 3 middle left, 4 centre, 5 middle right, 6 bottom left, 7 bottom centre,
     * 8 bottom right; any other code is top left. Computed for the image present now.
     */
    void setPixmapAnchor(int code);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    //! The raster that draws the icon; null when it paints itself.
    IconRasterItem* raster() const { return raster_; }
    //! For IconRasterItem::addIcon and removeIcon: who draws the icon from now on.
    void setRaster(IconRasterItem* raster);
    //! The children, for whoever draws the icon in their place.
    TextItem* labelItem() { return &label_; }
    PixmapIconItem* imageItem() { return &image_; }
    /*!
     * Counts the changes of what the icon draws, its own place and visibility aside: its
     * opacity, its label's and its image's. Exact while a raster draws the icon (the children
     * then report their changes of place and turn as well).
     */
    int drawingRevision() const { return revision_ + label_.revision() + image_.revision(); }

signals:
    void sigUpdateTooltipRequested();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    //! The image or its anchoring changed: the bounding rectangle is computed again when asked.
    void imageGeometryChanged();

    TextItem label_;
    PixmapIconItem image_;
    // The children's rectangle, asked for many times per frame and changed only with the image.
    mutable QRectF boundingRect_;
    mutable bool boundingRectValid_ = false;
    IconRasterItem* raster_ = nullptr;
    int revision_ = 0;
    std::function<QString()> fullNameSource_;
};

} // namespace Graphics
} // namespace Orbiscan
