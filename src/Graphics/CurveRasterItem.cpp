#include "Graphics/CurveRasterItem.h"

#include "Graphics/CurveItem.h"
#include "Graphics/CurveItemGroup.h"

#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace Orbiscan {
namespace Graphics {

namespace {

// What a segment costs the engine beyond its pixels (setting it up, clipping it), in pixels.
constexpr double segmentWork = 6.0;
// Segments per chunk of a stroke whose rows are known before the bands read the points.
constexpr int chunkSegments = 16;
// The points one slice of the strokes' placing takes (the ends of 3,000 tracks are about 30,000,
// of 10,000 about 80,000): a slice places them in tens of microseconds, about what waking a
// thread for it costs.
constexpr size_t placedPerSlice = 40000;
// Runs of a stroke near a band at most this many segments apart are drawn as one.
constexpr int joinedGap = 8;

// Whether the engine strokes the pen as a one-pixel line (its cosmetic stroker), which clips
// each segment against the whole device and so draws the same pixels under any clip rectangle.
bool thinPen(const QPen& pen)
{
    return pen.isCosmetic() && pen.widthF() <= 1.0;
}

// Strokes a polyline as a path item would stroke a path made of it: two points as a line (the
// path holds one line then, which the engine strokes as such), more as a polyline. The engine
// builds its own outline of the points passed here, so bands on other threads share nothing.
void strokePolyline(QPainter& painter, const QPointF* points, int count)
{
    if (count < 2)
        return;
    if (count == 2)
        painter.drawLine(points[0], points[1]);
    else
        painter.drawPolyline(points, count);
}

// \a to becomes a copy of \a from's points, in its own room where it has as many (it is never
// shared), so that neither the curve's points nor these are copied on their next change.
void copyPoints(QPolygonF* to, const QPolygonF& from)
{
    to->resize(from.size());
    std::copy(from.constBegin(), from.constEnd(), to->begin());
}

} // namespace

CurveRasterItem::KeptPen::KeptPen(const QPen& drawn)
    : pen(drawn)
    , data(pen.data_ptr())
    , thin(thinPen(drawn))
    , solid(drawn.style() == Qt::SolidLine)
    , cosmetic(drawn.isCosmetic())
    , width(drawn.widthF() > 0 ? drawn.widthF() : 1.0)
    , joins(drawn.joinStyle() == Qt::MiterJoin ? std::max<qreal>(1.0, drawn.miterLimit()) : 1.0)
{
}

bool CurveRasterItem::Stroke::sameAs(const Stroke& other) const
{
    return count == other.count &&
           (points == other.points || std::memcmp(points, other.points, sizeof(QPointF) * size_t(count)) == 0) &&
           opacity == other.opacity && toItem == other.toItem && (pen == other.pen || pen->pen == other.pen->pen);
}

bool CurveRasterItem::sameLayers(const Layer& a, const Layer& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && !sameElements(a[i]->strokes, b[i]->strokes))
            return false;
    }
    return true;
}

bool CurveRasterItem::holdsWithOthers(const Layer& before, const Layer& after, Layer* added)
{
    added->clear();
    size_t kept = 0;
    for (const GroupStrokes& group : after) {
        // A group's strokes read again (a curve of its other pool added) may be the same.
        if (kept < before.size() && (group == before[kept] || sameElements(group->strokes, before[kept]->strokes)))
            ++kept;
        else
            added->push_back(group);
    }
    return kept == before.size() && !added->empty();
}

bool CurveRasterItem::Strokes::sameAs(const Content& other) const
{
    const auto& b = static_cast<const Strokes&>(other);
    if (bool(steady) != bool(b.steady))
        return false;
    if (steady && steady != b.steady && !sameLayers(steady->groups, b.steady->groups))
        return false;
    return sameLayers(fresh, b.fresh);
}

CurveRasterItem::CurveRasterItem() = default;

CurveRasterItem::~CurveRasterItem()
{
    dropPicturesAhead();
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
    GroupCache cache;
    cache.group = group;
    caches_.push_back(std::move(cache));
    group->setRaster(this);
    group->setRasterPlace(int(groups_.size()) - 1);
    noteEveryChange();
}

