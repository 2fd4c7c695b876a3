#include "Graphics/IconItem.h"

#include "Graphics/IconRasterItem.h"
#include "Graphics/ViewPainting.h"

#include <CommonIcon.h>

namespace Orbiscan {
namespace Graphics {

namespace {
const int fullNameKey = 0;
}

IconItem::PixmapIconItem::PixmapIconItem(QGraphicsItem* parent)
    : QGraphicsPixmapItem(parent)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
}

int IconItem::PixmapIconItem::type() const
{
    return Type;
}

void IconItem::PixmapIconItem::setHighlighted(bool highlighted)
{
    if (highlighted) {
        if (!savedPixmap_.isNull())
            return;
        savedPixmap_ = pixmap();
        QImage inverted = savedPixmap_.toImage();
        inverted.invertPixels(QImage::InvertRgb);
        setPixmap(QPixmap::fromImage(inverted));
    } else {
        if (savedPixmap_.isNull())
            return;
        setPixmap(savedPixmap_);
        savedPixmap_ = QPixmap();
    }
    changed();
}

QVariant IconItem::PixmapIconItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    ++revision_;
    return QGraphicsPixmapItem::itemChange(change, value);
}

bool IconItem::PixmapIconItem::isHighlighted() const
{
    return !savedPixmap_.isNull();
}

QPixmap IconItem::PixmapIconItem::getSavedPixmap() const
{
    return savedPixmap_;
}

IconItem::IconItem(CommonIcon* icon, QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    setFlag(QGraphicsItem::ItemHasNoContents);
    // A press on the image reaches the icon (and the filters installed on the image).
    setHandlesChildEvents(true);
    label_.setParentItem(this);
    image_.setParentItem(this);

    if (!icon)
        return;
    setImage(icon->getImage(QSize(-1, -1)));
    setPixmapAnchor(icon->getAlignment());
    label_.setColor(icon->getTextColor());
    label_.setPointSize(icon->getTextPointSize());
}

// Members go in reverse order: the image child, then the label, then the object.
IconItem::~IconItem()
{
    if (raster_)
        raster_->removeIcon(this);
}

void IconItem::setRaster(IconRasterItem* raster)
{
    if (raster != raster_)
        prepareGeometryChange();
    raster_ = raster;
    // Drawn by a raster, the icon holds its children in its shape and is found away from the
    // viewport while a view paints (see boundingRect): the view's walk passes the children by.
    setFlag(QGraphicsItem::ItemHasNoContents, raster_ == nullptr);
    setFlag(QGraphicsItem::ItemContainsChildrenInShape, raster_ != nullptr);
    // Without contents the view skips the children when it paints; hit tests still find them.
    // Their changes of place and turn are reported, so that the raster knows when to look again.
    for (QGraphicsItem* child : {static_cast<QGraphicsItem*>(&label_), static_cast<QGraphicsItem*>(&image_)}) {
        child->setFlag(QGraphicsItem::ItemHasNoContents, raster_ != nullptr);
        child->setFlag(QGraphicsItem::ItemSendsGeometryChanges, raster_ != nullptr);
    }
}

QVariant IconItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The children's opacity follows the icon's.
    if (change == ItemOpacityHasChanged)
        ++revision_;
    // A raster draws the icons of its own scene only.
    if (change == ItemSceneChange && raster_ && value.value<QGraphicsScene*>() != raster_->scene())
        raster_->removeIcon(this);
    return QGraphicsObject::itemChange(change, value);
}

int IconItem::type() const
{
    return Type;
}

void IconItem::setFullName(const QString& fullName)
{
    setData(fullNameKey, fullName);
}

void IconItem::setFullNameSource(std::function<QString()> source)
{
    fullNameSource_ = std::move(source);
}

QString IconItem::getFullName() const
{
    return fullNameSource_ ? fullNameSource_() : data(fullNameKey).toString();
}

QString IconItem::fullNameOf(const QGraphicsItem* item)
{
    QString name;
    hasFullName(item, &name);
    return name;
}

bool IconItem::hasFullName(const QGraphicsItem* item, QString* name)
{
    if (!item)
        return false;
    if (item->type() == Type && static_cast<const IconItem*>(item)->fullNameSource_) {
        *name = static_cast<const IconItem*>(item)->fullNameSource_();
        return true;
    }
    const QVariant data = item->data(fullNameKey);
    *name = data.toString();
    return data.isValid();
}

void IconItem::setText(const QString& text)
{
    label_.setText(text);
}

QString IconItem::getText() const
{
    return label_.getText();
}

void IconItem::setTextColor(const QColor& color)
{
    label_.setColor(color);
}

QColor IconItem::getTextColor() const
{
    return label_.getColor();
}

void IconItem::setTextVisible(bool visible)
{
    label_.setVisible(visible);
}

void IconItem::setIconToolTip(const QString& toolTip)
{
    image_.setToolTip(toolTip);
}

void IconItem::installIconSceneEventFilter(QGraphicsItem* filter)
{
    image_.installSceneEventFilter(filter);
}

void IconItem::setImage(const QImage& image)
{
    const bool highlighted = image_.isHighlighted();
    image_.setHighlighted(false);
    image_.setPixmap(QPixmap::fromImage(image));
    image_.changed();
    image_.setHighlighted(highlighted);
    label_.setMargin(image.width());
    imageGeometryChanged();
}

QPixmap IconItem::getPixmap() const
{
    return image_.isHighlighted() ? image_.getSavedPixmap() : image_.pixmap();
}

void IconItem::setHighlighted(bool highlighted)
{
    image_.setHighlighted(highlighted);
}

void IconItem::setPixmapAnchor(int code)
{
    const QPixmap pixmap = image_.pixmap();
    const qreal w = pixmap.width();
    const qreal h = pixmap.height();
    QPointF offset(0, 0);
    switch (code) {
    case 1:
        offset = QPointF(-w / 2, 0);
        break;
    case 2:
        offset = QPointF(-w, 0);
        break;
    case 3:
        offset = QPointF(0, -h / 2);
        break;
    case 4:
        offset = QPointF(-w / 2, -h / 2);
        break;
    case 5:
        offset = QPointF(-w, -h / 2);
        break;
    case 6:
        offset = QPointF(0, -h);
        break;
    case 7:
        offset = QPointF(-w / 2, -h);
        break;
    case 8:
        offset = QPointF(-w, -h);
        break;
    default:
        break; // 0 and unknown codes: top left
    }
    image_.setOffset(offset);
    image_.changed();
    imageGeometryChanged();
}

QRectF IconItem::boundingRect() const
{
    // Its pixels are the screen's: an empty rectangle that far off is on no screen.
    if (raster_ && ViewPainting::underWay())
        return QRectF(-ViewPainting::awayPixels, -ViewPainting::awayPixels, 0.0, 0.0);
    if (!boundingRectValid_) {
        boundingRect_ = childrenBoundingRect();
        boundingRectValid_ = true;
    }
    return boundingRect_;
}

void IconItem::imageGeometryChanged()
{
    prepareGeometryChange();
    boundingRectValid_ = false;
}

void IconItem::paint(QPainter* /*painter*/, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
}

} // namespace Graphics
} // namespace Orbiscan
