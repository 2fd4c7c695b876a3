#pragma once

#include <QGraphicsItem>
#include <QPen>
#include <QPointer>

class QGraphicsView;

namespace Orbiscan {
namespace Geometry {
class Projection;
}
namespace Graphics {

/*
 * Base of the graticules drawn over the map in viewport pixels: lines placed in geographic degrees
 * through the projection, one pixel wide whatever the zoom, computed anew at every paint from the
 * viewport's corners. Major lines and their labels take the main pen, the others the light pen,
 * whose alpha is the main one's divided by 2.3125.
 *
 * The view is found at the first paint with a widget (the widget's parent) and kept; a paint
 * without a widget before that paints nothing. The bounding rectangle is the scene's rectangle.
 * The projection is not owned. The base paints nothing.
 */
class ViewGrid : public QGraphicsItem
{
public:
    //! z 104, the default colour, cosmetic pens.
    explicit ViewGrid(Geometry::Projection* projection);
    ~ViewGrid() override;

    //! White with alpha 148.
    static QColor defaultColor();

    //! The main pen becomes a solid pen of \a color, the light pen the same with alpha / 2.3125.
    void setColor(const QColor& color);
    QPen getMainPen() const { return mainPen_; }
    QPen getLightPen() const { return lightPen_; }
    Geometry::Projection* getProjection() const { return projection_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /*!
     * The view to paint in: the parent of \a widget when there is one (stored in \a found), else
     * what \a found holds (possibly null: nothing is painted).
     * \throws MyException "Invalid parent widget in %1" with \a signature when the widget's
     * parent is not a graphics view
     */
    static QGraphicsView* viewToPaintIn(QWidget* widget, QPointer<QGraphicsView>* found, const char* signature);

protected:
    QPointer<QGraphicsView> view_;
    QPen mainPen_;
    QPen lightPen_;
    Geometry::Projection* projection_;
};

} // namespace Graphics
} // namespace Orbiscan