void CurveRasterItem::removeGroup(CurveItemGroup* group)
{
    const auto found = std::find(groups_.begin(), groups_.end(), group);
    if (found == groups_.end())
        return;
    caches_.erase(caches_.begin() + (found - groups_.begin()));
    groups_.erase(found);
    // The later groups' places are numbered again when one is next asked for: groups leave
    // by thousands at once (a scene emptied).
    placesStale_ = true;
    group->setRaster(nullptr);
    group->setRasterPlace(-1);
    noteEveryChange();
}

void CurveRasterItem::noteOwnChange()
{
    readAllFresh_ = true;
    readAllSteady_ = true;
    noteEveryChange();
}

CurveRasterItem::GroupCache* CurveRasterItem::cacheOf(const CurveItemGroup* group)
{
    if (placesStale_) {
        for (size_t i = 0; i < groups_.size(); ++i)
            groups_[i]->setRasterPlace(int(i));
        placesStale_ = false;
    }
    return placedCache(group);
}

CurveRasterItem::GroupCache* CurveRasterItem::placedCache(const CurveItemGroup* group)
{
    const int place = group->rasterPlace();
    if (place < 0 || size_t(place) >= caches_.size() || caches_[size_t(place)].group != group)
        return nullptr;
    return &caches_[size_t(place)];
}

void CurveRasterItem::noteChange(const CurveItemGroup* group)
{
    if (GroupCache* cache = cacheOf(group)) {
        cache->freshWaits = true;
        cache->steadyWaits = true;
    }
    noteEveryChange();
}

void CurveRasterItem::noteChange(const CurveItemGroup* group, bool steady)
{
    if (GroupCache* cache = cacheOf(group))
        (steady ? cache->steadyWaits : cache->freshWaits) = true;
    ++(steady ? steadyRevision_ : freshRevision_);
}

bool CurveRasterItem::unchangedSince(const Content& content) const
{
    const auto& strokes = static_cast<const Strokes&>(content);
    return strokes.steadyRevision == steadyRevision_ && strokes.freshRevision == freshRevision_;
}

QVariant CurveRasterItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The curves are drawn through this item's own transform and opacity.
    noteOwnChange();
    return BandedRasterItem::itemChange(change, value);
}

bool CurveRasterItem::readEndsMovable(const CurveItemGroup* group, const CurveItem* head, const CurveItem* tail)
{
    // The places are numbered again on the GUI thread only.
    if (placesStale_)
        return false;
    QPolygonF* first = nullptr;
    QPolygonF* last = nullptr;
    return readEnds(group, head, tail, &first, &last);
}

CurveRasterItem::PoolCache* CurveRasterItem::readEnds(const CurveItemGroup* group, const CurveItem* head,
                                                      const CurveItem* tail, QPolygonF** first, QPolygonF** last)
{
    GroupCache* cache = cacheOf(group);
    if (readAllFresh_ || !cache)
        return nullptr;
    PoolCache& pool = cache->fresh;
    const QVector<CurveItem*>& curves = group->curves();
    if (pool.curves.size() != size_t(curves.size()))
        return nullptr;
    // What was read of each curve: its one polyline, of as many points as it has now.
    auto readOf = [&](const CurveItem* curve) -> QPolygonF* {
        const int index = curve->poolIndex();
        const QPolygonF* shown = curve->rasteredPolyline();
        if (!shown || index < 0 || size_t(index) >= pool.curves.size() || curves.at(index) != curve)
            return nullptr;
        std::vector<ReadStroke>& read = pool.curves[size_t(index)];
        if (read.size() != 1 || read.front().points.size() != shown->size())
            return nullptr;
        return &read.front().points;
    };
    *first = readOf(head);
    *last = readOf(tail);
    return *first && *last ? &pool : nullptr;
}

bool CurveRasterItem::moveReadEnds(const CurveItemGroup* group, const CurveItem* head, const CurveItem* tail,
                                   bool counted)
{
    QPolygonF* first = nullptr;
    QPolygonF* last = nullptr;
    PoolCache* pool = readEnds(group, head, tail, &first, &last);
    if (!pool)
        return false;
    (*first)[0] = head->rasteredPolyline()->constFirst();
    (*last)[last->size() - 1] = tail->rasteredPolyline()->constLast();
    // Gathered now, while what was read of the pool is near.
    gatherStrokes(pool);
    if (counted)
        ++freshRevision_;
    return true;
}

