#pragma once

#include <MyTime.h>

#include <QColor>
#include <QGraphicsItem>
#include <QList>

class QVector2D;

namespace Orbiscan {
namespace Graphics {

class SwathBuilder;

/*
 * One time section of a cutting-all trace: the swath its footprints swept, filled in the
 * section's colour. Never in the scene: the section delegate paints it. The ribbons that the
 * seam finished stay here, drawn before the current one.
 */
class SensorTracePolygonDelegate : public QGraphicsItem
{
public:
    //! The swath starts with \a startEdge (a zero edge: empty).
    explicit SensorTracePolygonDelegate(const QLineF& startEdge);
    ~SensorTracePolygonDelegate() override;

    SensorTracePolygonDelegate(const SensorTracePolygonDelegate&) = delete;
    SensorTracePolygonDelegate& operator=(const SensorTracePolygonDelegate&) = delete;

    //! The time is not used.
    void addFootprint(const QPolygonF& footprint, const MyTime& time, const QVector2D& direction);

    //! Covers every polygon that paint draws, the current ribbon's continuation too.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QColor getColor() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    const MyTime& getStartTime() const { return startTime_; }
    void setStartTime(const MyTime& time) { startTime_ = time; }
    const MyTime& getEndTime() const { return endTime_; }
    void setEndTime(const MyTime& time) { endTime_ = time; }
    const SwathBuilder* getCurrentBuilder() const { return current_; }
    const QList<SwathBuilder*>& getFinishedBuilders() const { return finished_; }

private:
    QColor color_;
    MyTime startTime_;
    MyTime endTime_;
    SwathBuilder* current_;
    QList<SwathBuilder*> finished_;
};

} // namespace Graphics
} // namespace Orbiscan
