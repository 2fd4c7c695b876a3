#pragma once

#include "Graphics/SensorTrace/SensorTracePaintingDelegate.h"

#include <QPointer>

class QGraphicsView;

namespace Orbiscan {
namespace Graphics {

/*
 * Lays the footprints that its children drew into the shared buffers onto the view, with the
 * trace's opacity, then clears the part of the buffers they used. Only the exposed part of its
 * own rectangle is copied, so many traces on one view do not each copy the whole viewport.
 *
 * The view is the painting widget's parent, found at the first paint and kept.
 */
class SensorTraceItemOffscreenDelegate : public SensorTracePaintingDelegate
{
    Q_OBJECT

public:
    SensorTraceItemOffscreenDelegate(QGraphicsItem* trace, int opacityPercent);

    //! Keeps nothing: false.
    bool addFootprint(PolygonItem* item, const MyTime& time, const QVector2D& direction) override;

    //! The union of the footprints' rectangles.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    //! Called before a footprint changes its rectangle, joins or leaves (its rectangle is part of this one).
    void prepareFootprintGeometryChange();

    /*!
     * Tells the delegate whether the paint engine draws with a constant opacity, instead of
     * asking the engine at the next paint; for engines that cannot be had in tests.
     */
    void setConstantOpacitySupported(bool supported);

protected slots:
    //! Clears the buffers when a paint left them dirty.
    void slotClearBuffer();

private:
    QRect usedArea() const;
    int sceneWidthInPixels() const;

    bool featureKnown_ = false;
    bool constantOpacity_ = false;
    QPointer<QGraphicsView> view_;
};

} // namespace Graphics
} // namespace Orbiscan