void CurveRasterItem::readEndsMemory(const CurveItemGroup* group, const CurveItem* head, const CurveItem* tail,
                                     const void** out, int room)
{
    const GroupCache* found = placesStale_ ? nullptr : placedCache(group);
    if (!found)
        return;
    const GroupCache& cache = *found;
    int n = 0;
    auto note = [&](const void* address) {
        if (address && n < room)
            out[n++] = address;
    };
    const PoolCache& pool = cache.fresh;
    note(&cache);
    note(pool.curves.data());
    for (const CurveItem* curve : {head, tail}) {
        const int index = curve->poolIndex();
        if (index >= 0 && size_t(index) < pool.curves.size() && !pool.curves[size_t(index)].empty()) {
            note(pool.curves[size_t(index)].data());
            note(pool.curves[size_t(index)].front().points.constData());
        }
    }
    for (const std::shared_ptr<PoolStrokes>& spare : pool.spares) {
        if (!spare)
            continue;
        note(spare.get());
        note(spare->points.data());
    }
}

void CurveRasterItem::readCurve(const CurveItem* curve, const QTransform& fromScene, bool whole,
                                std::vector<ReadStroke>* strokes) const
{
    // A curve whose polyline alone changed (a track's end at a tick): only its points are read
    // again, the pen, opacity and transform being those read last. They are read in place (every
    // curve a raster draws is rastered): a copy would write to the points' shared count, twice.
    const QPolygonF* shown =
        !curve->takeStateChange() && !whole && strokes->size() == 1 ? curve->rasteredPolyline() : nullptr;
    if (shown) {
        copyPoints(&strokes->front().points, *shown);
        return;
    }
    strokes->clear();
    if (!curve->isVisible())
        return;
    ReadStroke stroke;
    stroke.pen = curve->pen();
    if (stroke.pen.style() == Qt::NoPen)
        return;
    stroke.pen = sharedPen(stroke.pen);
    // The polyline last set, mostly: else the polygons of a path set otherwise.
    QVector<QPolygonF> polylines;
    if (curve->drawnPolyline(&stroke.points))
        polylines.append(stroke.points);
    else if (!curve->drawnPolylines(&polylines))
        return;
    // A pen builds its dash pattern when first asked; asked here, the bands only read it.
    stroke.pen.dashPattern();
    stroke.opacity = curve->effectiveOpacity();
    stroke.toItem = curve->sceneTransform() * fromScene;
    for (const QPolygonF& points : qAsConst(polylines)) {
        strokes->push_back(stroke);
        copyPoints(&strokes->back().points, points);
    }
}

QPen CurveRasterItem::sharedPen(const QPen& pen) const
{
    // Only a pen of one colour is shared; it is told apart by what it draws, and found equal by
    // the pen's own comparison.
    const QBrush& brush = pen.brush();
    if (brush.style() != Qt::SolidPattern)
        return pen;
    const quint64 key = quint64(brush.color().rgba64()) ^ (keyBitsOf(pen.widthF()) * 0x9e3779b97f4a7c15ULL) ^
                        (quint64(pen.style()) << 3) ^ (quint64(pen.capStyle()) << 9) ^
                        (quint64(pen.joinStyle()) << 17) ^ (quint64(pen.isCosmetic()) << 25);
    return sharedPens_.shared(key, pen, [](const QPen& a, const QPen& b) { return a == b; });
}

