/*
 * Supplies what graticules share: two pens derived from one colour, bounds that follow the scene
 * (empty without one), and the lookup of the view to draw in. Painting is empty here and left to
 * subclasses.
 */
#include "Graphics/ViewGrid.h"

#include <MyException.h>

#include <QGraphicsScene>
#include <QGraphicsView>

namespace Orbiscan {
namespace Graphics {

namespace {

// The light lines keep this share of the major lines' opacity (148 becomes about 64).
constexpr double lightAlphaDivisor = 2.3125;

} // namespace

ViewGrid::ViewGrid(Geometry::Projection* projection)
    : projection_(projection)
{
    setZValue(104);
    setColor(defaultColor());
    mainPen_.setCosmetic(true);
    lightPen_.setCosmetic(true);
}

ViewGrid::~ViewGrid() = default;

QColor ViewGrid::defaultColor()
{
    return QColor(255, 255, 255, 148);
}

void ViewGrid::setColor(const QColor& color)
{
    mainPen_ = QPen(color);
    QColor light = color;
    light.setAlphaF(color.alphaF() / lightAlphaDivisor);
    lightPen_ = QPen(light);
    // A pen built from a colour is one unit wide and not cosmetic, so each colour change must set
    // the flag again or lines would thicken with zoom.
    mainPen_.setCosmetic(true);
    lightPen_.setCosmetic(true);
}

QRectF ViewGrid::boundingRect() const
{
    return scene() ? scene()->sceneRect() : QRectF();
}

void ViewGrid::paint(QPainter* /*painter*/, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
}

QGraphicsView* ViewGrid::viewToPaintIn(QWidget* widget, QPointer<QGraphicsView>* found, const char* signature)
{
    if (!widget)
        return found->data();
    // A parent of another type throws before found is assigned, so the view remembered earlier
    // stays.
    auto* view = qobject_cast<QGraphicsView*>(widget->parent());
    if (!view)
        throw MyException(QStringLiteral("Invalid parent widget in %1").arg(QLatin1String(signature)));
    *found = view;
    return view;
}

} // namespace Graphics
} // namespace Orbiscan
