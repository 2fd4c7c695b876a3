#pragma once

#include "CommonProjectPart.h"

#include <QSize>

class QPainter;

/*!
 * \brief One layer of an icon picture; an icon paints its layers in order, centred.
 */
class IconLayer : public CommonProjectPart
{
public:
    explicit IconLayer(CommonProject* project);

    //! \brief The layer's own size in pixels (an empty size when it has none).
    virtual QSize getNaturalSize() const = 0;
    //! \brief Paints the layer into the rectangle (0, 0, \a size) of \a painter.
    virtual void paint(QPainter& painter, const QSize& size) const = 0;
};
