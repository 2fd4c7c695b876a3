/*
 * Gives a shape mask its closed form: filled, outlined surface items, polygon projection and the
 * two extra switch kinds. The items take their style from the mask's settings when they are made,
 * and applyKind later turns the outline or the fill of all existing items on or off together.
 */
#include "Carto/Entities/MaskSurface.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/SurfaceItem.h"

namespace Orbiscan {
namespace Carto {

MaskSurface::MaskSurface(CommonProject* project)
    : MessageHandler(QString())
    , CommonMaskSurface(project)
    , ShapeMask(this, "MaskSurface")
{
}

MaskSurface::~MaskSurface() = default;

Graphics::ShapeItem* MaskSurface::newItem() const
{
    auto* item = new Graphics::SurfaceItem();
    // The label follows the fill colour, not the outline colour.
    item->setTextColor(getFillColor());
    item->setFillColor(getFillColor());
    item->setFillOpacity(getFillOpacity());
    item->setLineColor(getOutlineColor());
    item->setLineWidth(getOutlineThickness());
    return item;
}

QList<QPolygonF> MaskSurface::projectPiece(const QVector<Geometry::GeoCoord>& piece) const
{
    return Geometry::currentProjection->projectPolygon(piece, true, 0);
}

// Kinds 2 and 3 act on items_ alone, so a call made before the items exist changes no drawing.
void MaskSurface::applyKind(int kind, bool enabled)
{
    if (kind == 2) {
        outlineSwitch_ = enabled;
        for (Graphics::ShapeItem* item : items_) {
            item->setOutlineVisible(enabled);
        }
    } else if (kind == 3) {
        fillSwitch_ = enabled;
        for (Graphics::ShapeItem* item : items_) {
            item->setFillStyle(enabled);
        }
    }
}

} // namespace Carto
} // namespace Orbiscan
