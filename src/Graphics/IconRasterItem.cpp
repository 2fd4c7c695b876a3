#include "Graphics/IconRasterItem.h"

#include "Graphics/IconItem.h"
#include "Graphics/RasterHold.h"
#include "Graphics/TextItem.h"

#include <QGraphicsView>
#include <QHash>
#include <QPixmap>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Orbiscan {
namespace Graphics {

namespace {

// The rows and columns a transformed image may touch, its antialiased rim included.
QRect reachOf(const QTransform& toDevice, const QSize& size)
{
    const QRectF mapped = toDevice.mapRect(QRectF(QPointF(0, 0), size));
    return mapped.toAlignedRect().adjusted(-1, -1, 1, 1);
}

} // namespace

bool IconRasterItem::Mark::sameAs(const Mark& other) const
{
    return imageKey == other.imageKey && opacity == other.opacity && smooth == other.smooth &&
           toDevice == other.toDevice;
}

bool IconRasterItem::Marks::sameAs(const Content& other) const
{
    return sameElements(marks, static_cast<const Marks&>(other).marks);
}

IconRasterItem::IconRasterItem() = default;

IconRasterItem::~IconRasterItem()
{
    // Every icon let go at once: one by one from the front would move the rest each time.
    for (const Entry& entry : entries_)
        entry.icon->setRaster(nullptr);
    entries_.clear();
}

void IconRasterItem::addIcon(IconItem* icon)
{
    if (!icon || icon->raster() == this)
        return;
    if (IconRasterItem* other = icon->raster())
        other->removeIcon(icon);
    Entry entry;
    entry.icon = icon;
    entries_.push_back(entry);
    icon->setRaster(this);
}

void IconRasterItem::removeIcon(IconItem* icon)
{
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [icon](const Entry& entry) { return entry.icon == icon; });
    if (found == entries_.end())
        return;
    entries_.erase(found);
    icon->setRaster(nullptr);
    // The images of icons gone are let go once they would be most of the list: the next
    // pictures take a list made anew (those made before keep theirs).
    if (imageKeys_.size() > 4 * entries_.size() + 64) {
        images_.reset();
        imageKeys_.clear();
        for (Entry& entry : entries_) {
            entry.labelSlot = -1;
            entry.imageSlot = -1;
        }
    }
}

std::vector<IconItem*> IconRasterItem::icons() const
{
    std::vector<IconItem*> all;
    all.reserve(entries_.size());
    for (const Entry& entry : entries_)
        all.push_back(entry.icon);
    return all;
}

bool IconRasterItem::rasterisable(const QPainter* painter) const
{
    // Between the items' device transforms and the device: at most a shift.
    const QTransform beyondWorld = painter->worldTransform().inverted() * painter->combinedTransform();
    return beyondWorld.type() <= QTransform::TxTranslate;
}

QTransform IconRasterItem::deviceTransformOf(const QGraphicsItem* icon, const QTransform& view)
{
    // The framework's shift to the view's map of the icon's place, by the same operations,
    // without its general walk up the ancestors.
    const QGraphicsItem* parent = icon->parentItem();
    const bool atTheTop =
        !parent || (RasterHold::isHold(parent) && parent->sceneTransform().type() == QTransform::TxNone);
    if (!atTheTop || view.type() > QTransform::TxScale || icon->rotation() != 0.0 || icon->scale() != 1.0 ||
        !icon->transform().isIdentity() || !icon->transformations().isEmpty())
        return icon->deviceTransform(view);
    const QPointF at = view.map(icon->pos());
    return QTransform::fromTranslate(at.x(), at.y());
}

