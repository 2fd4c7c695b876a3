#pragma once

#include "Layers/GraphicLayer.h"

#include <QColor>

#include <memory>

namespace Orbiscan {
namespace Geometry {
class Projection;
}
namespace Graphics {
class CardinalPoints;
class ItemLifeGuard;
class ViewGrid;
} // namespace Graphics
namespace Layers {

/*!
 * The "View Grid" layer: the view grid of the projection (straight lines on cylindrical maps,
 * azimuth and elevation circles on spherical ones), and in the zenith view the cardinal points.
 *
 * Visibility and opacity act on the grid alone; the cardinal points keep theirs. The layer owns
 * both items; a scene destroyed first takes them with it, and the layer then forgets them.
 */
class GraphicGridLayer : public GraphicLayer
{
    Q_OBJECT

public:
    //! A cylindrical or spherical grid as the projection is, none otherwise; the cardinal points when asked.
    GraphicGridLayer(const QString& name, Geometry::Projection* projection, bool withCardinalPoints);
    //! Deletes the cardinal points, then the grid.
    ~GraphicGridLayer() override;

    //! True when the projection is cylindrical or spherical, so that it has a view grid.
    static bool hasViewGrid(Geometry::Projection* projection);

    QString getName() const override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    void setOpacity(double opacity) override;
    //! Items only.
    int getRenderModes() const override;
    //! The grid is an item: nothing is painted in the background.
    void paintBackground(QPainter* painter, const QRectF& sceneRect, const QPointF& mapOriginOffset) override;
    //! Adds the grid, then the cardinal points, each when present.
    void addToScene(QGraphicsScene* scene) override;

    Graphics::ViewGrid* getViewGrid() const { return viewGrid_; }
    Graphics::CardinalPoints* getCardinalPoints() const { return cardinalPoints_; }

public Q_SLOTS:
    //! The grid's colour; the cardinal points keep theirs; ignored without a grid.
    void slotSetColor(QColor color);
    void slotSetVisibility(bool visible);

private:
    void applyVisibility();

    QString name_;
    Graphics::ViewGrid* viewGrid_ = nullptr;
    Graphics::CardinalPoints* cardinalPoints_ = nullptr;
    std::unique_ptr<Graphics::ItemLifeGuard> viewGridGuard_;
    std::unique_ptr<Graphics::ItemLifeGuard> cardinalPointsGuard_;
    bool visible_ = true;
    bool enabled_ = true;
};

} // namespace Layers
} // namespace Orbiscan
