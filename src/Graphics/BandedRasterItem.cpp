#include "Graphics/BandedRasterItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRunnable>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <numeric>
#include <utility>

namespace Orbiscan {
namespace Graphics {

namespace {

// A band has at least this many rows: every band walks the items near it, which thin bands
// would pay more often than they gain.
constexpr int minimumBandRows = 8;

// The device's rectangle in its pixels: a widget measures itself in device-independent
// pixels, an image or a pixmap in its own.
QRect devicePixels(const QPaintDevice* device)
{
    if (device->devType() == QInternal::Widget)
        return QRectF(0, 0, device->width() * device->devicePixelRatioF(),
                      device->height() * device->devicePixelRatioF())
            .toAlignedRect();
    return QRect(0, 0, device->width(), device->height());
}

} // namespace

// The thread that runs the jobs drawing ahead: their bands take the worker pool's threads as a
// paint's do, and the job's own thread takes part as the painting thread does.
QThreadPool* aheadPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

BandedRasterItem::Content::~Content() = default;

void BandedRasterItem::letGo(std::unique_ptr<Content> content)
{
    if (!content)
        return;
    // Contents wait here only while the call that deletes them is queued.
    const bool queued = !letGo_.empty();
    letGo_.push_back(std::move(content));
    if (queued)
        return;
    // The call goes with the item, whose own deletion then deletes what it holds.
    QMetaObject::invokeMethod(
        aheadContext_.get(),
        [this] {
            // A content holds shared data only (pens, polylines, transforms, images' keys),
            // whose counts are safe to drop on any thread.
            class LetGo : public QRunnable
            {
            public:
                explicit LetGo(std::vector<std::unique_ptr<Content>> held)
                    : held_(std::move(held))
                {
                }
                void run() override { held_.clear(); }

            private:
                std::vector<std::unique_ptr<Content>> held_;
            };
            aheadPool()->start(new LetGo(std::exchange(letGo_, {})));
        },
        Qt::QueuedConnection);
}

BandedRasterItem::BandedRasterItem()
    : aheadContext_(new QObject)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

BandedRasterItem::~BandedRasterItem()
{
    // The bands read the item's settings and the content they were given (a subclass that
    // draws ahead waits for them first: they call its rasterise).
    dropPicturesAhead();
}

void BandedRasterItem::setBandCount(int count)
{
    dropPicturesAhead();
    bandCount_ = std::max(0, count);
    pictures_.clear();
}

std::unique_ptr<BandedRasterItem::Content> BandedRasterItem::collectAhead(QWidget*) const
{
    return nullptr;
}

bool BandedRasterItem::unchangedSince(const Content&) const
{
    return false;
}

bool BandedRasterItem::drawAhead(std::function<void(bool)> drawn)
{
    // A picture drawn ahead for a widget that went, or whose picture is no longer kept (it
    // shows another scene), is not waited for by any paint.
    for (auto a = ahead_.begin(); a != ahead_.end();) {
        const bool kept = a->picture->widget && std::any_of(pictures_.begin(), pictures_.end(), [&](const Picture& p) {
                              return p.widget == a->picture->widget;
                          });
        if (kept) {
            ++a;
            continue;
        }
        a->done.waitForFinished();
        a = ahead_.erase(a);
    }
    std::vector<std::shared_ptr<Picture>> started;
    for (const Picture& kept : pictures_) {
        if (!kept.widget || kept.image.isNull() || !kept.content)
            continue;
        const bool drawing =
            std::any_of(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.picture->widget == kept.widget; });
        if (drawing)
            continue;
        std::unique_ptr<Content> content = collectAhead(kept.widget);
        if (content)
            ++collections_;
        if (!content || content->sameAs(*kept.content)) {
            letGo(std::move(content));
            continue;
        }
        auto picture = std::make_shared<Picture>();
        picture->widget = kept.widget;
        copyDevice(kept, picture.get());
        picture->content = std::move(content);
        std::swap(picture->image, spareImage_);
        prepareImage(picture.get());
        started.push_back(picture);
    }
    if (started.empty())
        return false;
    // One job for the pictures started together, so that the call when they are drawn is one.
    // The pictures are held by the job as well: they outlive a paint that gives up on them.
    if (drawn)
        whenDrawn_.push_back(std::move(drawn));
    // The job's future is not finished yet when its call arrives (the job makes it): the jobs
    // under way are counted instead, those of pictures let go since not at all.
    ++jobsDrawing_;
    QObject* context = aheadContext_.get();
    const quint64 generation = aheadGeneration_;
    const QFuture<void> done = QtConcurrent::run(aheadPool(), [this, started, context, generation] {
        for (const std::shared_ptr<Picture>& picture : started)
            rasterise(picture.get());
        QMetaObject::invokeMethod(
            context,
            [this, generation] {
                if (generation == aheadGeneration_ && --jobsDrawing_ == 0)
                    callWhenDrawn(true);
            },
            Qt::QueuedConnection);
    });
    for (const std::shared_ptr<Picture>& picture : started)
        ahead_.push_back(Ahead{picture, done});
    return true;
}

void BandedRasterItem::copyDevice(const Picture& from, Picture* to)
{
    to->toDevice = from.toDevice;
    to->pixelArea = from.pixelArea;
    to->pixelRatio = from.pixelRatio;
    to->hints = from.hints;
}

std::shared_ptr<BandedRasterItem::Picture> BandedRasterItem::takeAhead(QWidget* widget)
{
    const auto found =
        std::find_if(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.picture->widget == widget; });
    if (found == ahead_.end())
        return nullptr;
    found->done.waitForFinished();
    std::shared_ptr<Picture> picture = std::move(found->picture);
    ahead_.erase(found);
    ++rasterisations_;
    return picture;
}