std::unique_ptr<BandedRasterItem::Content> IconRasterItem::collect(QPainter* painter, QWidget* widget) const
{
    auto content = std::make_unique<Marks>();
    std::vector<Mark>& marks = content->marks;
    marks.reserve(markCount_);
    // The items' device transforms are those the view would paint them through: from the
    // scene's transform on this painter; the picture adds what lies beyond it, a shift at most.
    const QTransform world = painter->worldTransform();
    const QTransform viewTransform = sceneTransform().inverted() * world;
    const QTransform beyondWorld = world.inverted() * painter->combinedTransform();
    // A view paints a label only when its anchor, grown by a pixel or two, meets the viewport:
    // the label's own rectangle is empty. A render elsewhere paints every label.
    const auto* view = widget ? qobject_cast<const QGraphicsView*>(widget->parent()) : nullptr;
    const int grown = view && (view->optimizationFlags() & QGraphicsView::DontAdjustForAntialiasing) ? 1 : 2;
    const QRect viewport = widget ? widget->rect() : QRect();
    // The label's side is chosen in its view: when this painter paints that view, from the same
    // transform.
    const bool paintsTheView = view && widget == view->viewport() && viewTransform == view->viewportTransform();
    const TextItem::PaintTarget target(painter, widget);
    for (Entry& entry : entries_) {
        IconItem* icon = entry.icon;
        if (!icon->isVisible() || icon->scene() != scene())
            continue;
        // The children's device transforms from the icon's, as the framework combines them; a
        // child that is only shifted is shifted from it.
        const QTransform iconToView = deviceTransformOf(icon, viewTransform);
        auto toView = [&](const Child& child, QGraphicsItem* item) {
            if (!child.shifted)
                return item->deviceTransform(viewTransform);
            QTransform shifted = iconToView;
            shifted.translate(child.pos.x(), child.pos.y());
            return shifted;
        };
        // What the children draw is looked at again when it changed, or for another device, or
        // for a render elsewhere than the label's view (where its side is chosen otherwise).
        const bool current = entry.revision == icon->drawingRevision() && entry.widget == widget &&
                             entry.dpiX == target.dpiX && entry.dpiY == target.dpiY &&
                             entry.hints == painter->renderHints() && paintsTheView;
        // The label first: it lies under the image, a child added before it.
        TextItem* label = icon->labelItem();
        if (!current) {
            entry.label.pos = label->pos();
            entry.label.shifted = label->transform().isIdentity() && label->rotation() == 0.0 && label->scale() == 1.0;
        }
        const QTransform labelToView = toView(entry.label, label);
        QPoint labelTopLeft;
        if (!current)
            lookAgain(entry, target, labelToView * beyondWorld, paintsTheView ? &labelToView : nullptr, &labelTopLeft);
        if (entry.label.shown && entry.labelPicture) {
            const QRect anchor = QRectF(labelToView.map(QPointF(0, 0)), QSizeF(0, 0))
                                     .toAlignedRect()
                                     .adjusted(-grown, -grown, grown, grown);
            if (!widget || viewport.intersects(anchor)) {
                const TextItem::Picture& picture = *entry.labelPicture;
                const QPoint topLeft = current
                                           ? picture.topLeftAt(labelToView * beyondWorld, labelToView, viewport.width())
                                           : labelTopLeft;
                Mark mark;
                mark.image = slotOf(&entry.labelSlot, picture.image, picture.key);
                mark.imageKey = picture.key;
                mark.width = picture.size.width();
                mark.toDevice = QTransform::fromTranslate(topLeft.x(), topLeft.y());
                mark.opacity = entry.label.opacity;
                mark.top = topLeft.y();
                mark.bottom = topLeft.y() + picture.size.height() - 1;
                marks.push_back(std::move(mark));
            }
        }
        if (!entry.image.shown || entry.pixmapKey == 0)
            continue;
        Mark mark;
        mark.image = slotOf(&entry.imageSlot, entry.pixmapImage, entry.pixmapKey);
        mark.imageKey = entry.pixmapKey;
        mark.width = entry.pixmapSize.width();
        // The pixmap item draws at its offset through its device transform.
        mark.toDevice = QTransform::fromTranslate(entry.imageOffset.x(), entry.imageOffset.y()) *
                        toView(entry.image, icon->imageItem()) * beyondWorld;
        // Shifted only, an image goes to the nearest whole pixel, as the engine puts it; given
        // so, a band clipping it draws its rows as a painter without a clip would (given
        // between pixels, an image whose top lies just below a band's last row is skipped by
        // the engine in that band).
        if (mark.toDevice.type() <= QTransform::TxTranslate)
            mark.toDevice = QTransform::fromTranslate(qRound(mark.toDevice.dx()), qRound(mark.toDevice.dy()));
        mark.opacity = entry.image.opacity;
        mark.smooth = entry.smooth;
        const QRect reach = reachOf(mark.toDevice, entry.pixmapSize);
        mark.top = reach.top();
        mark.bottom = reach.bottom();
        marks.push_back(std::move(mark));
    }
    markCount_ = marks.size();
    if (marks.empty())
        return nullptr;
    content->images = images_;
    return content;
}

