#pragma once

#include "Graphics/SensorTrace/SensorTraceItemOffscreenDelegate.h"

#include <MyDuration.h>
#include <MyTime.h>

#include <QList>

class QPolygonF;

namespace Orbiscan {
namespace Graphics {

/*
 * The painting delegate of a trace in coverage mode. Successive footprints overlap almost
 * entirely; a footprint is kept only when it adds enough ground not covered by the kept one
 * before it. Kept footprints wait in the pending list; once the newest has moved far enough
 * from the first of the run (or the colour changes), the run up to the one before the newest is
 * merged into one polygon, which goes to the merged list. Entries older than the trace duration
 * expire, each with its item. Kept items stay children of the trace's off-screen delegate.
 *
 * Footprints that are not kept (and empty ones, which cover nothing) are shown by the trace
 * until the next footprint replaces them.
 */
class SensorTraceCoverageItemDelegate : public SensorTraceItemOffscreenDelegate
{
public:
    SensorTraceCoverageItemDelegate(QGraphicsItem* trace, int opacityPercent, const MyDuration& traceDuration);
    ~SensorTraceCoverageItemDelegate() override;

    bool addFootprint(PolygonItem* item, const MyTime& time, const QVector2D& direction) override;
    void slotClearTrace() override;

    //! The kept footprints, oldest first: those of the merged runs, then those waiting.
    QList<PolygonItem*> keptItems() const;
    int pendingCount() const { return pending_.size(); }
    int mergedCount() const { return merged_.size(); }

    //! 1 - area(a intersected with b) / area(a): the share of \a a that \a b leaves uncovered.
    static double uncoveredFraction(const QPolygonF& a, const QPolygonF& b);

private:
    struct Entry
    {
        MyTime time;
        PolygonItem* item;
    };

    static void removeWithItem(Entry* entry);
    void expire(QList<Entry*>& list, const MyTime& limit);
    void merge();

    QList<Entry*> pending_;
    QList<Entry*> merged_;
    MyDuration traceDuration_;
};

} // namespace Graphics
} // namespace Orbiscan
