#pragma once

#include <QGraphicsPathItem>
#include <QPolygonF>

class QGraphicsItemGroup;

namespace Orbiscan {
namespace Graphics {

//! One pooled polyline of a curve group; its path is replaced, never the item.
class CurveItem : public QGraphicsPathItem
{
public:
    //! A path item in the group, as its child.
    explicit CurveItem(QGraphicsItemGroup* group);

    //! The path becomes the polygon as one open subpath.
    void setPolyline(const QPolygonF& polyline);
    //! The path becomes empty; the item stays in its group for reuse.
    void clearPolyline();
};

} // namespace Graphics
} // namespace Orbiscan
