#pragma once

#include <QGraphicsItem>

class CommonSensorProp;
class MyTime;
class QVector2D;

namespace Orbiscan {
namespace Graphics {

class PolygonItem;
class SensorTraceItemOffscreenDelegate;
class SensorTracePaintingDelegate;

/*
 * The ground trace of a satellite's sensor: each footprint becomes a polygon item in the trace
 * colour of its time, drawn through the shared off-screen buffers so that overlapping footprints
 * show one even translucency.
 *
 * The mode chooses the painting delegate, which decides what stays: 1 cuts the footprints into
 * swath sections, any other mode keeps the footprints that add coverage. Without a trace
 * duration there is no painting delegate. Whatever the delegate does not keep is shown only until
 * the next footprint replaces it.
 *
 * The trace itself draws nothing and has an empty rectangle; its children draw.
 */
class SensorTrace : public QGraphicsItem
{
public:
    //! \a prop is not owned and must outlive the trace.
    SensorTrace(int mode, CommonSensorProp* prop);
    ~SensorTrace() override;

    SensorTrace(const SensorTrace&) = delete;
    SensorTrace& operator=(const SensorTrace&) = delete;

    int getMode() const { return mode_; }
    //! Replaces the painting delegate; the footprints it kept go with it.
    void setMode(int mode);

    //! \a footprint in scene coordinates; \a direction the unit motion across the scene in mode 1.
    void addFootprint(const QPolygonF& footprint, const MyTime& time, const QVector2D& direction);
    void clearTrace();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    //! Null when the trace duration is not above zero.
    SensorTracePaintingDelegate* getPaintingDelegate() const { return paintingDelegate_; }
    SensorTraceItemOffscreenDelegate* getOffscreenDelegate() const { return offscreenDelegate_; }
    //! The footprint added last, while it is the trace's to drop (null otherwise).
    PolygonItem* getDroppableItem() const { return dropLast_ ? lastItem_ : nullptr; }

private:
    CommonSensorProp* prop_;
    int mode_;
    SensorTracePaintingDelegate* paintingDelegate_ = nullptr;
    SensorTraceItemOffscreenDelegate* offscreenDelegate_ = nullptr;
    bool dropLast_ = false;
    PolygonItem* lastItem_ = nullptr;
};

} // namespace Graphics
} // namespace Orbiscan
