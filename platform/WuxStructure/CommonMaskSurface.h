#pragma once

#include "CommonMaskObject.h"

#include <QColor>

//! \brief A surface mask: an outlined, filled area.
class CommonMaskSurface : public CommonMaskObject
{
public:
    explicit CommonMaskSurface(CommonProject* project);

    QColor getOutlineColor() const { return outlineColor_; }
    void setOutlineColor(const QColor& color) { outlineColor_ = color; }
    float getOutlineThickness() const { return outlineThickness_; }
    void setOutlineThickness(float thickness) { outlineThickness_ = thickness; }
    QColor getFillColor() const { return fillColor_; }
    void setFillColor(const QColor& color) { fillColor_ = color; }
    //! \brief Percent, 0 to 100.
    int getFillOpacity() const { return fillOpacity_; }
    void setFillOpacity(int percent) { fillOpacity_ = percent; }

private:
    QColor outlineColor_{Qt::white};
    float outlineThickness_ = 1.0f;
    QColor fillColor_{Qt::white};
    int fillOpacity_ = 0;
};