void CurveRasterItem::gatherStrokes(PoolCache* pool)
{
    // A list before last is made again in its own room once no picture holds it.
    std::shared_ptr<PoolStrokes> made;
    for (std::shared_ptr<PoolStrokes>& spare : pool->spares) {
        if (spare && spare.use_count() == 1) {
            made = std::move(spare);
            // What the picture's thread did with the list happened before it let it go.
            std::atomic_thread_fence(std::memory_order_acquire);
            break;
        }
    }
    if (!made)
        made = std::make_shared<PoolStrokes>();
    made->strokes.clear();
    made->points.clear();
    // The pens of the list made again stay (a pool's pens seldom change), but not without end.
    if (made->pens.size() > 8)
        made->pens.clear();
    size_t strokes = 0;
    size_t points = 0;
    for (const std::vector<ReadStroke>& curve : pool->curves) {
        strokes += curve.size();
        for (const ReadStroke& read : curve)
            points += size_t(read.points.size());
    }
    // Room for all the points and pens at once: the strokes point into the lists.
    made->strokes.reserve(strokes);
    made->points.reserve(points);
    made->pens.reserve(made->pens.size() + strokes);
    for (const std::vector<ReadStroke>& curve : pool->curves) {
        for (const ReadStroke& read : curve) {
            Stroke stroke;
            stroke.points = made->points.data() + made->points.size();
            stroke.count = read.points.size();
            // A pool's curves share one or two pens: each is kept once (the same pen is found
            // at once by its shared data).
            auto pen = std::find_if(made->pens.begin(), made->pens.end(),
                                    [&](const KeptPen& kept) { return kept.pen == read.pen; });
            if (pen == made->pens.end())
                pen = made->pens.insert(pen, KeptPen(read.pen));
            stroke.pen = &*pen;
            stroke.opacity = read.opacity;
            stroke.toItem = read.toItem;
            made->points.insert(made->points.end(), read.points.constBegin(), read.points.constEnd());
            made->strokes.push_back(std::move(stroke));
        }
    }
    // The list before joins the spares, in the place of one taken, else of the oldest.
    if (pool->spares[0] && !pool->spares[1])
        pool->spares[1] = std::move(pool->spares[0]);
    else if (pool->spares[0])
        std::swap(pool->spares[0], pool->spares[1]);
    pool->spares[0] = std::move(pool->strokes);
    pool->strokes = std::move(made);
}

CurveRasterItem::Layer CurveRasterItem::collectLayer(bool steady) const
{
    bool& readAll = steady ? readAllSteady_ : readAllFresh_;
    const QTransform fromScene = sceneTransform().inverted();
    Layer layer;
    layer.reserve(caches_.size());
    for (GroupCache& cache : caches_) {
        PoolCache& pool = steady ? cache.steady : cache.fresh;
        bool& waits = steady ? cache.steadyWaits : cache.freshWaits;
        // A group that told of no change is not looked at: its strokes stand (a track's ends
        // moved in place at a tick).
        if (readAll || waits || !pool.strokes) {
            waits = false;
            CurveItemGroup::Changes& changes = pool.changes;
            cache.group->takeChanges(steady, &changes);
            const QVector<CurveItem*>& curves = steady ? cache.group->steadyCurves() : cache.group->curves();
            // Only the curves that changed are read again (a track's two ends at a tick).
            bool changed = false;
            if (readAll || changes.all || pool.curves.size() != size_t(curves.size())) {
                pool.curves.resize(size_t(curves.size()));
                for (int i = 0; i < curves.size(); ++i)
                    readCurve(curves[i], fromScene, true, &pool.curves[size_t(i)]);
                changed = true;
            } else {
                for (const int i : changes.indices)
                    readCurve(curves[i], fromScene, false, &pool.curves[size_t(i)]);
                changed = !changes.indices.empty();
            }
            if (changed || !pool.strokes)
                gatherStrokes(&pool);
            // Shown or hidden, the group tells of it as of any other change of its own.
            cache.shown = cache.group->isVisible();
        }
        if (cache.shown && !pool.strokes->strokes.empty())
            layer.push_back(pool.strokes);
    }
    readAll = false;
    return layer;
}

