#pragma once

#include "Graphics/ItemType.h"

#include <QGraphicsItem>

namespace Orbiscan {
namespace Graphics {

/*!
 * The parent of the items that a raster draws for them (the track groups, the satellites'
 * icons), so that a map view's paint passes all of them by at once: while the paint is under
 * way (ViewPainting) the hold tells the framework's walk that it is not exposed and that it
 * holds its children, which then are not visited one by one. At any other time it reaches
 * everywhere, so that hit tests, tooltips and drags find its children as before.
 *
 * The hold draws nothing and takes no mouse button; it is not an item a user meets, and
 * queries that stack items on screen (events) leave it out (isHold). It sits at the origin,
 * untransformed, so its children's scene places are their own. Only items at the hold's stacking
 * value go in it, so that they keep their order against the other top-level items.
 *
 * Life: a top-level item of its scene, which owns it (and, with it, the items it holds). GUI
 * thread.
 */
class RasterHold : public QGraphicsItem
{
public:
    enum { Type = RasterHoldType };

    /*!
     * \param z the stacking value of the hold and of the items it takes
     * \param area where its children may be placed: the scene's rectangle
     */
    RasterHold(qreal z, const QRectF& area);

    int type() const override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /*!
     * Makes \a item a child of the hold when it is at the hold's stacking value (and adds it to
     * the hold's scene); otherwise it only joins the scene, at the top level.
     */
    void hold(QGraphicsItem* item);
    /*!
     * Whether the children are drawn by a raster, so that a view's paint may pass them by;
     * true from the start. Cleared when the raster goes: the children then draw themselves.
     */
    void setDrawnElsewhere(bool drawnElsewhere);

    //! Whether \a item is a hold.
    static bool isHold(const QGraphicsItem* item);

private:
    bool drawnElsewhere_ = true;
    QRectF reach_;
};

} // namespace Graphics
} // namespace Orbiscan
