/*
 * Gives a shape mask its line-specific parts: a path item whose label and stroke share the mask's
 * colour, and the projection of each run of points as an open polyline, which can come back as
 * several pieces.
 */
#include "Carto/Entities/MaskLine.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/PathItem.h"

namespace Orbiscan {
namespace Carto {

MaskLine::MaskLine(CommonProject* project)
    : MessageHandler(QString())
    , CommonMaskLine(project)
    , ShapeMask(this, "MaskLine")
{
}

MaskLine::~MaskLine() = default;

Graphics::ShapeItem* MaskLine::newItem() const
{
    auto* item = new Graphics::PathItem();
    item->setTextColor(getColor());
    item->setLineColor(getColor());
    item->setLineWidth(getThickness());
    return item;
}

// The projection is used without a null test, so one must be current before this is called.
QList<QPolygonF> MaskLine::projectPiece(const QVector<Geometry::GeoCoord>& piece) const
{
    return Geometry::currentProjection->projectPolyline(piece);
}

} // namespace Carto
} // namespace Orbiscan
