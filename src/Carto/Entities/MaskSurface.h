#pragma once

#include "Carto/Entities/ShapeMask.h"

#include <CommonMaskSurface.h>

namespace Orbiscan {
namespace Carto {

/*!
 * A sensor's closed mask: outlined, filled polygons in the view's coordinates. A new surface
 * draws a solid outline and a solid fill until an outline or fill command arrives (kinds 2, 3).
 */
class MaskSurface : public CommonMaskSurface, public ShapeMask
{
public:
    explicit MaskSurface(CommonProject* project);
    ~MaskSurface() override;

protected:
    Graphics::ShapeItem* newItem() const override;
    QList<QPolygonF> projectPiece(const QVector<Geometry::GeoCoord>& piece) const override;
    void applyKind(int kind, bool enabled) override;

private:
    bool outlineSwitch_ = false;
    bool fillSwitch_ = false;
};

} // namespace Carto
} // namespace Orbiscan
