#pragma once

#include "Carto/Entities/ShapeMask.h"

#include <CommonMaskLine.h>

namespace Orbiscan {
namespace Carto {

//! A sensor's open mask: polylines in the view's coordinates.
class MaskLine : public CommonMaskLine, public ShapeMask
{
public:
    explicit MaskLine(CommonProject* project);
    ~MaskLine() override;

protected:
    Graphics::ShapeItem* newItem() const override;
    QList<QPolygonF> projectPiece(const QVector<Geometry::GeoCoord>& piece) const override;
};

} // namespace Carto
} // namespace Orbiscan
