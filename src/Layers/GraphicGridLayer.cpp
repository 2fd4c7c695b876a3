/*
 * Puts a view grid and optional cardinal points on the map as scene items. The constructor picks
 * the grid from the projection, and addToScene() hands over whichever items exist. Until then the
 * layer is their only owner; afterwards the scene may destroy them first, so life guards clear the
 * pointers and the other methods check for null.
 */
#include "Layers/GraphicGridLayer.h"

#include "Geometry/Projection.h"
#include "Graphics/CardinalPoints.h"
#include "Graphics/CylindricalViewGrid.h"
#include "Graphics/ItemLifeGuard.h"
#include "Graphics/SphericalViewGrid.h"

#include <QGraphicsScene>

namespace Orbiscan {
namespace Layers {

GraphicGridLayer::GraphicGridLayer(const QString& name, Geometry::Projection* projection, bool withCardinalPoints)
    : name_(name)
{
    // Cylindrical is tested first, and a null or other projection leaves the grid null.
    // hasViewGrid() repeats these conditions, so the two must change together.
    if (projection && projection->isCylindrical())
        viewGrid_ = new Graphics::CylindricalViewGrid(projection);
    else if (projection && projection->isSpherical())
        viewGrid_ = new Graphics::SphericalViewGrid(projection);
    if (withCardinalPoints)
        cardinalPoints_ = new Graphics::CardinalPoints(projection);
    // Items added to a scene die with it: forget them then, so that the destructor deletes
    // nothing twice.
    if (viewGrid_)
        viewGridGuard_ = std::make_unique<Graphics::ItemLifeGuard>(viewGrid_, [this]() { viewGrid_ = nullptr; });
    if (cardinalPoints_)
        cardinalPointsGuard_ =
            std::make_unique<Graphics::ItemLifeGuard>(cardinalPoints_, [this]() { cardinalPoints_ = nullptr; });
}

GraphicGridLayer::~GraphicGridLayer()
{
    // Each guard goes before its item, so that its callback does not run during a delete the layer
    // makes itself. Deleting an item also takes it out of its scene, so the layer may go while the
    // scene lives.
    cardinalPointsGuard_.reset();
    delete cardinalPoints_;
    viewGridGuard_.reset();
    delete viewGrid_;
}

bool GraphicGridLayer::hasViewGrid(Geometry::Projection* projection)
{
    return projection && (projection->isCylindrical() || projection->isSpherical());
}

QString GraphicGridLayer::getName() const
{
    return name_;
}

void GraphicGridLayer::setVisible(bool visible)
{
    visible_ = visible;
    applyVisibility();
}

void GraphicGridLayer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    setVisible(visible_);
}

void GraphicGridLayer::setOpacity(double opacity)
{
    // The value is not stored: without a grid it is lost.
    if (viewGrid_)
        viewGrid_->setOpacity(opacity);
}

int GraphicGridLayer::getRenderModes() const
{
    // The value 2 has no background bit, so the world scene adds this layer as items, and every
    // later layer too.
    return ItemRenderMode;
}

void GraphicGridLayer::paintBackground(QPainter*, const QRectF&, const QPointF&)
{
}

void GraphicGridLayer::addToScene(QGraphicsScene* scene)
{
    if (viewGrid_)
        scene->addItem(viewGrid_);
    if (cardinalPoints_)
        scene->addItem(cardinalPoints_);
}

void GraphicGridLayer::slotSetColor(QColor color)
{
    if (viewGrid_)
        viewGrid_->setColor(color);
}

void GraphicGridLayer::slotSetVisibility(bool visible)
{
    setVisible(visible);
}

void GraphicGridLayer::applyVisibility()
{
    // Both flags must hold: setVisible(true) on a disabled layer shows nothing until
    // setEnabled(true) applies the stored flag.
    if (viewGrid_)
        viewGrid_->setVisible(visible_ && enabled_);
}

} // namespace Layers
} // namespace Orbiscan