int IconRasterItem::slotOf(int* slot, const QImage& image, qint64 key) const
{
    if (*slot >= 0 && imageKeys_[size_t(*slot)] == key)
        return *slot;
    // Only this thread adds holders: a list held by no picture stays so while it changes.
    if (!images_ || images_.use_count() > 1)
        images_ = std::make_shared<std::vector<QImage>>(images_ ? *images_ : std::vector<QImage>());
    std::atomic_thread_fence(std::memory_order_acquire);
    if (*slot < 0) {
        *slot = int(imageKeys_.size());
        images_->emplace_back();
        imageKeys_.push_back(0);
    }
    (*images_)[size_t(*slot)] = image;
    imageKeys_[size_t(*slot)] = key;
    return *slot;
}

QImage IconRasterItem::sharedImage(const QImage& image) const
{
    if (image.isNull())
        return image;
    const quint64 key = quint64(qHashBits(image.constBits(), size_t(image.sizeInBytes()))) ^
                        (quint64(image.width()) << 32) ^ (quint64(image.height()) << 48) ^
                        (quint64(image.format()) << 24) ^ keyBitsOf(image.devicePixelRatio());
    return sharedImages_.shared(key, image, [](const QImage& a, const QImage& b) {
        return a.devicePixelRatio() == b.devicePixelRatio() && a == b;
    });
}

void IconRasterItem::lookAgain(Entry& entry, const TextItem::PaintTarget& target, const QTransform& labelToDevice,
                               const QTransform* labelInView, QPoint* labelTopLeft) const
{
    IconItem* icon = entry.icon;
    entry.revision = icon->drawingRevision();
    entry.widget = target.widget;
    entry.dpiX = target.dpiX;
    entry.dpiY = target.dpiY;
    entry.hints = target.painter->renderHints();
    TextItem* label = icon->labelItem();
    entry.label.shown = label->isVisible();
    entry.label.opacity = label->effectiveOpacity();
    entry.labelPicture = nullptr;
    if (entry.label.shown) {
        const TextItem::Picture& picture = label->imageAt(target, labelToDevice, labelInView, labelTopLeft);
        if (picture.key != 0)
            entry.labelPicture = &picture;
    }
    IconItem::PixmapIconItem* image = icon->imageItem();
    entry.image.shown = image->isVisible();
    entry.image.pos = image->pos();
    entry.image.shifted = image->transform().isIdentity() && image->rotation() == 0.0 && image->scale() == 1.0;
    entry.image.opacity = image->effectiveOpacity();
    entry.imageOffset = image->offset();
    entry.smooth = image->transformationMode() == Qt::SmoothTransformation;
    if (image->revision() != entry.pixmapRevision) {
        entry.pixmapImage = sharedImage(image->pixmap().toImage());
        entry.pixmapKey = entry.pixmapImage.cacheKey();
        entry.pixmapSize = entry.pixmapImage.size();
        entry.pixmapRevision = image->revision();
    }
}

