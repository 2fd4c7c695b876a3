/*
 * Decides which footprints stay in the trace. A new one is kept if enough of it lies outside the
 * newest kept one, and waits in pending_; when the pending run reaches far enough or changes
 * colour, all but its last footprint are joined into one item, which moves to merged_. Both lists
 * run from oldest to newest, which lets expire() stop at the first entry that is young enough.
 */
#include "Graphics/SensorTrace/SensorTraceCoverageItemDelegate.h"

#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/SensorTrace/PolygonItem.h"

#include <MathTools.h>

#include <QPolygonF>

namespace Orbiscan {
namespace Graphics {

namespace {

double significantShare()
{
    return unsigned(sensorCoverageSignificantThreshold) / 100.0;
}

double mergingShare()
{
    return unsigned(sensorCoverageMergingThreshold) / 100.0;
}

} // namespace

SensorTraceCoverageItemDelegate::SensorTraceCoverageItemDelegate(QGraphicsItem* trace, int opacityPercent,
                                                                 const MyDuration& traceDuration)
    : SensorTraceItemOffscreenDelegate(trace, opacityPercent)
    , traceDuration_(traceDuration)
{
}

SensorTraceCoverageItemDelegate::~SensorTraceCoverageItemDelegate()
{
    slotClearTrace();
}

// The share is that of a, not of b: if a has area 10 and b covers 4 of it, the result is 0.6.
double SensorTraceCoverageItemDelegate::uncoveredFraction(const QPolygonF& a, const QPolygonF& b)
{
    // A footprint of zero area gives 0/0: every comparison with it is false.
    return 1.0 - polygonArea(a.intersected(b)) / polygonArea(a);
}

void SensorTraceCoverageItemDelegate::removeWithItem(Entry* entry)
{
    if (auto* footprints = qobject_cast<SensorTraceItemOffscreenDelegate*>(entry->item->parentObject()))
        footprints->prepareFootprintGeometryChange();
    delete entry->item;
    delete entry;
}

QList<PolygonItem*> SensorTraceCoverageItemDelegate::keptItems() const
{
    QList<PolygonItem*> items;
    for (const Entry* e : merged_)
        items.append(e->item);
    for (const Entry* e : pending_)
        items.append(e->item);
    return items;
}

bool SensorTraceCoverageItemDelegate::addFootprint(PolygonItem* item, const MyTime& time, const QVector2D&)
{
    double fraction = 1.0;
    // With no earlier footprint, or one of another colour, the fraction stays 1.0 and the new one
    // counts as wholly uncovered.
    const Entry* newest = !pending_.isEmpty() ? pending_.last() : (!merged_.isEmpty() ? merged_.last() : nullptr);
    if (newest && item->getColor() == newest->item->getColor())
        fraction = uncoveredFraction(item->getPolygon(), newest->item->getPolygon());

    // The comparisons are written so that the undefined fraction of a zero-area footprint keeps it.
    // An empty footprint covers nothing: kept, it would add one invisible item per update while
    // the sensor looks past the body.
    const bool keep = enabled_ && traceDuration_ != MyDuration::_zero__ && !item->getPolygon().isEmpty() &&
                      !(significantShare() > fraction) && !(!pending_.isEmpty() && time < pending_.last()->time);
    if (keep)
        pending_.append(new Entry{time, item});

    // With a duration of 10 minutes and a footprint at 12:30, entries before 12:20 go and one at
    // 12:20 stays, even if the new footprint was not kept.
    const MyTime limit = time - traceDuration_;
    expire(merged_, limit);
    expire(pending_, limit);

    if (pending_.size() >= 2)
        merge();
    return !keep;
}

void SensorTraceCoverageItemDelegate::expire(QList<Entry*>& list, const MyTime& limit)
{
    while (!list.isEmpty() && list.first()->time < limit)
        removeWithItem(list.takeFirst());
}

void SensorTraceCoverageItemDelegate::merge()
{
    const Entry* last = pending_.last();
    Entry* keeper = pending_.at(pending_.size() - 2);

    // For traces under 15 minutes this stays 1.0, above a merging threshold below 100 percent, so
    // two pending footprints are enough: the run is then the first one alone.
    double f2 = 1.0;
    if (!(traceDuration_ < MyDuration(15.0, MyDuration::MINUTE)))
        f2 = uncoveredFraction(last->item->getPolygon(), pending_.first()->item->getPolygon());
    if (!(f2 > mergingShare()) && last->item->getColor() == keeper->item->getColor())
        return;

    QPolygonF run = pending_.first()->item->getPolygon();
    for (int i = 1; i <= pending_.size() - 2; ++i)
        run = run.united(pending_.at(i)->item->getPolygon());

    // merged_ must stay in time order, so a keeper older than its last entry clears the whole
    // trace, the newest footprint included.
    if (!merged_.isEmpty() && keeper->time < merged_.last()->time) {
        slotClearTrace();
        return;
    }

    // With A, B, C and D pending, C takes the union of A, B and C and moves to merged_, A and B
    // are deleted, and D stays to start the next run.
    keeper->item->setPolygon(run, run.boundingRect());
    merged_.append(new Entry{keeper->time, keeper->item});
    while (pending_.first() != keeper)
        removeWithItem(pending_.takeFirst());
    delete pending_.takeFirst(); // the item now belongs to the merged entry
}

void SensorTraceCoverageItemDelegate::slotClearTrace()
{
    while (!pending_.isEmpty())
        removeWithItem(pending_.takeFirst());
    while (!merged_.isEmpty())
        removeWithItem(merged_.takeFirst());
}

} // namespace Graphics
} // namespace Orbiscan
