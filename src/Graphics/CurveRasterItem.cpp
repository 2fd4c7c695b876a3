#include "Graphics/CurveRasterItem.h"

#include "Graphics/CurveItem.h"
#include "Graphics/CurveItemGroup.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainterPath>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace Orbiscan {
namespace Graphics {

namespace {

// A band has at least this many rows: every band walks the strokes near it, which thin bands
// would pay more often than they gain.
constexpr int minimumBandRows = 8;
// What a segment costs the engine beyond its pixels (setting it up, clipping it), in pixels.
constexpr double segmentWork = 6.0;
// Segments per chunk of a stroke whose rows are known before the bands read the points.
constexpr int chunkSegments = 16;
// Runs of a stroke near a band at most this many segments apart are drawn as one.
constexpr int joinedGap = 8;

// Runs the job on every element, on the worker pool and the calling thread; one element runs
// on the calling thread alone.
template <typename Sequence, typename Job>
void runParallel(Sequence& sequence, Job job)
{
    if (sequence.size() == 1)
        job(sequence.front());
    else if (!sequence.empty())
        QtConcurrent::blockingMap(sequence, job);
}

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

// Whether the engine strokes the pen as a one-pixel line (its cosmetic stroker), which clips
// each segment against the whole device and so draws the same pixels under any clip rectangle.
bool thinPen(const QPen& pen)
{
    return pen.isCosmetic() && pen.widthF() <= 1.0;
}

// How far a stroke may reach beyond its points, in device pixels of \a toPixels, with a pixel
// more for the antialiased rim and one for rounding.
qreal pixelReach(const QPen& pen, const QTransform& toPixels)
{
    const qreal width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    const qreal joins = pen.joinStyle() == Qt::MiterJoin ? std::max<qreal>(1.0, pen.miterLimit()) : 1.0;
    qreal scale = 1.0;
    if (!pen.isCosmetic())
        scale = std::max(std::hypot(toPixels.m11(), toPixels.m12()), std::hypot(toPixels.m21(), toPixels.m22()));
    return width * scale * joins + 2.0;
}

// Strokes a polyline as a path item would stroke a path made of it: two points as a line (the
// path holds one line then, which the engine strokes as such), more as a polyline. The engine
// builds its own outline of the points passed here, so bands on other threads share nothing.
void strokePolyline(QPainter& painter, const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    if (points.size() == 2)
        painter.drawLine(points[0], points[1]);
    else
        painter.drawPolyline(points);
}

} // namespace

bool CurveRasterItem::Stroke::sameAs(const Stroke& other) const
{
    return points.constData() == other.points.constData() && points.size() == other.points.size() &&
           opacity == other.opacity && toItem == other.toItem && pen == other.pen;
}

CurveRasterItem::CurveRasterItem()
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

CurveRasterItem::~CurveRasterItem()
{
    const std::vector<CurveItemGroup*> groups = groups_;
    for (CurveItemGroup* group : groups)
        removeGroup(group);
}

void CurveRasterItem::addGroup(CurveItemGroup* group)
{
    if (!group || group->raster() == this)
        return;
    if (CurveRasterItem* other = group->raster())
        other->removeGroup(group);
    groups_.push_back(group);
    group->setRaster(this);
}

void CurveRasterItem::removeGroup(CurveItemGroup* group)
{
    const auto found = std::find(groups_.begin(), groups_.end(), group);
    if (found == groups_.end())
        return;
    groups_.erase(found);
    group->setRaster(nullptr);
}

void CurveRasterItem::setBandCount(int count)
{
    bandCount_ = std::max(0, count);
    pictures_.clear();
}

int CurveRasterItem::bandsFor(int height) const
{
    // The bands take about equal work: one per thread. More would each repeat the engine's
    // setting up of every polyline that crosses them, for little balance gained.
    const int wanted = bandCount_ > 0 ? bandCount_ : std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    return std::max(1, std::min(wanted, height / minimumBandRows));
}

qint64 CurveRasterItem::keptBytes() const
{
    qint64 bytes = 0;
    for (const Picture& picture : pictures_)
        bytes += picture.image.sizeInBytes();
    return bytes;
}

void CurveRasterItem::setArea(const QRectF& area)
{
    if (area == area_)
        return;
    prepareGeometryChange();
    area_ = area;
}

QRectF CurveRasterItem::boundingRect() const
{
    QRectF area = area_;
    if (area.isNull() && scene())
        area = scene()->sceneRect();
    // The pens reach beyond the points by a few pixels, which at a small zoom is a good part of
    // the map: the margin keeps a stroke on the edge from being culled with a sliver exposed.
    return area.adjusted(-area.width() / 2, -area.height() / 2, area.width() / 2, area.height() / 2);
}

QPainterPath CurveRasterItem::shape() const
{
    return QPainterPath();
}

std::vector<CurveRasterItem::Stroke> CurveRasterItem::collectStrokes() const
{
    std::vector<Stroke> strokes;
    strokes.reserve(strokeCount_);
    const QTransform fromScene = sceneTransform().inverted();
    QVector<QPolygonF> polylines;
    for (const CurveItemGroup* group : groups_) {
        if (!group->isVisible())
            continue;
        for (const CurveItem* curve : group->curves()) {
            if (!curve->isVisible() || !curve->drawnPolylines(&polylines))
                continue;
            Stroke stroke;
            stroke.pen = curve->pen();
            if (stroke.pen.style() == Qt::NoPen)
                continue;
            // A pen builds its dash pattern when first asked; asked here, the bands only read it.
            stroke.pen.dashPattern();
            stroke.opacity = curve->effectiveOpacity();
            stroke.toItem = curve->sceneTransform() * fromScene;
            for (const QPolygonF& points : qAsConst(polylines)) {
                stroke.points = points;
                strokes.push_back(stroke);
            }
        }
    }
    strokeCount_ = strokes.size();
    return strokes;
}

bool CurveRasterItem::sameStrokes(const std::vector<Stroke>& a, const std::vector<Stroke>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].sameAs(b[i]))
            return false;
    }
    return true;
}

