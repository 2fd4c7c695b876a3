#pragma once

// A real view on a 2 x 1 scene at 100 pixels per scene unit, white background, for the render
// checks of sensor traces: grabbed as the user would see it.

#include "Graphics/SensorTrace/SensorTrace.h"

#include <CommonSensorProp.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QVector2D>

#include <memory>

struct TraceView
{
    QGraphicsScene scene;
    QGraphicsView view;
    CommonSensorProp prop{nullptr};

    explicit TraceView(const QSize& size = QSize(200, 100))
    {
        scene.setSceneRect(0, 0, 2, 1);
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        scene.setBackgroundBrush(Qt::white);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setRenderHint(QPainter::Antialiasing);
        view.resize(size);
        view.setTransform(QTransform::fromScale(size.width() / 2.0, size.height()));
        view.show();
        prop.setTraceDuration(MyDuration(90.0, MyDuration::MINUTE));
        prop.setTraceColorFrom(start(), Qt::blue);
    }

    static MyTime start() { return MyTime::fromJD1950(27000.0); }

    //! A trace in the scene, with \a opacity percent.
    Orbiscan::Graphics::SensorTrace* addTrace(int mode, int opacity)
    {
        prop.setTraceOpacity(opacity);
        auto* trace = new Orbiscan::Graphics::SensorTrace(mode, &prop);
        scene.addItem(trace);
        return trace;
    }

    void add(Orbiscan::Graphics::SensorTrace* trace, const QRectF& footprint, double minutes,
             const QVector2D& direction = QVector2D())
    {
        trace->addFootprint(QPolygonF(footprint), start() + MyDuration(minutes, MyDuration::MINUTE), direction);
    }

    QImage grab() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};
