#pragma once

#include "Geometry/SceneCoord.h"
#include "Graphics/TextItem.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPointF>
#include <QString>

class QGraphicsView;

namespace Orbiscan {
namespace Graphics {

/*
 * The three axes of a frame: a small cross in red, green and blue at the projected end of each
 * axis, each with a label in the lighter form of its colour. The owner hands in the scene points of
 * the axis ends at every update; the item paints nothing itself.
 */
class AxesItem : public QGraphicsItem
{
public:
    //! A 14 by 14 pixel cross centred on its position, at a fixed size whatever the zoom.
    class AxeItem : public QGraphicsItem
    {
    public:
        explicit AxeItem(const QColor& color, QGraphicsItem* parent = nullptr);

        QColor getColor() const;

        QRectF boundingRect() const override;
        void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    private:
        QColor color_;
    };

    AxesItem(const QString& xLabel, const QString& yLabel, const QString& zLabel, int pointSize, int margin,
             QGraphicsItem* parent = nullptr);
    ~AxesItem() override;

    void setLabelsVisible(bool visible);

    /*!
     * Places each cross and its label at its axis end, shifted by the pick tolerance of the view
     * that shows the scene: a quarter of the scene width of one view pixel, in x and in y alike.
     */
    void updatePositions(const Geometry::SceneCoord& xEnd, const Geometry::SceneCoord& yEnd,
                         const Geometry::SceneCoord& zEnd);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    //! The pick tolerance of a view: x and y both a quarter of the scene width of one pixel.
    static QPointF pickToleranceOf(const QGraphicsView* view);

private:
    AxeItem xAxe_;
    AxeItem yAxe_;
    AxeItem zAxe_;
    TextItem xLabel_;
    TextItem yLabel_;
    TextItem zLabel_;
};

} // namespace Graphics
} // namespace Orbiscan