void CurveRasterItem::paintCurvesThemselves(QPainter* painter, const QStyleOptionGraphicsItem* option,
                                            QWidget* widget) const
{
    // Each curve painted as the view would paint it: its path, through its own transform, at its
    // own opacity. The painter holds this item's transform and opacity (both its own only).
    const QTransform world = painter->worldTransform();
    const QTransform fromScene = sceneTransform().inverted();
    for (const CurveItemGroup* group : groups_) {
        if (!group->isVisible())
            continue;
        for (CurveItem* curve : group->curves()) {
            if (!curve->isVisible() || curve->path().isEmpty())
                continue;
            painter->save();
            painter->setWorldTransform(curve->sceneTransform() * fromScene * world);
            painter->setOpacity(curve->effectiveOpacity());
            curve->paint(painter, option, widget);
            painter->restore();
        }
    }
}

CurveRasterItem::Picture* CurveRasterItem::pictureOf(QWidget* widget)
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

void CurveRasterItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster) {
        paintCurvesThemselves(painter, option, widget);
        return;
    }
    std::vector<Stroke> strokes = collectStrokes();
    if (strokes.empty())
        return;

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
    Picture scratch;
    Picture* picture = keep ? pictureOf(widget) : &scratch;
    const qreal ratio = device->devicePixelRatioF();
    const bool current = !picture->image.isNull() && picture->toDevice == toDevice && picture->pixelArea == pixelArea &&
                         picture->pixelRatio == ratio && picture->hints == painter->renderHints() &&
                         sameStrokes(picture->strokes, strokes);
    if (!current) {
        picture->toDevice = toDevice;
        picture->pixelArea = pixelArea;
        picture->pixelRatio = ratio;
        picture->hints = painter->renderHints();
        picture->strokes = std::move(strokes);
        rasterise(picture);
        ++rasterisations_;
    }

    // Copied pixel for pixel: the image carries the device's ratio, and only that transform
    // is left between the painter's own coordinates and the device's.
    painter->save();
    painter->setViewTransformEnabled(false);
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0);
    painter->drawImage(QPointF(pixelArea.topLeft()) / ratio, picture->image);
    painter->restore();
}