void BandedRasterItem::dropPicturesAhead()
{
    for (Ahead& ahead : ahead_)
        ahead.done.waitForFinished();
    ahead_.clear();
    ++aheadGeneration_;
    jobsDrawing_ = 0;
    // Whoever waits for the pictures (a view holding its frame) is told: none will come.
    callWhenDrawn(false);
}

void BandedRasterItem::callWhenDrawn(bool drawn)
{
    // The calls may start other pictures.
    std::vector<std::function<void(bool)>> calls;
    calls.swap(whenDrawn_);
    for (const std::function<void(bool)>& call : calls)
        call(drawn);
}

int BandedRasterItem::bandsFor(int height) const
{
    // The bands take about equal work: one per thread. More would each repeat the engine's
    // setting up of every item that crosses them, for little balance gained.
    const int wanted = bandCount_ > 0 ? bandCount_ : std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    return std::max(1, std::min(wanted, height / minimumBandRows));
}

qint64 BandedRasterItem::keptBytes() const
{
    qint64 bytes = 0;
    for (const Picture& picture : pictures_)
        bytes += picture.image.sizeInBytes();
    return bytes;
}

void BandedRasterItem::setArea(const QRectF& area)
{
    if (area == area_)
        return;
    prepareGeometryChange();
    area_ = area;
}

QRectF BandedRasterItem::boundingRect() const
{
    QRectF area = area_;
    if (area.isNull() && scene())
        area = scene()->sceneRect();
    // What is drawn reaches beyond the points by a few pixels, which at a small zoom is a good
    // part of the map: the margin keeps an item on the edge from being culled with a sliver
    // exposed.
    return area.adjusted(-area.width() / 2, -area.height() / 2, area.width() / 2, area.height() / 2);
}

bool BandedRasterItem::rasterisable(const QPainter*) const
{
    return true;
}

QPainterPath BandedRasterItem::shape() const
{
    return QPainterPath();
}

BandedRasterItem::Picture* BandedRasterItem::pictureOf(QWidget* widget)
{
    // Pictures of widgets that are gone, or that no longer show this scene, are let go.
    QList<QWidget*> viewports;
    if (scene()) {
        for (const QGraphicsView* view : scene()->views())
            viewports << view->viewport();
    }
    pictures_.erase(std::remove_if(pictures_.begin(), pictures_.end(),
                                   [&](const Picture& p) { return !p.widget || !viewports.contains(p.widget); }),
                    pictures_.end());
    for (Picture& picture : pictures_) {
        if (picture.widget == widget)
            return &picture;
    }
    Picture picture;
    picture.widget = widget;
    pictures_.push_back(std::move(picture));
    return &pictures_.back();
}

void BandedRasterItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster || !rasterisable(painter)) {
        paintThemselves(painter, option, widget);
        return;
    }

    // The painter's transform holds the device's pixel ratio: it maps into device pixels.
    const QPaintDevice* device = painter->device();
    const QTransform toDevice = painter->combinedTransform();
    QRect pixelArea = devicePixels(device);
    if (painter->hasClipping())
        pixelArea &= toDevice.mapRect(painter->clipBoundingRect()).toAlignedRect();
    if (pixelArea.isEmpty())
        return;

    // A widget's picture is kept for its next paint; any other paint rasterises its own.
    const bool keep = widget && scene() && device->devType() == QInternal::Widget;
    const qreal ratio = device->devicePixelRatioF();
    auto sameDevice = [&](const Picture& p) {
        return !p.image.isNull() && p.toDevice == toDevice && p.pixelArea == pixelArea && p.pixelRatio == ratio &&
               p.hints == painter->renderHints() && p.content;
    };
    // A picture drawn ahead of this paint, waited for.
    std::shared_ptr<Picture> ahead = keep ? takeAhead(widget) : nullptr;
    std::unique_ptr<Content> content;
    // Nothing the picture ahead was made of changed since: this paint would collect the same.
    if (!(ahead && sameDevice(*ahead) && unchangedSince(*ahead->content))) {
        content = collect(painter, widget);
        ++collections_;
        if (!content) {
            if (ahead)
                spareImage_ = std::move(ahead->image);
            return;
        }
    }

    Picture scratch;
    Picture* picture = keep ? pictureOf(widget) : &scratch;
    if (ahead) {
        // It replaces the kept picture where it shows what this paint draws; else its image
        // serves the next one drawn ahead.
        if (sameDevice(*ahead) && (!content || content->sameAs(*ahead->content))) {
            std::swap(picture->image, ahead->image);
            copyDevice(*ahead, picture);
            letGo(std::exchange(picture->content, std::move(ahead->content)));
        }
        spareImage_ = std::move(ahead->image);
        letGo(std::move(ahead->content));
    }
    if (content && !(sameDevice(*picture) && content->sameAs(*picture->content))) {
        picture->toDevice = toDevice;
        picture->pixelArea = pixelArea;
        picture->pixelRatio = ratio;
        picture->hints = painter->renderHints();
        letGo(std::exchange(picture->content, std::move(content)));
        prepareImage(picture);
        rasterise(picture);
        ++rasterisations_;
    }
    letGo(std::move(content));

    // Copied pixel for pixel: the image carries the device's ratio, and only that transform
    // is left between the painter's own coordinates and the device's.
    painter->save();
    painter->setViewTransformEnabled(false);
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0);
    painter->drawImage(QPointF(pixelArea.topLeft()) / ratio, picture->image);
    painter->restore();
}

void BandedRasterItem::prepareImage(Picture* picture)
{
    QImage& image = picture->image;
    const QSize size = picture->pixelArea.size();
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(picture->pixelRatio);
}

void BandedRasterItem::runParallel(int count, const std::function<void(int)>& job)
{
    if (count == 1) {
        job(0);
    } else if (count > 1) {
        std::vector<int> indices(static_cast<size_t>(count));
        std::iota(indices.begin(), indices.end(), 0);
        QtConcurrent::blockingMap(indices, [&job](int index) { job(index); });
    }
}

void BandedRasterItem::paintBands(QImage* image, const std::vector<Band>& bands, QPainter::RenderHints hints,
                                  const std::function<void(QPainter&, const Band&)>& paintBand)
{
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const int width = image->width();
    const int height = image->height();
    runParallel(int(bands.size()), [&](int index) {
        // Every band paints the whole image through a painter of its own, clipped to its rows:
        // the engine then draws the same pixels in them as one painter without a clip would.
        const Band& band = bands[size_t(index)];
        std::memset(bits + band.top * stride, 0, size_t(band.rows) * size_t(stride));
        QImage whole(bits, width, height, int(stride), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&whole);
        painter.setClipRect(QRect(0, band.top, width, band.rows));
        painter.setRenderHints(hints);
        painter.setBrush(Qt::NoBrush);
        paintBand(painter, band);
    });
}

std::vector<BandedRasterItem::Band> BandedRasterItem::cutBands(const std::vector<double>& rowWork, int count,
                                                               std::vector<std::pair<int, int>> keepTogether)
{
    const int height = int(rowWork.size());
    // Merged, the row spans that must stay in one band.
    std::sort(keepTogether.begin(), keepTogether.end());
    std::vector<std::pair<int, int>> spans;
    for (const auto& span : keepTogether) {
        if (!spans.empty() && span.first <= spans.back().second + 1)
            spans.back().second = std::max(spans.back().second, span.second);
        else
            spans.push_back(span);
    }
    std::vector<double> cumulative(size_t(height) + 1, 0.0);
    for (int row = 0; row < height; ++row)
        cumulative[size_t(row) + 1] = cumulative[size_t(row)] + rowWork[size_t(row)];
    const double total = cumulative.back();

    std::vector<Band> bands;
    int top = 0;
    for (int k = 1; k <= count && top < height; ++k) {
        int cut = height;
        if (k < count) {
            // The row where the work done reaches k shares of it; equal heights without work.
            if (total > 0.0) {
                const double target = total * k / count;
                cut = int(std::lower_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin());
            } else {
                cut = int((qint64(height) * k) / count);
            }
            cut = std::max(cut, top + minimumBandRows);
        }
        // A cut inside a span moves below it.
        const auto inside = std::upper_bound(spans.begin(), spans.end(), std::make_pair(cut, INT_MAX));
        if (inside != spans.begin() && std::prev(inside)->first < cut && cut <= std::prev(inside)->second)
            cut = std::prev(inside)->second + 1;
        cut = std::min(cut, height);
        if (cut <= top)
            continue;
        bands.push_back(Band{top, cut - top});
        top = cut;
    }
    return bands;
}

} // namespace Graphics
} // namespace Orbiscan
