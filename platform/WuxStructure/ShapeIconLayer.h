#pragma once

#include "IconLayer.h"

#include <QColor>

/*!
 * \brief A built-in symbol drawn in one colour, so that the program can recolour it: a filled
 * circle, square, triangle (point up), diamond, or a cross.
 */
class ShapeIconLayer : public IconLayer
{
public:
    //! The built-in symbols.
    enum Shape_t { eCircle = 0, eSquare = 1, eTriangle = 2, eDiamond = 3, eCross = 4 };

    explicit ShapeIconLayer(CommonProject* project);

    int getShape() const { return shape_; }
    //! \param shape a Shape_t code (other codes draw a circle)
    void setShape(int shape) { shape_ = shape; }
    QColor getColor() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    //! \brief Width and height of the symbol, pixels.
    int getSymbolSize() const { return size_; }
    void setSymbolSize(int pixels) { size_ = pixels; }

    QSize getNaturalSize() const override;
    void paint(QPainter& painter, const QSize& size) const override;

private:
    int shape_ = eCircle;
    QColor color_{Qt::white};
    int size_ = 12;
};
