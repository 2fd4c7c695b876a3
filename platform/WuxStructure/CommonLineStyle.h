#pragma once

#include "CommonProjectPart.h"

#include <QColor>

/*!
 * \brief How a line is drawn: colour, pen style code and width in pixels.
 */
class CommonLineStyle : public CommonProjectPart
{
public:
    //! The pen style codes of project files.
    enum LineStyleEnum_t { eSolid = 0, eDash = 1, eDot = 2, eDashDot = 3, eDashDotDot = 4, eNone = 5 };

    explicit CommonLineStyle(CommonProject* project);

    QColor getColor() const { return color_; }
    void setColor(const QColor& color);
    /*!
     * \brief How many colours were set on any line style so far: a reader that keeps a style's
     * colour (thousands of tracks at every tick) reads it again only once this moved on.
     */
    static quint64 getColorChanges();
    //! \brief The pen style code (LineStyleEnum_t; other values draw solid).
    int getStyle() const { return style_; }
    void setStyle(int style) { style_ = style; }
    //! \brief The width in pixels; 0 is the thinnest line the device draws.
    int getWidth() const { return width_; }
    void setWidth(int width) { width_ = width; }

    //! \brief The Qt pen style of the style code; an unknown code gives Qt::SolidLine.
    Qt::PenStyle getQtPenStyle() const;

private:
    QColor color_{Qt::white};
    int style_ = eSolid;
    int width_ = 1;
};
