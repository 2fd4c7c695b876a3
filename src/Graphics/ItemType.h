#pragma once

#include <QGraphicsItem>

namespace Orbiscan {
namespace Graphics {

/*!
 * QGraphicsItem::type() of the program's item classes that override it. The scene, the
 * shell's handlers and the measures compare items against these numbers; every other item
 * keeps the type of its framework base class.
 */
enum ItemType : int {
    CurveItemGroupType = QGraphicsItem::UserType + 1, //!< Graphics::CurveItemGroup
    EventType = QGraphicsItem::UserType + 2,          //!< Carto::Event
    SurfaceItemType = QGraphicsItem::UserType + 3,    //!< Graphics::SurfaceItem
    PathItemType = QGraphicsItem::UserType + 4,       //!< Graphics::PathItem
    IconItemType = QGraphicsItem::UserType + 5,       //!< Graphics::IconItem
    PixmapIconItemType = QGraphicsItem::UserType + 6, //!< Graphics::IconItem::PixmapIconItem
    RasterHoldType = QGraphicsItem::UserType + 7      //!< Graphics::RasterHold
};

} // namespace Graphics
} // namespace Orbiscan
