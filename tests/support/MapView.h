#pragma once

// A map view as the tests look at a scene: no frame, no scroll bars, antialiased.

#include <QFrame>
#include <QGraphicsView>
#include <QPointF>
#include <QSize>

namespace TestSupport {

//! A view without frame or scroll bars of \a size, \a scale pixels per scene unit about \a centre.
inline void setUpMapView(QGraphicsView* view, const QSize& size, double scale, const QPointF& centre)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    view->setFixedSize(size);
    view->scale(scale, scale);
    view->centerOn(centre);
}

} // namespace TestSupport
