#include "Graphics/BandedRasterItem.h"

#include <QCoreApplication>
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
#include <cmath>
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
// paint's do, and the job's own thread takes part as the painting thread does. The program's
// end waits for it, before the statics that its jobs may touch go.
QThreadPool* aheadPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        qAddPostRoutine(&BandedRasterItem::waitForAheadJobs);
        return p;
    }();
    return pool;
}

BandedRasterItem::Content::~Content() = default;

bool BandedRasterItem::Picture::sameDeviceAs(const Picture& other) const
{
    return toDevice == other.toDevice && pixelArea == other.pixelArea && pixelRatio == other.pixelRatio &&
           hints == other.hints;
}

void BandedRasterItem::Picture::setDeviceOf(const Picture& other)
{
    toDevice = other.toDevice;
    pixelArea = other.pixelArea;
    pixelRatio = other.pixelRatio;
    hints = other.hints;
}

BandedRasterItem::RowWork::RowWork(int height)
    : differences_(size_t(std::max(0, height)) + 1, 0.0)
{
}

void BandedRasterItem::RowWork::add(int first, int last, double share)
{
    const int height = int(differences_.size()) - 1;
    first = std::max(0, first);
    last = std::min(height - 1, last);
    if (first > last)
        return;
    differences_[size_t(first)] += share;
    differences_[size_t(last) + 1] -= share;
}

void BandedRasterItem::RowWork::add(const RowWork& other)
{
    for (size_t row = 0; row < differences_.size() && row < other.differences_.size(); ++row)
        differences_[row] += other.differences_[row];
}

std::vector<double> BandedRasterItem::RowWork::perRow(double each) const
{
    std::vector<double> rows(differences_.size() - 1, 0.0);
    double running = 0.0;
    for (size_t row = 0; row < rows.size(); ++row) {
        running += differences_[row];
        rows[row] = running + each;
    }
    return rows;
}

void BandedRasterItem::waitForAheadJobs()
{
    aheadPool()->waitForDone();
}

QThreadPool* BandedRasterItem::aheadThreadPool()
{
    return aheadPool();
}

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
    slots_.clear();
}

std::unique_ptr<BandedRasterItem::Content> BandedRasterItem::collectAhead(QWidget*) const
{
    return nullptr;
}

bool BandedRasterItem::unchangedSince(const Content&) const
{
    return false;
}

bool BandedRasterItem::hasPictureAhead() const
{
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const Slot& slot) { return slot.ahead == Ahead::Drawing || slot.ahead == Ahead::Drawn; });
}

bool BandedRasterItem::drawAhead(std::function<void(bool)> drawn)
{
    // A slot of a widget that went, or that no longer shows this scene, is waited for and let go.
    slotOf(nullptr);
    std::vector<Slot*> started;
    std::vector<std::shared_ptr<Picture>> pictures;
    for (Slot& slot : slots_) {
        const Picture& kept = slot.kept;
        if (slot.ahead == Ahead::Drawing || slot.ahead == Ahead::Drawn || kept.image.isNull() || !kept.content)
            continue;
        std::unique_ptr<Content> content = collectAhead(slot.widget);
        if (content)
            ++collections_;
        if (!content || content->sameAs(*kept.content)) {
            letGo(std::move(content));
            continue;
        }
        auto picture = std::make_shared<Picture>();
        picture->widget = slot.widget;
        picture->setDeviceOf(kept);
        picture->content = std::move(content);
        std::swap(picture->image, spareImage_);
        prepareImage(picture.get());
        picture->ahead = true;
        started.push_back(&slot);
        pictures.push_back(picture);
    }
    if (started.empty())
        return false;
    // One job for the pictures started together, so that the call when they are drawn is one.
    // The pictures are held by the job as well: they outlive a paint that gives up on them.
    if (drawn)
        whenDrawn_.push_back(std::move(drawn));
    const quint64 job = ++lastJob_;
    QObject* context = aheadContext_.get();
    const QFuture<void> done = QtConcurrent::run(aheadPool(), [this, pictures, context, job] {
        for (const std::shared_ptr<Picture>& picture : pictures)
            rasterise(picture.get());
        // The job's future is not finished yet when this call arrives (the job makes it): the
        // slots tell what the job drew.
        QMetaObject::invokeMethod(
            context, [this, job] { jobEnded(job); }, Qt::QueuedConnection);
    });
    for (size_t i = 0; i < started.size(); ++i) {
        Slot* slot = started[i];
        slot->ahead = Ahead::Drawing;
        slot->next = pictures[i];
        slot->job = job;
        slot->done = done;
    }
    return true;
}

