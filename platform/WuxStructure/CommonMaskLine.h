#pragma once

#include "CommonMaskObject.h"

#include <QColor>

//! \brief A line mask: a polyline.
class CommonMaskLine : public CommonMaskObject
{
public:
    explicit CommonMaskLine(CommonProject* project);

    QColor getColor() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    float getThickness() const { return thickness_; }
    void setThickness(float thickness) { thickness_ = thickness; }

private:
    QColor color_{Qt::white};
    float thickness_ = 1.0f;
};
