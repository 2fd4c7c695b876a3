#pragma once

#include "Graphics/SensorTrace/SensorTracePaintingDelegate.h"

#include <MyDuration.h>

#include <QList>

class QColor;

namespace Orbiscan {
namespace Graphics {

class SensorTracePolygonDelegate;

/*
 * The painting delegate of a trace in cutting-all mode: the footprints become swaths, cut into
 * time sections of one colour. A section is current from its first footprint until a colour
 * change, a span longer than the maximum, or a missing footprint; it is then closed with its end
 * time and kept until that lies more than the trace duration before the newest footprint. The
 * next section goes on from the last edge of the one before, except after a missing footprint.
 *
 * The enabled flag is not consulted: time running backwards clears the sections once, and
 * footprints then go on building new ones.
 */
class SensorTraceSectionDelegate : public SensorTracePaintingDelegate
{
public:
    SensorTraceSectionDelegate(QGraphicsItem* trace, int opacityPercent, const MyDuration& traceDuration);
    ~SensorTraceSectionDelegate() override;

    //! Always true: the footprint item itself is only shown until the next one.
    bool addFootprint(PolygonItem* item, const MyTime& time, const QVector2D& direction) override;
    void slotClearTrace() override;

    //! Whether a footprint of \a colour at \a time must start a section of its own.
    virtual bool needsNewSection(const QColor& colour, const MyTime& time) = 0;
    //! Closes the current section at \a time; the new one goes on from its last edge when asked.
    void closeSection(const MyTime& time, bool continueEdge);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const SensorTracePolygonDelegate* getCurrentSection() const { return current_; }
    const QList<SensorTracePolygonDelegate*>& getClosedSections() const { return closed_; }
    const MyDuration& getMaximumSectionSpan() const { return maximumSpan_; }

protected:
    SensorTracePolygonDelegate* current_;
    QList<SensorTracePolygonDelegate*> closed_;
    MyDuration traceDuration_;
    MyDuration maximumSpan_;
    bool pendingCut_ = false;
};

} // namespace Graphics
} // namespace Orbiscan