void BandedRasterItem::jobEnded(quint64 job)
{
    for (Slot& slot : slots_) {
        if (slot.job != job)
            continue;
        if (slot.ahead == Ahead::Drawing)
            slot.ahead = Ahead::Drawn;
        else if (slot.ahead == Ahead::Taken)
            slot.ahead = Ahead::Idle;
    }
    // Also when the job's slots went with their widgets. Pictures let go since were told so.
    const bool drawing =
        std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.ahead == Ahead::Drawing; });
    if (!drawing)
        callWhenDrawn(true);
}

std::shared_ptr<BandedRasterItem::Picture> BandedRasterItem::takeAhead(Slot* slot)
{
    if (slot->ahead != Ahead::Drawing && slot->ahead != Ahead::Drawn)
        return nullptr;
    slot->done.waitForFinished();
    std::shared_ptr<Picture> picture = std::move(slot->next);
    slot->next.reset();
    // Taken before the job's call came, the call makes the slot idle.
    slot->ahead = slot->ahead == Ahead::Drawing ? Ahead::Taken : Ahead::Idle;
    ++rasterisations_;
    return picture;
}

void BandedRasterItem::dropPicturesAhead()
{
    bool held = false;
    for (Slot& slot : slots_) {
        if (slot.ahead == Ahead::Idle)
            continue;
        slot.done.waitForFinished();
        slot.next.reset();
        slot.ahead = Ahead::Idle;
        slot.job = 0;
        held = true;
    }
    // Whoever waits for the pictures (a view holding its frame) is told: none will come.
    if (held || !whenDrawn_.empty())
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

int BandedRasterItem::bandsFor(int height, double work) const
{
    const int most = bandsFor(height);
    if (bandCount_ > 0)
        return most;
    return std::min(most, std::max(fewestBands, int(std::ceil(work / workPerBand))));
}

int BandedRasterItem::mostBandsAhead(double work)
{
    if (work <= aheadFewBandsWork)
        return 0;
    return std::max(1, int(std::ceil(work / aheadWorkPerBand)));
}

qint64 BandedRasterItem::keptBytes() const
{
    qint64 bytes = 0;
    for (const Slot& slot : slots_)
        bytes += slot.kept.image.sizeInBytes();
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

BandedRasterItem::Slot* BandedRasterItem::slotOf(QWidget* widget)
{
    // Slots of widgets that are gone, or that no longer show this scene, are let go, once what
    // is drawn ahead for them has ended.
    QList<QWidget*> viewports;
    if (scene()) {
        for (const QGraphicsView* view : scene()->views())
            viewports << view->viewport();
    }
    for (auto slot = slots_.begin(); slot != slots_.end();) {
        if (slot->widget && viewports.contains(slot->widget)) {
            ++slot;
            continue;
        }
        // Its job's call comes all the same, and makes the calls waiting for it once none draws.
        if (slot->ahead != Ahead::Idle)
            slot->done.waitForFinished();
        slot = slots_.erase(slot);
    }
    if (!widget)
        return nullptr;
    for (Slot& slot : slots_) {
        if (slot.widget == widget)
            return &slot;
    }
    Slot slot;
    slot.widget = widget;
    slot.kept.widget = widget;
    slots_.push_back(std::move(slot));
    return &slots_.back();
}

void BandedRasterItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster || !rasterisable(painter)) {
        paintThemselves(painter, option, widget);
        return;
    }

    // What this paint draws for: the painter's transform holds the device's pixel ratio (it
    // maps into device pixels).
    const QPaintDevice* device = painter->device();
    Picture target;
    target.toDevice = painter->combinedTransform();
    target.pixelArea = devicePixels(device);
    if (painter->hasClipping())
        target.pixelArea &= target.toDevice.mapRect(painter->clipBoundingRect()).toAlignedRect();
    if (target.pixelArea.isEmpty())
        return;
    target.pixelRatio = device->devicePixelRatioF();
    target.hints = painter->renderHints();
    auto usable = [&](const Picture& p) { return !p.image.isNull() && p.content && p.sameDeviceAs(target); };

    // A widget's picture is kept for its next paint; any other paint rasterises its own.
    Slot* slot = widget && scene() && device->devType() == QInternal::Widget ? slotOf(widget) : nullptr;
    // A picture drawn ahead of this paint, waited for.
    std::shared_ptr<Picture> ahead = slot ? takeAhead(slot) : nullptr;
    std::unique_ptr<Content> content;
    // Nothing the picture ahead was made of changed since: this paint would collect the same.
    if (!(ahead && usable(*ahead) && unchangedSince(*ahead->content))) {
        content = collect(painter, widget);
        ++collections_;
        if (!content) {
            if (ahead)
                spareImage_ = std::move(ahead->image);
            return;
        }
    }

    Picture scratch;
    Picture* picture = slot ? &slot->kept : &scratch;
    if (ahead) {
        // It replaces the kept picture where it shows what this paint draws; else its image
        // serves the next one drawn ahead.
        if (usable(*ahead) && (!content || content->sameAs(*ahead->content))) {
            std::swap(picture->image, ahead->image);
            picture->setDeviceOf(*ahead);
            letGo(std::exchange(picture->content, std::move(ahead->content)));
        }
        spareImage_ = std::move(ahead->image);
        letGo(std::move(ahead->content));
    }
    if (content && !(usable(*picture) && content->sameAs(*picture->content))) {
        picture->setDeviceOf(target);
        letGo(std::exchange(picture->content, std::move(content)));
        prepareImage(picture);
        picture->ahead = false;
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
    painter->drawImage(QPointF(picture->pixelArea.topLeft()) / target.pixelRatio, picture->image);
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
                                  const std::function<void(QPainter&, const Band&)>& paintBand, const QImage* base)
{
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const int width = image->width();
    const int height = image->height();
    // Read only: constBits does not detach the base, which other threads may read too.
    const uchar* baseBits =
        base && base->size() == image->size() && base->format() == image->format() && base->bytesPerLine() == stride
            ? base->constBits()
            : nullptr;
    runParallel(int(bands.size()), [&](int index) {
        // Every band paints the whole image through a painter of its own, clipped to its rows:
        // the engine then draws the same pixels in them as one painter without a clip would.
        const Band& band = bands[size_t(index)];
        const size_t bytes = size_t(band.rows) * size_t(stride);
        if (baseBits)
            std::memcpy(bits + band.top * stride, baseBits + band.top * stride, bytes);
        else
            std::memset(bits + band.top * stride, 0, bytes);
        QImage whole(bits, width, height, int(stride), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&whole);
        painter.setClipRect(QRect(0, band.top, width, band.rows));
        painter.setRenderHints(hints);
        painter.setBrush(Qt::NoBrush);
        paintBand(painter, band);
    });
}

std::vector<BandedRasterItem::Band> BandedRasterItem::cutBands(const std::vector<double>& rowWork,
                                                               std::vector<std::pair<int, int>> keepTogether,
                                                               int mostBands) const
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
    int count = bandsFor(height, total);
    if (mostBands > 0 && bandCount_ <= 0)
        count = std::min(count, mostBands);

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
