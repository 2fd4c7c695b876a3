#pragma once

#include <QGraphicsObject>

class MyTime;
class QVector2D;

namespace Orbiscan {
namespace Graphics {

class PolygonItem;

/*
 * Decides how long the footprints of a trace stay and how they are combined; a child of the
 * trace, replaced when the trace changes its mode.
 *
 * At construction it follows the main window's "clear all swaths" and "time direction" signals,
 * when there is a main window: time running backwards clears the trace.
 */
class SensorTracePaintingDelegate : public QGraphicsObject
{
    Q_OBJECT

public:
    //! \a opacityPercent is clamped to 0..100.
    SensorTracePaintingDelegate(QGraphicsItem* trace, int opacityPercent);

    /*!
     * Takes note of a new footprint item. True: the trace may delete the item when the next
     * footprint arrives; false: the delegate now owns it.
     */
    virtual bool addFootprint(PolygonItem* item, const MyTime& time, const QVector2D& direction) = 0;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override = 0;

    int getOpacity() const { return opacity_; }
    bool isTraceEnabled() const { return enabled_; }

public slots:
    //! Forgets every footprint; nothing in the base.
    virtual void slotClearTrace();
    //! False (time runs backwards) also clears the trace.
    void slotEnableTrace(bool enabled);

protected:
    QGraphicsItem* trace_;
    int opacity_;
    bool enabled_ = true;
};

} // namespace Graphics
} // namespace Orbiscan
