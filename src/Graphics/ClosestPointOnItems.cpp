// The item-level closest-point functions, declared with the geometry (Geometry/ClosestPoint.h):
// they tell items by their type and read the polygons of shape items, which only the scene
// graphics know.
#include "Geometry/ClosestPoint.h"

#include "Graphics/ItemType.h"
#include "Graphics/ShapeItem.h"

namespace Orbiscan {
namespace Geometry {

namespace {

enum class Kind { None, Icon, Path, Surface };

// Null and items of other types both give None, so the public functions below need no null check
// of their own.
Kind kindOf(const QGraphicsItem* item)
{
    if (!item)
        return Kind::None;
    switch (item->type()) {
    case Graphics::IconItemType:
        return Kind::Icon;
    case Graphics::PathItemType:
        return Kind::Path;
    case Graphics::SurfaceItemType:
        return Kind::Surface;
    default:
        return Kind::None;
    }
}

QList<QPolygonF> polygonsOf(QGraphicsItem* item)
{
    // The cast is unchecked: call this only for an item that kindOf has found to be a Path or a
    // Surface.
    return static_cast<Graphics::ShapeItem*>(item)->getPolygons();
}

} // namespace

// Returns false with nearest untouched when the item is null or of another type. An icon counts as
// a single point, so its scene position is the answer wherever the point lies.
bool closestPointOnItem(const QPointF& point, QGraphicsItem* item, QPointF* nearest)
{
    switch (kindOf(item)) {
    case Kind::Icon:
        *nearest = item->scenePos();
        return true;
    case Kind::Path:
        return closestPointOnPolygons(point, polygonsOf(item), false, nearest);
    case Kind::Surface:
        return closestPointOnPolygons(point, polygonsOf(item), true, nearest);
    case Kind::None:
        break;
    }
    return false;
}

bool closestPointsBetweenItems(QGraphicsItem* first, QGraphicsItem* second, QPointF* firstPoint, QPointF* secondPoint)
{
    // Both kinds are settled before any output is written, so an unsupported item on either side
    // leaves both points as they were.
    const Kind firstKind = kindOf(first);
    if (firstKind == Kind::None)
        return false;
    const Kind secondKind = kindOf(second);
    if (secondKind == Kind::None)
        return false;

    if (firstKind == Kind::Icon && secondKind == Kind::Icon) {
        *firstPoint = first->scenePos();
        *secondPoint = second->scenePos();
        return true;
    }
    if (firstKind == Kind::Icon || secondKind == Kind::Icon) {
        // The icon's position comes first, whichever item it is.
        QGraphicsItem* icon = firstKind == Kind::Icon ? first : second;
        QGraphicsItem* shape = firstKind == Kind::Icon ? second : first;
        // Exactly one item is an icon here. With a surface as first and an icon at (5, 5) as
        // second, firstPoint becomes (5, 5) and secondPoint is sought on the surface, so the
        // outputs are swapped relative to the arguments.
        const Kind shapeKind = firstKind == Kind::Icon ? secondKind : firstKind;
        *firstPoint = icon->scenePos();
        return closestPointOnPolygons(*firstPoint, polygonsOf(shape), shapeKind == Kind::Surface, secondPoint);
    }
    // No icon is left at this point, so polygonsOf may be used on both items.
    return closestVertexPair(polygonsOf(first), firstKind == Kind::Surface, polygonsOf(second),
                             secondKind == Kind::Surface, firstPoint, secondPoint);
}

} // namespace Geometry
} // namespace Orbiscan