void IconRasterItem::rasterise(Picture* picture) const
{
    const Marks& content = static_cast<const Marks&>(*picture->content);
    const std::vector<Mark>& marks = content.marks;
    const std::vector<QImage>& images = *content.images;
    const QRect& pixels = picture->pixelArea;
    const int height = pixels.height();
    // The marks' rows in the picture, and the work on each row (the marks' pixels, at an image
    // pixel's share of a stroked one), from which the bands are cut to take about equal work.
    RowWork work(height);
    for (const Mark& mark : marks)
        work.add(mark.top - pixels.top(), mark.bottom - pixels.top(), double(mark.width) * imagePixelWork);
    // A row without marks still costs its clearing.
    const std::vector<double> rowWork = work.perRow(1.0);
    // A turned image is filled through the engine's rasteriser, whose antialiased edges come out
    // differently where a clip cuts them: no band edge may cross one.
    std::vector<std::pair<int, int>> keepTogether;
    for (const Mark& mark : marks) {
        if (mark.toDevice.type() > QTransform::TxTranslate)
            keepTogether.emplace_back(mark.top - pixels.top(), mark.bottom - pixels.top());
    }
    const std::vector<Band> bands = cutBands(rowWork, std::move(keepTogether));
    const QTransform toPicture = QTransform::fromTranslate(-pixels.x(), -pixels.y());
    // Each band's marks, in their order (the picture's rows of a mark are its device rows less
    // the pixel area's top).
    const std::vector<std::vector<int>> inBand = itemsInBands(bands, marks.size(), [&](size_t i) {
        return std::make_pair(qreal(marks[i].top - pixels.top()), qreal(marks[i].bottom - pixels.top()));
    });
    auto paintBand = [&](QPainter& painter, const Band& band) {
        const int top = band.top + pixels.top();
        const int bottom = top + band.rows - 1;
        // The painter's state is set only when it changes: most marks are shifted only, opaque
        // and drawn without smoothing.
        qreal opacity = painter.opacity();
        bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
        bool shifted = true;
        painter.setTransform(toPicture);
        // The bands painted are the elements of bands, by reference.
        for (const int index : inBand[size_t(&band - bands.data())]) {
            const Mark& mark = marks[size_t(index)];
            if (mark.bottom < top || mark.top > bottom)
                continue;
            if (mark.opacity != opacity)
                painter.setOpacity(opacity = mark.opacity);
            if (mark.smooth != smooth)
                painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth = mark.smooth);
            if (mark.toDevice.type() <= QTransform::TxTranslate) {
                if (!shifted)
                    painter.setTransform(toPicture);
                shifted = true;
                painter.drawImage(QPoint(int(mark.toDevice.dx()), int(mark.toDevice.dy())), images[size_t(mark.image)]);
            } else {
                painter.setTransform(mark.toDevice * toPicture);
                shifted = false;
                painter.drawImage(QPoint(0, 0), images[size_t(mark.image)]);
            }
        }
    };
    paintBands(&picture->image, bands, picture->hints, paintBand);
}

void IconRasterItem::paintThemselves(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) const
{
    // Each child painted as the view would paint it: through its device transform, at its own
    // opacity, the label before the image. The painter holds this item's transform.
    const QTransform world = painter->worldTransform();
    const QTransform viewTransform = sceneTransform().inverted() * world;
    for (const Entry& entry : entries_) {
        IconItem* icon = entry.icon;
        if (!icon->isVisible() || icon->scene() != scene())
            continue;
        const QList<QGraphicsItem*> children{icon->labelItem(), icon->imageItem()};
        for (QGraphicsItem* child : children) {
            if (!child->isVisible())
                continue;
            painter->save();
            painter->setWorldTransform(child->deviceTransform(viewTransform));
            painter->setOpacity(child->effectiveOpacity());
            child->paint(painter, option, widget);
            painter->restore();
        }
    }
}

} // namespace Graphics
} // namespace Orbiscan