std::unique_ptr<BandedRasterItem::Content> CurveRasterItem::collect(QPainter*, QWidget*) const
{
    auto content = std::make_unique<Strokes>();
    content->steadyRevision = steadyRevision_;
    content->freshRevision = freshRevision_;
    content->fresh = collectLayer(false);
    // The steady strokes are collected again only once a steady curve (or a group) changed, and
    // kept, with their pictures, where they come out the same.
    if (steadyCollectedAt_ != steadyRevision_) {
        Layer steady = collectLayer(true);
        if (steady.empty()) {
            steady_.reset();
        } else if (!steady_ || !sameLayers(steady, steady_->groups)) {
            auto made = std::make_shared<Steady>();
            // Tracks shown while the others keep their middles (thousands shown over a few
            // ticks): their middles are drawn over the picture before, not all of them again.
            if (steady_ && holdsWithOthers(steady_->groups, steady, &made->added)) {
                QMutexLocker lock(&steady_->mutex);
                steady_->base.reset();
                made->base = steady_;
            }
            made->groups = std::move(steady);
            steady_ = std::move(made);
        }
        steadyCollectedAt_ = steadyRevision_;
    }
    content->steady = steady_;
    if (content->fresh.empty() && !content->steady)
        return nullptr;
    return content;
}

std::unique_ptr<BandedRasterItem::Content> CurveRasterItem::collectAhead(QWidget* widget) const
{
    return collect(nullptr, widget);
}

