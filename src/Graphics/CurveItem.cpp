#include "Graphics/CurveItem.h"

#include <QGraphicsItemGroup>
#include <QPainterPath>

namespace Orbiscan {
namespace Graphics {

CurveItem::CurveItem(QGraphicsItemGroup* group)
    : QGraphicsPathItem(group)
{
    group->addToGroup(this);
}

void CurveItem::setPolyline(const QPolygonF& polyline)
{
    QPainterPath path;
    path.addPolygon(polyline);
    setPath(path);
}

void CurveItem::clearPolyline()
{
    setPath(QPainterPath());
}

} // namespace Graphics
} // namespace Orbiscan
