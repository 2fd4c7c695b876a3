/*
 * Paints one of five single-colour symbols centred in whatever rectangle it is given. The shape,
 * colour and size kept by the setters are read afresh on each call, so a change shows at the next
 * paint.
 */
#include "ShapeIconLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

ShapeIconLayer::ShapeIconLayer(CommonProject* project)
    : IconLayer(project)
{
}

QSize ShapeIconLayer::getNaturalSize() const
{
    // A size of zero or less gives an invalid QSize rather than an empty symbol.
    return size_ > 0 ? QSize(size_, size_) : QSize();
}

void ShapeIconLayer::paint(QPainter& painter, const QSize& size) const
{
    if (size.isEmpty())
        return;
    // The symbol stays square: in a 40 x 20 area s is 20 and the box starts at x = 10.
    const double s = qMin(size.width(), size.height());
    const QRectF box((size.width() - s) / 2.0, (size.height() - s) / 2.0, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    switch (shape_) {
    case eSquare:
        painter.drawRect(box);
        break;
    case eTriangle:
        painter.drawPolygon(QPolygonF({QPointF(box.center().x(), box.top()), box.bottomRight(), box.bottomLeft()}));
        break;
    case eDiamond:
        painter.drawPolygon(
            QPolygonF({QPointF(box.center().x(), box.top()), QPointF(box.right(), box.center().y()),
                       QPointF(box.center().x(), box.bottom()), QPointF(box.left(), box.center().y())}));
        break;
    case eCross: {
        // Bars are a quarter of the side, 3 pixels for a 12 pixel symbol, and at least 1 so tiny
        // crosses stay visible.
        const double t = qMax(1.0, s / 4.0);
        painter.drawRect(QRectF(box.center().x() - t / 2.0, box.top(), t, s));
        painter.drawRect(QRectF(box.left(), box.center().y() - t / 2.0, s, t));
        break;
    }
    default:
        painter.drawEllipse(box);
        break;
    }
    painter.restore();
}