void CurveRasterItem::rasterise(Picture* picture) const
{
    const QRect& pixels = picture->pixelArea;
    QImage& image = picture->image;
    if (image.size() != pixels.size() || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(picture->pixelRatio);

    // First pass, over interleaved slices of the strokes in parallel: each stroke's transform
    // into the image, the rows it may touch, and the work it puts on each row (its pixels and a
    // share for each segment), from which the bands are cut to take about equal work.
    const QTransform toPixels = picture->toDevice * QTransform::fromTranslate(-pixels.x(), -pixels.y());
    const std::vector<Stroke>& strokes = picture->strokes;
    const int height = pixels.height();
    const int count = bandsFor(height);
    std::vector<Placed> placed(strokes.size());
    std::vector<std::vector<double>> sliceWork(size_t(std::min<size_t>(size_t(count), strokes.size())));
    std::vector<int> slices(sliceWork.size());
    for (size_t k = 0; k < slices.size(); ++k)
        slices[k] = int(k);
    auto place = [&](int slice) {
        // Work per row as differences: a segment adds its share from its first row on and
        // takes it off after its last. One band needs no estimate.
        std::vector<double>* work = nullptr;
        if (count > 1) {
            work = &sliceWork[size_t(slice)];
            work->assign(size_t(height) + 1, 0.0);
        }
        for (size_t i = size_t(slice); i < strokes.size(); i += slices.size())
            placed[i] = placeStroke(strokes[i], toPixels, height, work);
    };
    runParallel(slices, place);

    std::vector<double> rowWork(size_t(height), 0.0);
    for (const std::vector<double>& work : sliceWork) {
        if (work.empty())
            continue;
        double running = 0.0;
        for (int row = 0; row < height; ++row) {
            running += work[size_t(row)];
            rowWork[size_t(row)] += running;
        }
    }
    // Rows no band edge may cross: the engine draws a line of two points in a wider pen with a
    // scanline rasteriser that clips the line itself, differently for each clip rectangle.
    std::vector<std::pair<int, int>> keepTogether;
    for (size_t i = 0; i < strokes.size(); ++i) {
        if (strokes[i].points.size() == 2 && !thinPen(strokes[i].pen))
            keepTogether.emplace_back(int(std::floor(placed[i].top)), int(std::ceil(placed[i].bottom)));
    }
    const std::vector<Band> bands = cutBands(rowWork, count, keepTogether);

    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    const QPainter::RenderHints hints = picture->hints;
    auto paintBand = [&](const Band& band) {
        // Every band paints the whole image through a painter of its own, clipped to its rows:
        // the engine then draws the same pixels in them as one painter without a clip would.
        std::memset(bits + band.top * stride, 0, size_t(band.rows) * size_t(stride));
        QImage whole(bits, width, height, int(stride), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&whole);
        painter.setClipRect(QRect(0, band.top, width, band.rows));
        painter.setRenderHints(hints);
        painter.setBrush(Qt::NoBrush);
        // The painter's state is set only when it changes: most strokes share the transform
        // and the opacity, and every piece of a track its pen.
        const Stroke* penOf = nullptr;
        const Placed* transformOf = nullptr;
        qreal opacity = painter.opacity();
        auto prepare = [&](size_t i) {
            if (!transformOf || placed[i].toPixels != transformOf->toPixels)
                painter.setTransform(placed[i].toPixels);
            transformOf = &placed[i];
            if (strokes[i].opacity != opacity)
                painter.setOpacity(opacity = strokes[i].opacity);
            if (!penOf || !(strokes[i].pen == penOf->pen))
                painter.setPen(strokes[i].pen);
            penOf = &strokes[i];
        };
        for (size_t i = 0; i < strokes.size(); ++i) {
            const Placed& p = placed[i];
            if (p.bottom < band.top || p.top > band.top + band.rows)
                continue;
            // All within the band's rows (the pen's reach included): every segment is near it.
            if (!p.inRuns || (p.top >= band.top && p.bottom <= band.top + band.rows)) {
                prepare(i);
                strokePolyline(painter, strokes[i].points);
                continue;
            }
            // The runs of segments that come within the pen's reach of the band: a run starts
            // and ends at points beyond that reach, so what its ends draw differently from the
            // whole polyline (the first pixel, the join) falls outside the band's rows. Chunks
            // of segments that all stay away from the band are skipped unread.
            const qreal low = band.top - p.reach;
            const qreal high = band.top + band.rows + p.reach;
            const QPointF* points = strokes[i].points.constData();
            const int pointCount = strokes[i].points.size();
            const QTransform& t = p.toPixels;
            auto rowOf = [&](int k) { return t.m12() * points[k].x() + t.m22() * points[k].y() + t.dy(); };
            auto draw = [&](int first, int last) {
                prepare(i);
                if (first == 0 && last == pointCount - 1)
                    strokePolyline(painter, strokes[i].points);
                else
                    painter.drawPolyline(points + first, last - first + 1);
            };
            // The run being gathered: its first point, and the end of its last segment near the
            // band. Runs a few segments apart are drawn as one: the segments between stay away
            // from the band and draw nothing in it, for less than a polyline's setting up costs.
            int runStart = -1;
            int runEnd = -1;
            for (size_t c = 0; c < p.chunks.size(); ++c) {
                if (p.chunks[c].second < low || p.chunks[c].first > high)
                    continue;
                const int first = int(c) * chunkSegments + 1;
                const int last = std::min(first + chunkSegments - 1, pointCount - 1);
                qreal previous = rowOf(first - 1);
                for (int k = first; k <= last; ++k) {
                    const qreal row = rowOf(k);
                    if (std::min(previous, row) <= high && std::max(previous, row) >= low) {
                        if (runStart >= 0 && k - 1 - runEnd > joinedGap) {
                            draw(runStart, runEnd);
                            runStart = -1;
                        }
                        if (runStart < 0)
                            runStart = k - 1;
                        runEnd = k;
                    }
                    previous = row;
                }
            }
            if (runStart >= 0)
                draw(runStart, runEnd);
        }
    };
    runParallel(bands, paintBand);
}

CurveRasterItem::Placed CurveRasterItem::placeStroke(const Stroke& stroke, const QTransform& toPixels, int height,
                                                     std::vector<double>* work)
{
    Placed p;
    p.toPixels = stroke.toItem * toPixels;
    p.reach = pixelReach(stroke.pen, p.toPixels);
    p.inRuns =
        thinPen(stroke.pen) && stroke.pen.style() == Qt::SolidLine && p.toPixels.isAffine() && stroke.points.size() > 2;
    // A wide pen fills its width along the line.
    const qreal thickness = thinPen(stroke.pen) ? 1.0 : std::max<qreal>(1.0, p.reach - 2.0);
    const QPointF* points = stroke.points.constData();
    const int count = stroke.points.size();
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    if (p.inRuns)
        p.chunks.assign(size_t((count - 2) / chunkSegments + 1),
                        {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()});
    QPointF previous;
    for (int k = 0; k < count; ++k) {
        const QPointF at = p.toPixels.map(points[k]);
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
        if (p.inRuns) {
            // Chunk c holds points c * chunkSegments to (c + 1) * chunkSegments: a point that
            // ends one chunk starts the next.
            const float row = float(at.y());
            auto widen = [&](size_t c) {
                p.chunks[c].first = std::min(p.chunks[c].first, row - 1.0f);
                p.chunks[c].second = std::max(p.chunks[c].second, row + 1.0f);
            };
            const size_t chunk = size_t(k / chunkSegments);
            if (chunk < p.chunks.size())
                widen(chunk);
            if (k > 0 && k % chunkSegments == 0)
                widen(chunk - 1);
        }
        if (work && k > 0) {
            const qreal low = std::min(previous.y(), at.y()) - p.reach;
            const qreal high = std::max(previous.y(), at.y()) + p.reach;
            if (high >= 0 && low < height) {
                const int first = std::max(0, int(low));
                const int last = std::min(height - 1, int(high));
                const qreal pixels =
                    std::max(std::abs(at.x() - previous.x()), std::abs(at.y() - previous.y())) * thickness;
                const double share = (pixels + segmentWork) / double(last - first + 1);
                (*work)[size_t(first)] += share;
                (*work)[size_t(last) + 1] -= share;
            }
        }
        previous = at;
    }
    p.top = top - p.reach;
    p.bottom = bottom + p.reach;
    return p;
}

std::vector<CurveRasterItem::Band> CurveRasterItem::cutBands(const std::vector<double>& rowWork, int count,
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
