#pragma once

#include "CommonProjectPart.h"

#include <QColor>

class CommonLineStyle;

//! \brief How a visibility circle (the area that sees an entity, or lit by the sun) is drawn.
class CommonVisibilityCircle : public CommonProjectPart
{
public:
    explicit CommonVisibilityCircle(CommonProject* project);

    //! \brief The contour's line style, never null (a default one comes with the circle).
    CommonLineStyle* getLineStyle() const;
    //! \brief Replaces the line style (the old one is deleted); null is ignored.
    void setLineStyle(CommonLineStyle* style);
    QColor getFillColor() const { return fillColor_; }
    void setFillColor(const QColor& color) { fillColor_ = color; }
    //! \brief Percent, 0 to 100.
    int getFillOpacity() const { return fillOpacity_; }
    void setFillOpacity(int percent) { fillOpacity_ = percent; }

private:
    enum Role_t { eRoleLine = 1 };
    QColor fillColor_{Qt::black};
    int fillOpacity_ = 0;
};