void CurveRasterItem::paintThemselves(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) const
{
    // Each curve painted as the view would paint it: its path, through its own transform, at its
    // own opacity. The painter holds this item's transform and opacity (both its own only).
    const QTransform world = painter->worldTransform();
    const QTransform fromScene = sceneTransform().inverted();
    // The steady curves of every group first, as in the picture.
    for (const bool steady : {true, false}) {
        for (const CurveItemGroup* group : groups_) {
            if (!group->isVisible())
                continue;
            for (CurveItem* curve : steady ? group->steadyCurves() : group->curves()) {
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
}

void CurveRasterItem::rasterise(Picture* picture) const
{
    const Strokes& content = static_cast<const Strokes&>(*picture->content);
    if (!content.steady) {
        drawStrokes(&picture->image, *picture, {&content.fresh}, nullptr);
    } else if (!picture->widget || (!picture->ahead && keptPicture(*content.steady, *picture).isNull())) {
        // Drawn once (a render into an image), or in a paint that waits for it (the first
        // frame after a pan or zoom): both layers in one go, which costs one pass instead of
        // two. The steady picture is then made by the next frame drawn ahead.
        drawStrokes(&picture->image, *picture, {&content.steady->groups, &content.fresh}, nullptr);
    } else {
        const QImage base = steadyPicture(*content.steady, *picture);
        drawStrokes(&picture->image, *picture, {&content.fresh}, &base);
    }
}

std::vector<CurveRasterItem::Steady::Drawn>::iterator CurveRasterItem::drawnFor(const Steady& steady,
                                                                                const Picture& picture)
{
    const QWidget* widget = picture.widget.data();
    return std::find_if(steady.drawn.begin(), steady.drawn.end(),
                        [&](const Steady::Drawn& d) { return d.widget == widget; });
}

bool CurveRasterItem::fits(const Steady::Drawn& drawn, const Picture& picture)
{
    return !drawn.device.image.isNull() && drawn.device.sameDeviceAs(picture);
}

QImage CurveRasterItem::keptPicture(const Steady& steady, const Picture& picture)
{
    QMutexLocker lock(&steady.mutex);
    const auto drawn = drawnFor(steady, picture);
    return drawn != steady.drawn.end() && fits(*drawn, picture) ? drawn->device.image : QImage();
}

QImage CurveRasterItem::steadyPicture(const Steady& steady, const Picture& picture) const
{
    // One at a time: the thread that draws ahead and a paint may both ask (two views).
    QMutexLocker lock(&steady.mutex);
    auto drawn = drawnFor(steady, picture);
    if (drawn == steady.drawn.end()) {
        steady.drawn.emplace_back();
        drawn = steady.drawn.end() - 1;
        drawn->widget = picture.widget.data();
    } else if (fits(*drawn, picture)) {
        return drawn->device.image;
    }
    Picture& device = drawn->device;
    device.setDeviceOf(picture);
    // A frame being drawn may still read the image it replaces: that one is left to it.
    if (!device.image.isDetached())
        device.image = QImage();
    prepareImage(&device);
    // The picture of the strokes before, for this device, with the others drawn over it; all of
    // them where there is none.
    const QImage before = steady.base ? keptPicture(*steady.base, picture) : QImage();
    if (!before.isNull())
        drawStrokes(&device.image, device, {&steady.added}, &before, true);
    else
        drawStrokes(&device.image, device, {&steady.groups}, nullptr, true);
    ++steadyRasterisations_;
    return device.image;
}

void CurveRasterItem::drawStrokes(QImage* image, const Picture& device, const std::vector<const Layer*>& layers,
                                  const QImage* base, bool ahead) const
{
    const QRect& pixels = device.pixelArea;

    // The strokes of the layers in order.
    std::vector<const Stroke*> strokes;
    size_t allPoints = 0;
    for (const Layer* layer : layers) {
        for (const GroupStrokes& group : *layer) {
            for (const Stroke& stroke : group->strokes) {
                strokes.push_back(&stroke);
                allPoints += size_t(stroke.count);
            }
        }
    }

    // First pass, over interleaved slices of the strokes in parallel: each stroke's transform
    // into the image, the rows it may touch, and the work it puts on each row (its pixels and a
    // share for each segment), from which the bands are cut to take about equal work.
    const QTransform toPixels = device.toDevice * QTransform::fromTranslate(-pixels.x(), -pixels.y());
    const int height = pixels.height();
    const int count = bandsFor(height);
    std::vector<Placed> placed(strokes.size());
    // Placing costs little a point: a slice for about placedPerSlice points, so that the ends
    // of a tick do not wake every thread for a few microseconds each.
    const size_t wanted = std::max<size_t>(1, (allPoints + placedPerSlice - 1) / placedPerSlice);
    std::vector<RowWork> sliceWork(std::min({size_t(count), strokes.size(), wanted}));
    const size_t slices = sliceWork.size();
    auto place = [&](int slice) {
        // One band needs no estimate.
        RowWork* work = nullptr;
        if (count > 1) {
            work = &sliceWork[size_t(slice)];
            *work = RowWork(height);
        }
        for (size_t i = size_t(slice); i < strokes.size(); i += slices)
            placed[i] = placeStroke(*strokes[i], toPixels, height, work);
    };
    runParallel(int(slices), place);

    // The runs of one pen among the strokes, told apart once by the pen's shared data (the
    // groups' lists each keep their own copy of the few pens of a constellation): the bands set
    // a pen only where the run changes.
    std::vector<int> runs(strokes.size());
    for (size_t i = 1; i < strokes.size(); ++i)
        runs[i] = runs[i - 1] + (placed[i].pen == placed[i - 1].pen ? 0 : 1);

    RowWork work(height);
    for (const RowWork& slice : sliceWork)
        work.add(slice);
    // A row copied from the base costs a share of its width.
    const std::vector<double> rowWork = work.perRow(base ? pixels.width() * 0.05 : 0.0);
    // Rows no band edge may cross: the engine draws a line of two points in a wider pen with a
    // scanline rasteriser that clips the line itself, differently for each clip rectangle.
    std::vector<std::pair<int, int>> keepTogether;
    for (size_t i = 0; i < strokes.size(); ++i) {
        if (strokes[i]->count == 2 && !strokes[i]->pen->thin)
            keepTogether.emplace_back(int(std::floor(placed[i].top)), int(std::ceil(placed[i].bottom)));
    }
    // A steady picture is drawn ahead of the frames that show it, and its long strokes cross
    // many bands, each walked again near every band it crosses: a few bands take less of the
    // machine, and it is still ready well within a tick.
    // A frame's picture drawn ahead of it has until the next tick.
    const int mostBands = ahead          ? fewestBands
                          : device.ahead ? mostBandsAhead(std::accumulate(rowWork.begin(), rowWork.end(), 0.0))
                                         : 0;
    const std::vector<Band> bands = cutBands(rowWork, keepTogether, mostBands);
    // Each band's strokes, in their order: a band reads only those that may touch its rows
    // instead of passing over every stroke of the picture (the bands lie top to bottom).
    const std::vector<std::vector<int>> inBand =
        itemsInBands(bands, strokes.size(), [&](size_t i) { return std::make_pair(placed[i].top, placed[i].bottom); });
    auto paintBand = [&](QPainter& painter, const Band& band) {
        // The painter's state is set only when it changes: most strokes share the transform
        // and the opacity, and every piece of a track its pen.
        int penOf = -1;
        const Placed* transformOf = nullptr;
        qreal opacity = painter.opacity();
        auto prepare = [&](size_t i) {
            if (!transformOf || placed[i].toPixels != transformOf->toPixels)
                painter.setTransform(placed[i].toPixels);
            transformOf = &placed[i];
            if (strokes[i]->opacity != opacity)
                painter.setOpacity(opacity = strokes[i]->opacity);
            if (penOf < 0 || runs[i] != penOf)
                painter.setPen(strokes[i]->pen->pen);
            penOf = runs[i];
        };
        // The bands painted are the elements of bands, by reference.
        for (const int index : inBand[size_t(&band - bands.data())]) {
            const size_t i = size_t(index);
            const Placed& p = placed[i];
            // All within the band's rows (the pen's reach included): every segment is near it.
            if (!p.inRuns || (p.top >= band.top && p.bottom <= band.top + band.rows)) {
                prepare(i);
                strokePolyline(painter, strokes[i]->points, strokes[i]->count);
                continue;
            }
            // The runs of segments that come within the pen's reach of the band: a run starts
            // and ends at points beyond that reach, so what its ends draw differently from the
            // whole polyline (the first pixel, the join) falls outside the band's rows. Chunks
            // of segments that all stay away from the band are skipped unread.
            const qreal low = band.top - p.reach;
            const qreal high = band.top + band.rows + p.reach;
            const QPointF* points = strokes[i]->points;
            const int pointCount = strokes[i]->count;
            const QTransform& t = p.toPixels;
            auto rowOf = [&](int k) { return t.m12() * points[k].x() + t.m22() * points[k].y() + t.dy(); };
            auto draw = [&](int first, int last) {
                prepare(i);
                if (first == 0 && last == pointCount - 1)
                    strokePolyline(painter, points, pointCount);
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
    paintBands(image, bands, device.hints, paintBand, base);
}

CurveRasterItem::Placed CurveRasterItem::placeStroke(const Stroke& stroke, const QTransform& toPixels, int height,
                                                     RowWork* work)
{
    Placed p;
    p.toPixels = stroke.toItem * toPixels;
    // Read from the facts kept beside the pen: the pen's own data lie elsewhere, one more read
    // from memory for each stroke.
    const KeptPen& pen = *stroke.pen;
    p.pen = pen.data;
    const bool thin = pen.thin;
    // How far the stroke may reach beyond its points, in device pixels, with a pixel more for
    // the antialiased rim and one for rounding.
    const qreal scale = pen.cosmetic ? 1.0
                                     : std::max(std::hypot(p.toPixels.m11(), p.toPixels.m12()),
                                                std::hypot(p.toPixels.m21(), p.toPixels.m22()));
    p.reach = pen.width * scale * pen.joins + 2.0;
    p.inRuns = thin && pen.solid && p.toPixels.isAffine() && stroke.count > 2;
    // A wide pen fills its width along the line.
    const qreal thickness = thin ? 1.0 : std::max<qreal>(1.0, p.reach - 2.0);
    const QPointF* points = stroke.points;
    const int count = stroke.count;
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    if (p.inRuns)
        p.chunks.assign(size_t((count - 2) / chunkSegments + 1),
                        {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()});
    // An affine map worked out here as the framework's does, without a call per point.
    const QTransform& t = p.toPixels;
    const bool affine = t.isAffine();
    QPointF previous;
    for (int k = 0; k < count; ++k) {
        const QPointF at = affine ? QPointF(t.m11() * points[k].x() + t.m21() * points[k].y() + t.dx(),
                                            t.m12() * points[k].x() + t.m22() * points[k].y() + t.dy())
                                  : t.map(points[k]);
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
                work->add(first, last, (pixels + segmentWork) / double(last - first + 1));
            }
        }
        previous = at;
    }
    p.top = top - p.reach;
    p.bottom = bottom + p.reach;
    return p;
}

} // namespace Graphics
} // namespace Orbiscan
